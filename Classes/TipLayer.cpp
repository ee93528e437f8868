/*
 * Runs the item shop: it dresses the layer for one item, takes the coins and flies the bought item
 * to the bar. After loading, initUI looks up the offer for the game state's shop kind and keeps
 * its price, label and flight target for the later steps. A purchase books the coins and items at
 * once in okBtnCall, then hides the layer and starts flyToBottom, whose arrival step releases the
 * input hold and removes the layer. Closing without buying goes through close() instead.
 */
#include "Classes/TipLayer.h"

#include "Classes/AudioCtrl.h"
#include "Classes/ColorUtil.h"
#include "Classes/GameState.h"
#include "Classes/ItemInfo.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Log.h"

namespace {

// One offer per shop kind.
struct Offer {
    ShopKind shopKind;
    int price;
    const char* priceImage;
    const char* itemImage;
    const char* titleImage;
    const char* label;  // what the move record says was bought
    const char* flyingImage;
    eng::Vec2 flyFrom;  // from the centre of the board
};
using enum ShopKind;
// clang-format off
const Offer kOffers[] = {
    {Arm, 800, "z_button_800.png", "r_daoju8.png", "z_zi1.png", "Buy ARM", "dice103_1.png", {-30, 70}},
    {Bomb, 1200, "z_button_1200.png", "r_daoju9.png", "z_zi2.png", "Buy TNT", "dice104_1.png", {-38, 75}},
    {Missile, 1200, "z_button_1200.png", "r_daoju10.png", "z_zi3.png", "Buy misssile", "dice105_1.png", {-30, 80}},
};
// clang-format on

const Offer* offerFor(ShopKind shopKind) {
    for (const Offer& offer : kOffers)
        if (offer.shopKind == shopKind) return &offer;
    return nullptr;
}

constexpr float kMissileNudge = 20;  // the missile's picture sits off-centre
constexpr int kBadgeOf = 3;          // buying this many shows the "x3" badge

// The item is drawn above its glow, both being children of the board.
constexpr int kFlyingZ = 202, kGlowZ = 201;
constexpr float kGlowScale = 0.6f;

// Given in the board's own coordinates, as needed for positions of its children.
eng::Vec2 centreOf(const eng::Node* board) {
    const eng::Size& size = board->getContentSize();
    return {size.width / 2, size.height / 2};
}

}  // namespace

bool TipLayer::init() {
    return eng::Layer::init();
}

bool TipLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    // The two arrays are matched by index, so a new member must go in at the same place in both.
    // The scene's "price" node, for instance, lands in priceSprite.
    eng::RefPtr<eng::Node>* const slots[] = {&xtop,       &xDown, &button, &priceSprite,
                                             &itemSprite, &text,  &ItemNum};
    const char* const names[] = {"xtop", "xDown", "button", "price", "itemSprite", "text", "ItemNum"};
    for (size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) {
            *slots[i] = node;
            return true;
        }
    return false;
}

eng::Control::Handler TipLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "ybtn") return [this](eng::Ref* s, eng::Control::EventType e) { okBtnCall(s, e); };
    if (name == "xbtn") return [this](eng::Ref* s, eng::Control::EventType e) { closeBtnCall(s, e); };
    return {};
}

void TipLayer::onNodeLoaded(eng::Node*) {
    hold_ = InputHolds::getInstance()->take("item shop");
    initUI();
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("stopAnimation");
}

void TipLayer::initUI() {
    const GameState* state = GameState::getInstance();
    const Offer* offer = offerFor(state->shopItemKind);
    // Leaves `price` at its initial 0, which okBtnCall takes as nothing to buy.
    if (!offer) {
        LOG_WARN("item shop: no offer for item kind %d; nothing can be bought",
                 static_cast<int>(state->shopItemKind));
        return;
    }
    price = offer->price;
    label = offer->label;
    const ItemInfo* item = ItemInfo::ofShopKind(offer->shopKind);
    // Slots count from 1, so slot 3 reads entry 2. flyToBottom converts the position to the
    // board's space when the flight starts.
    flyTarget = state->itemIconPos[item->slot - 1];
    // A node that is missing or isn't a sprite is passed over, so the other pictures are still
    // set.
    auto picture = [](const eng::RefPtr<eng::Node>& node, const char* image) {
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node.get())) sprite->setTexture(image);
    };
    picture(priceSprite, offer->priceImage);
    picture(itemSprite, offer->itemImage);
    picture(text, offer->titleImage);
    // The shift is added to the present position, so initUI should run once per loaded scene;
    // another run would move the picture 20 further.
    if (itemSprite && item->slot == 3) itemSprite->setPositionX(itemSprite->getPositionX() + kMissileNudge);
    picture(ItemNum, state->buyItemNum == kBadgeOf ? "z_biaozhi3.png" : "z_biaozhi1.png");
    // Coins equal to the price are enough: 800 coins buy the 800 offer. okBtnCall makes the same
    // comparison, and the two must agree or the button's look would not match what it does.
    const bool coinsShort = state->coinNum < price;
    for (const eng::RefPtr<eng::Node>& node : {button, priceSprite})
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node.get())) {
            if (coinsShort)
                ColorUtil::getInstance()->addGray(sprite);
            else
                ColorUtil::getInstance()->removeGray(sprite);
        }
}

// Both sides go through the same trim, which changes its argument in place, hence the copies.
// okBtnCall records these labels, so rewording one in kOffers would leave captions already
// recorded without a match.
ShopKind TipLayer::shopKindOfCaption(std::string caption) {
    UserReplayTool::trim(caption);
    for (const Offer& offer : kOffers) {
        std::string label = offer.label;
        UserReplayTool::trim(label);
        if (label == caption) return offer.shopKind;
    }
    return ShopKind::None;
}

void TipLayer::okBtnCall(eng::Ref*, eng::Control::EventType event) {
    GameState* state = GameState::getInstance();
    eng::Node* board = state->boardNode.get();
    // Grey while the coins are short: no press, no purchase.
    if (price <= 0 || state->coinNum < price || !board) return;
    // The press effect gets every touch event, while the purchase below waits for the release
    // inside the button.
    SpecialEfficiency::instance()->BtnEffect(event, nullptr, button.get(), nullptr);
    if (event != eng::Control::EventType::TouchUpInside) return;

    // The shop's hold stays until the bought items have reached the bar.
    UserReplayTool::getInstance()->uploadItemBought(price, label);
    // The argument is the change and not the new total: a price of 800 passes -800.
    state->setCoinNum(-price);
    recordNewItem();

    // A price above 0 means initUI found an offer, so this lookup relies on shopItemKind staying
    // the same while the shop is open.
    const Offer* offer = offerFor(state->shopItemKind);
    const eng::Vec2 centre = centreOf(board);
    eng::Sprite* item = eng::Sprite::create(offer->flyingImage);
    item->setPosition(centre + offer->flyFrom);
    board->addChild(item, kFlyingZ);
    eng::Sprite* glow = eng::Sprite::create("guangguang.png");
    glow->setScale(kGlowScale);
    glow->setPosition(centre);
    // Without the particle effect the glow is still shown, just with no stars.
    if (eng::ParticleSystem* stars = eng::ParticleSystem::create("getItemStar.plist")) {
        const eng::Size& size = glow->getContentSize();
        stars->setPosition(size.width / 2, size.height / 2);
        glow->addChild(stars, 1);
    }
    board->addChild(glow, kGlowZ);

    // The flight outlasts this call, so its callback keeps a reference to the layer, whose hold
    // and flight target are needed until the end.
    eng::RefPtr<TipLayer> self(this);
    item->runAction(eng::CallFunc::create([self, item, glow] { self->flyToBottom(item, glow); }));
    // Hidden rather than removed, since the arrival step still has to release the hold. The blur
    // goes now so that the flight is seen over a clear board.
    setVisible(false);
    SpecialEfficiency::instance()->removeBlurer();
}

void TipLayer::recordNewItem() {
    const GameState* state = GameState::getInstance();
    // Stored with the coins it cost, in the same frame; the flight only shows it.
    if (const ItemInfo* item = ItemInfo::ofShopKind(state->shopItemKind)) item->add(state->buyItemNum);
}

void TipLayer::flyToBottom(eng::Sprite* item, eng::Sprite* glow) {
    const ItemInfo* bought = ItemInfo::ofShopKind(GameState::getInstance()->shopItemKind);
    if (bought) item->runAction(bought->idleAnimation());
    AudioCtrl::playEffect("signGet.mp3");
    eng::Node* board = item->getParent();
    const eng::Vec2 target = board ? board->convertToNodeSpace(flyTarget) : flyTarget;
    // The slot number as text, such as "3" for slot 3, tells listeners of "itemOO" which item
    // arrived.
    const std::string arrival = bought ? std::to_string(bought->slot) : "";
    eng::RefPtr<TipLayer> self(this);
    // The arrival is announced before input comes back, and the layer is removed last; `self`
    // keeps it alive through these steps.
    item->runAction(SpecialEfficiency::instance()->flyToBar(glow, target, [self, arrival] {
        eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("itemOO", arrival);
        self->hold_.release();
        self->removeFromParent();
    }));
}

void TipLayer::closeBtnCall(eng::Ref*, eng::Control::EventType event) {
    eng::RefPtr<TipLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, xtop.get(), xDown.get(), [self] { self->close(); });
}

// The way out without a purchase. After a purchase the blur is already gone, and flyToBottom
// releases the hold and removes the layer itself.
void TipLayer::close() {
    eng::RefPtr<TipLayer> keep(this);  // removed below while one of its buttons still runs
    hold_.release();
    removeFromParent();
    SpecialEfficiency::instance()->removeBlurer();
}
