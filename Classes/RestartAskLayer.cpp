/*
 * Shows a yes/no question over the board and runs a callback on yes. open loads the layer, stores
 * the callback and adds it to the board; resolveSelector ties both buttons to answer. The input
 * hold taken in onNodeLoaded lasts until answer releases it.
 */
#include "Classes/RestartAskLayer.h"

#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/LoadlytInstance.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Log.h"

namespace {
constexpr int kAskZ = 1002;  // over the settings panel (1001)
}  // namespace

RestartAskLayer* RestartAskLayer::open(std::function<void()> onYes) {
    eng::Node* board = GameState::getInstance()->boardNode.get();
    // The cast gives null when the loaded node is of another type, so both cases end in the
    // warning below.
    auto* ask = dynamic_cast<RestartAskLayer*>(LoadlytInstance::getInstance()->load("RestartAsk", nullptr));
    if (!board || !ask) {
        LOG_WARN("settings: the restart question \"RestartAsk\" cannot be shown; the game goes on");
        return nullptr;
    }
    ask->onYes_ = std::move(onYes);
    board->addChild(ask, kAskZ, "restartAsk");
    return ask;
}

bool RestartAskLayer::init() {
    return eng::Layer::init();
}

eng::Control::Handler RestartAskLayer::resolveSelector(eng::Ref*, const std::string& name) {
    // Any other name gets an empty handler.
    if (name != "restartYes" && name != "restartNo") return {};
    const bool yes = name == "restartYes";
    return [this, yes](eng::Ref*, eng::Control::EventType) { answer(yes); };
}

void RestartAskLayer::onNodeLoaded(eng::Node*) {
    hold_ = InputHolds::getInstance()->take("restart question");
    // Touches that miss both buttons stop here, not on the panel under it.
    auto* blocker = eng::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    // Returning true claims the touch, which swallowing needs to keep it from listeners further
    // down.
    blocker->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(blocker, this);
}

void RestartAskLayer::answer(bool yes) {
    // Once answered, the layer has no parent, so a second tap cannot run the callback again.
    if (!getParent()) return;
    AudioCtrl::playEffect("dianji.mp3");
    // Removal may drop the last reference to this layer, and onYes_ is still read afterwards; self
    // keeps it alive until the function returns.
    eng::RefPtr<RestartAskLayer> self(this);
    // Released by hand before the callback, because self would otherwise keep the hold in place
    // while onYes_ runs.
    hold_.release();
    removeFromParent();
    if (yes && onYes_) onYes_();
}
