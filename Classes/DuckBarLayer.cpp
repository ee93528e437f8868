/*
 * Makes an icon hop and, later, shine. The timer, a tap and the "duckMove" event all lead to
 * duckLight, which plays the hop and queues shine. Each shine builds a temporary clipping node
 * over the base, hides the base meanwhile, and cleans up after itself.
 */
#include "Classes/DuckBarLayer.h"

#include "Classes/AudioCtrl.h"
#include "Classes/GameHallShared.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Sprite.h"

namespace {
constexpr int kDuckZ = 5;
constexpr int kShineZ = 5, kOutlineZ = 6, kBandZ = 7;
constexpr float kShineAlphaThreshold = 0.05f;
}  // namespace

DuckBarLayer::~DuckBarLayer() {
    // The listener captures this layer, so it must go before the layer does. It is null if the
    // scene never finished loading.
    if (!moveListener_) return;
    // The director may already be gone at shutdown, and then there is no dispatcher to leave.
    if (eng::Director* director = eng::Director::peekInstance())
        director->getEventDispatcher().removeEventListener(moveListener_.get());
}

bool DuckBarLayer::init() {
    return eng::Layer::init();
}

bool DuckBarLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    if (name == "duck")
        duck = node;
    else if (name == "duckdi")
        duckdi = node;
    else
        return false;
    return true;
}

eng::Control::Handler DuckBarLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "playPig") return [this](eng::Ref* s, eng::Control::EventType e) { playPig(s, e); };
    return {};
}

void DuckBarLayer::onNodeLoaded(eng::Node*) {
    if (duck) duck->setLocalZOrder(kDuckZ);
    schedule([this](float) { duckLight(); }, kLightEvery, "light");
    eng::EventDispatcher& dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Drops every listener of this event, so only the bar loaded last answers it.
    dispatcher.removeCustomEventListeners("duckMove");
    moveListener_ = dispatcher.addCustomEventListener("duckMove", [this](eng::EventCustom*) { duckLight(); });
}

void DuckBarLayer::playPig(eng::Ref*, eng::Control::EventType event) {
    if (event != eng::Control::EventType::TouchUpInside) return;
    duckLight();
    AudioCtrl::playEffect("xiaoyazichuxian.mp3");
}

void DuckBarLayer::duckLight() {
    gamehall::playTimeline(this, "move");
    // Calls add up: hops at 0 s and 5 s shine at 20 s and 25 s.
    runAction(eng::Sequence::create(eng::DelayTime::create(kShineAfter),
                                    eng::CallFunc::create([this] { shine(); })));
}

void DuckBarLayer::shine() {
    if (!duck || !duckdi || !duckdi->getParent()) return;
    const float width = duck->getContentSize().width;
    eng::ClippingNode* clip = eng::ClippingNode::create(eng::Sprite::create("duck_icon2.png"));
    clip->getStencil()->setLocalZOrder(kOutlineZ);
    // Stencil pixels with an alpha of 0.05 or less are cut away, so the band shows only within the
    // picture's shape.
    clip->setAlphaThreshold(kShineAlphaThreshold);
    clip->setContentSize(duck->getContentSize());
    // The clip joins the base's parent below, so the base's position can be used unconverted.
    clip->setPosition(duckdi->getPosition());
    duckdi->getParent()->addChild(clip, kShineZ);
    eng::Sprite* band = eng::Sprite::create("duck_icon3.png");
    // Starts one duck's width to the left and ends one width to the right: for a width of 100,
    // from -100 to 100.
    band->setPositionX(-width);
    clip->addChild(band, kBandZ);
    duckdi->setOpacity(0);
    band->runAction(eng::MoveTo::create(kShineSeconds, {width, 0}));
    // The callback holds the base itself and so does not depend on this layer.
    const eng::RefPtr<eng::Node> base(duckdi);
    // Waits as long as the band travels, then shows the base again before the clip removes itself.
    clip->runAction(eng::Sequence::create(eng::DelayTime::create(kShineSeconds),
                                          eng::CallFunc::create([base] { base->setOpacity(255); }),
                                          eng::RemoveSelf::create()));
}
