/*
 * Runs the item bar and plays out an item's effect on the board. Arming an item swaps it into the
 * tray and takes one from stock; handing it back does the reverse. Once an item is placed,
 * checkItemEffect starts the clearing of dice and playItemPieceAnimation moves the piece itself.
 * The two halves meet in effectsIdle_ and effectStepsToCome: the move is settled when
 * endItemEffect has been called and no counted step is left, whichever comes last.
 */
#include "Classes/GameHallLayer.h"

#include <algorithm>
#include <cmath>

#include "Classes/AudioCtrl.h"
#include "Classes/ColorUtil.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallSave.h"
#include "Classes/ItemInfo.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

using namespace gamehall;

// ---------------------------------------------------------------- item bar

namespace {

constexpr float kSlideSeconds = 0.3f;
constexpr float kSlideDistance = 100;

constexpr float kHandBackShrink = 0.2f;
// Shorter than the shrink, so the next piece is dealt at 0.13 s while the old one is still on
// screen until 0.2 s. That overlap is why giveBackItem renames the old piece first.
constexpr float kHandBackDeal = 0.13f;

// An item tapped over a duck's gift is refused with a shake of the gift: four moves summing to zero.
constexpr float kRefuseStep = 0.04f, kRefuseWidth = 8;

// The gained-item flash.
constexpr int kFlashCopyZ = 10, kFlashRingZ = 1;
constexpr float kFlashCopyScale = 0.3f, kFlashCopyPeak = 0.4f, kFlashCopyStep = 0.1f;
constexpr uint8_t kFlashCopyOpacity = 40;
// The fade outlasts the growth: the ring reaches full size at 0.3 s and is removed at 0.5 s.
constexpr float kFlashRingScale = 1.3f, kFlashRingGrow = 0.3f, kFlashRingFade = 0.5f;

constexpr int kShopZ = 20000;

// Slots count from 1 and these tables from 0, so they are read at slot - 1: slot 3 is "lb3" and
// "item3". The order must follow the slots of ItemInfo.
const char* const kCountMembers[ItemInfo::kCount] = {"lb1", "lb2", "lb3"};
const char* const kIconMembers[ItemInfo::kCount] = {"item1", "item2", "item3"};

}  // namespace

void GameHallLayer::setItemBarShown(bool shown) {
    if (eng::Node* bar = member("itemBar")) bar->setVisible(shown);
}

// Taps during a slide are dropped. The slide is a relative move, and one at a time keeps the two
// end positions exactly 100 apart.
void GameHallLayer::ItemUseCall(eng::Ref*, eng::Control::EventType event) {
    if (event != eng::Control::EventType::TouchUpInside || GameState::inputLocked() || itemBarMoving_ ||
        !itemSlide_)
        return;
    itemBarMoving_ = true;
    // Open slides in to the right, closed slides back out with its sound; the arrow points the way
    // the next slide goes.
    if (!itemBarOpen_) AudioCtrl::playEffect("youxiadaoju.mp3");
    const float direction = itemBarOpen_ ? 1 : -1;
    if (eng::Node* arrow = member("BtnSp")) arrow->setScaleX(direction);
    itemSlide_->runAction(
        eng::Sequence::create(eng::MoveBy::create(kSlideSeconds, {direction * kSlideDistance, 0}),
                              eng::CallFunc::create([this] { itemBarMoving_ = false; })));
    // Flipped as the slide starts, not as it ends, so during the 0.3 s a reader such as
    // handBackItem already sees the state the bar is heading for.
    itemBarOpen_ = !itemBarOpen_;
}

void GameHallLayer::ItemUseCall1(eng::Ref*, eng::Control::EventType event) {
    armItem(1, event);
}

void GameHallLayer::ItemUseCall2(eng::Ref*, eng::Control::EventType event) {
    armItem(2, event);
}

void GameHallLayer::ItemUseCall3(eng::Ref*, eng::Control::EventType event) {
    armItem(3, event);
}

// Puts the slot's item into the tray, provided it is in stock and the tray holds neither that same
// item nor a duck's gift. With slot 1's item in the tray, arming slot 2 gives one back to slot 1
// and takes one from slot 2.
void GameHallLayer::armItem(int slot, eng::Control::EventType event) {
    GameState* state = GameState::getInstance();
    if (GameState::inputLocked()) return;
    const ItemInfo& item = ItemInfo::ofSlot(slot);
    // Read before the tray changes: the refund further down needs the kind that was there before
    // the swap.
    const int inTray = state->SaveTopDice();
    if (event != eng::Control::EventType::TouchUpInside || inTray == item.kind || itemBarMoving_) return;
    // Tested before the gift, so an item that has run out leads to the shop even while a gift lies
    // in the tray.
    if (item.count() < 1) {
        state->shopItemKind = item.shopKind;
        addTipLayer();
        return;
    }
    // A duck's gift in the tray is not thrown away for an item: the tap is refused.
    if (DiceShape* held = getPiece(); held && DiceShape::isGiftKind(held->getShapeType())) {
        // 8 right, 16 left, 16 right and 8 left, in 0.24 s. Because the moves are relative and
        // cancel out, a second tap during the shake still leaves the gift where it lay.
        held->runAction(eng::Sequence::create(eng::MoveBy::create(kRefuseStep, {kRefuseWidth, 0}),
                                              eng::MoveBy::create(2 * kRefuseStep, {-2 * kRefuseWidth, 0}),
                                              eng::MoveBy::create(2 * kRefuseStep, {2 * kRefuseWidth, 0}),
                                              eng::MoveBy::create(kRefuseStep, {-kRefuseWidth, 0})));
        return;
    }
    UserBehaviorReport::getInstance()->FirebaseLogCommon("item_use", "item_type", item.word);
    state->additemList(item.word);
    // The item it replaces in the tray goes back into its stock.
    if (const ItemInfo* replaced = ItemInfo::ofKind(inTray)) replaced->add(1);
    // The new item is in the tray and its stock is reduced before the tray is stored, so the store
    // is made after both halves of the exchange. The refresh comes last because it writes the
    // counts to the settings and shows them.
    removeChoiceAndSaveInfo(item.kind, PieceEntry::SlideIn);
    item.add(-1);
    save().storeTray();
    reFreshPropLayer(false);
}

// Tells whether a piece dropped at world point p was taken back by the bar. False means the drop
// is still the caller's to handle: the piece is no stock item, the bar is closed, or p lies
// outside it.
bool GameHallLayer::handBackItem(DiceShape* piece, const eng::Vec2& p) {
    if (!ItemInfo::ofKind(piece->getTopColorType()) || !itemBarOpen_ || !itemSlide_) return false;
    const eng::Vec2 centre = worldOf(itemSlide_.get());
    const eng::Size& size = itemSlide_->getContentSize();
    // The bar's world point is taken as its middle, so half the size counts on each side: a bar
    // 200 wide at x = 300 accepts 200 to 400. The side edges belong to the bar, the top and bottom
    // edges do not.
    const bool across = p.x >= centre.x - size.width / 2 && p.x <= centre.x + size.width / 2;
    const bool upDown = p.y > centre.y - size.height / 2 && p.y < centre.y + size.height / 2;
    if (!across || !upDown) return false;
    giveBackItem(piece);
    return true;
}

// Returns an item to stock and deals a fresh piece in its place. A piece that is no stock item is
// left untouched.
void GameHallLayer::giveBackItem(DiceShape* piece) {
    const ItemInfo* item = ItemInfo::ofKind(piece->getTopColorType());
    if (!item) return;
    // Out of the tray at once: while it shrinks it is not the tray's item, so an item armed
    // meanwhile refunds nothing for it and the deal does not cover that one.
    piece->setName("handedBack");
    item->add(1);
    save().storeTray();
    piece->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::ScaleTo::create(kHandBackShrink, 0),
            eng::Sequence::create(eng::DelayTime::create(kHandBackDeal), eng::CallFunc::create([this] {
                                      reFreshPropLayer(false);
                                      // Deals only if the tray is still empty, so an item armed
                                      // during the 0.13 s wait stays there.
                                      dealNextPiece();
                                  }))),
        eng::RemoveSelf::create()));
}

// Writes the stock counts to the settings, then redraws the bar. The two loops are separate so
// that a slot whose label or icon is missing is skipped only in the drawing, and its count is
// still written.
void GameHallLayer::reFreshPropLayer(bool) {
    for (int slot = 1; slot <= ItemInfo::kCount; ++slot)
        writeSetting(SettingsKeys::itemNum[slot - 1], ItemInfo::ofSlot(slot).count());
    for (int slot = 1; slot <= ItemInfo::kCount; ++slot) {
        const ItemInfo& item = ItemInfo::ofSlot(slot);
        auto* label = dynamic_cast<eng::Label*>(member(kCountMembers[slot - 1]));
        auto* icon = dynamic_cast<eng::Sprite*>(member(kIconMembers[slot - 1]));
        if (!label || !icon) continue;
        // The idle animation repeats forever. Without this stop each refresh would add another one
        // to the icon, and a running one could paint over the plain picture set below.
        icon->stopAllActions();
        label->stopAllActions();
        label->setString(std::to_string(item.count()));
        icon->setTexture(item.icon);
        updatePropLayer(item.count(), label, icon, item.idleAnimation());
    }
}

// Shows one slot as filled or empty. At 0 the number is hidden, the badge changes its picture and
// the icon goes grey without an animation. Any other count undoes this, so the same icon can pass
// between both states.
void GameHallLayer::updatePropLayer(int count, eng::Node* label, eng::Sprite* icon,
                                    eng::FiniteTimeAction* animation) {
    auto* badge = dynamic_cast<eng::Sprite*>(label->getParent());
    label->setVisible(count != 0);
    if (badge) badge->setTexture(count != 0 ? "tishi1.png" : "z_jia.png");
    if (count == 0) {
        ColorUtil::getInstance()->addGray(icon);
        return;
    }
    ColorUtil::getInstance()->removeGray(icon);
    icon->runAction(eng::RepeatForever::create(animation));
}

// Stops the idle animations until the next reFreshPropLayer starts them again.
void GameHallLayer::stopAllItemAnimation() {
    for (int slot = 1; slot <= ItemInfo::kCount; ++slot)
        if (auto* icon = dynamic_cast<eng::Sprite*>(member(kIconMembers[slot - 1]))) {
            icon->stopAllActions();
            // A frame animation stopped halfway leaves its current frame on the sprite, so the
            // plain picture is put back.
            icon->setTexture(ItemInfo::ofSlot(slot).icon);
        }
}

// Flashes a slot's icon when an item is gained. The count shown is read during the refresh below,
// so the item must be in stock before this is called. A slot outside 1 to 3, or one without an
// icon, gets the refresh alone.
void GameHallLayer::changeOneOne(int slot) {
    auto* icon = slot >= 1 && slot <= ItemInfo::kCount
                     ? dynamic_cast<eng::Sprite*>(member(kIconMembers[slot - 1]))
                     : nullptr;
    if (!icon || !icon->getParent()) {
        reFreshPropLayer(false);
        return;
    }
    // The flash plays on a copy because reFreshPropLayer stops all actions on the icon itself. The
    // copy goes from 0.3 to 0.4 and back in 0.2 s, then leaves.
    eng::Sprite* copy = eng::Sprite::create(ItemInfo::ofSlot(slot).icon);
    eng::Sprite* ring = eng::Sprite::create("a_circle.png");
    copy->setPosition(icon->getPosition());
    ring->setPosition(icon->getPosition());
    icon->getParent()->addChild(copy, kFlashCopyZ);
    icon->getParent()->addChild(ring, kFlashRingZ);
    ColorUtil::getInstance()->removeGray(icon);
    copy->setScale(kFlashCopyScale);
    copy->setOpacity(kFlashCopyOpacity);
    copy->setBlendFunc(eng::BlendFunc::additive());
    reFreshPropLayer(false);
    ring->setScale(0);
    // Once faded the ring has nothing more to show; it leaves the bar.
    ring->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(kFlashRingGrow, kFlashRingScale),
                                                 eng::FadeOut::create(kFlashRingFade)),
                              eng::RemoveSelf::create()));
    copy->runAction(eng::Sequence::create(eng::ScaleTo::create(kFlashCopyStep, kFlashCopyPeak),
                                          eng::ScaleTo::create(kFlashCopyStep, kFlashCopyScale),
                                          eng::RemoveSelf::create()));
}

// Opens the shop, or shows it again if it is already a child of the hall. A reopened shop gets no
// second blur, and the blur is added only once the screen has really opened, so a failed load does
// not leave the hall blurred.
void GameHallLayer::addTipLayer() {
    if (GameState::inputLocked()) return;
    if (eng::Node* open = getChildByName("tipLayer")) {
        open->setVisible(true);
        return;
    }
    if (!openScreen("Tip", "tipLayer", kShopZ)) return;
    SpecialEfficiency::instance()->addSpriteBlurer(kShopZ - 1);
}

// ---------------------------------------------------------------- item effects

namespace {

constexpr int kEffectZ = 105;  // the effects fly over the dice and the tray piece
constexpr int kFallZ = 199;    // a spent item falls over everything on the board
constexpr int kMaxMissiles = 8;

// Breakers: the line is cleared from the piece outwards.
constexpr float kColumnStep = 0.015f, kRowStep = 0.1f;
// Longer than the slowest clear of either breaker: the far end of a column goes at 40 * 0.015 =
// 0.6 s, that of a row at 4 * 0.1 = 0.4 s.
constexpr float kCrushSeconds = 1.2f;

// The arm.
constexpr float kArmStretchSound = 0.2f, kArmHammerSound = 1.2f;
constexpr float kArmStart = 0.1f, kArmHold = 1.2f;
constexpr float kArmColumnStep = 0.005f, kArmRowStep = 0.01f;
constexpr float kArmUnit = 0.2f;
constexpr int kArmFrames = 19;
enum Arm { kUp = 0, kDown = 1, kRight = 2, kLeft = 3 };

// A spent arm or missile launcher falls off the board with an ease-in hop.
constexpr float kFallSeconds = 1;
// End point first, then the two control points. The pull of 400 upwards lifts the piece by about
// 53 before it drops to 1000 below its start.
const eng::BezierConfig kFall{{0, -1000}, {0, 0}, {0, 400}};

// The bomb.
constexpr float kFuseSound = 0.1f, kBombPlate = 0.18f, kBombAfter = 0.2f;
// Counted from the moment the bomb is set off: the blast at 1 s, the ripple at 1.1 s, the
// neighbours at 1.3 s.
constexpr float kBlastAt = 1, kRippleAfter = 0.1f, kNeighboursAfter = 0.2f;
constexpr int kFlashZ = 1001, kSmokeZ = 999;
constexpr float kBarFadeIn = 0.15f, kBarFadeOut = 0.35f;
const eng::Size kRipple{280, 280};
const eng::Vec2 kRippleDrop{0, 5};
// Tags are row * 10 + column, so these are the eight stations around one. Tag 23 gives 24, 22, 33,
// 13, 34, 32, 14 and 12.
constexpr int kNeighbours[] = {1, -1, 10, -10, 11, 9, -9, -11};
// Knock-back: a die is 92 wide and 104 high.
constexpr float kDieWidth = 92, kDieHeight = 104;
constexpr float kKnockDelayPerDie = 0.08f, kKnockHopPerStrength = 0.15f;
constexpr float kKnockTurnSeconds = 0.2f, kKnockTurnPerStrength = 0.6f;

// The missile.
constexpr float kLauncherStart = 0.2f, kLauncherHold = 3.7f;
const eng::Vec2 kLauncherShadow{0, -3};
constexpr float kRocketStart = 0.9f, kRocketFlight = 1, kRocketEndScale = 0.7f, kRocketStartScale = 0.1f;
const eng::Vec2 kRocketRise{0, 1000};
constexpr int kLaunchSmokeZ = 104, kPuffZ = 103;
constexpr float kPuffScale = 3;
constexpr float kFireAt = 1.5f;
constexpr float kMissileGap = 0.2f, kCrosshairAfter = 0.12f, kDiveAfter = 0.13f;
constexpr float kDiveSeconds = 1, kDiveEndScale = 0.7f, kDiveScale = 1.2f, kHitPause = 0.03f;
constexpr float kCrosshairLift = 10, kCrosshairTurn = 720;
constexpr float kDropHeight = 1000;

// Particles at `at` that leave their parent once they are done; waiting ones (not `running`) stay
// until started with startParticles.
eng::ParticleSystem* particleAt(const char* file, const eng::Vec2& at, bool running) {
    eng::ParticleSystem* particles = eng::ParticleSystem::create(file);
    if (!particles) return nullptr;
    particles->setPosition(at);
    // A stopped system without particles counts as finished. With auto-removal on, a waiting one
    // would leave its parent before it was ever started, so startParticles switches that on later.
    if (running)
        particles->setAutoRemoveOnFinish(true);
    else
        particles->stopSystem();
    return particles;
}

void startParticles(eng::ParticleSystem* particles) {
    if (!particles) return;
    particles->setAutoRemoveOnFinish(true);
    particles->resetSystem();
}

}  // namespace

// Runs call after a delay and counts it as a step of the item's effect, so the move is not settled
// before it. The delay runs on the layer, not on the piece, so it outlives a piece that is
// removed. Stopping the layer's actions would leave the count raised and the move unsettled.
void GameHallLayer::later(float seconds, std::function<void()> call) {
    ++effectStepsToCome;
    runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create([this, call] {
                                        // The step is closed only after call returns. If call
                                        // opens further steps, as fireMissiles does, the count
                                        // goes from 1 to 9 for eight missiles and then to 8, and
                                        // does not touch 0 in between.
                                        call();
                                        effectStepDone();
                                    })));
}

void GameHallLayer::effectStepDone() {
    --effectStepsToCome;
    settleItemMove();
}

// Gives input back and marks the effect as over, while steps may still be under way. Called from
// within a step, its attempt to settle finds that step still counted; the effectStepDone that
// follows tries again.
void GameHallLayer::endItemEffect() {
    itemEffectHold.release();
    effectsIdle_ = true;
    settleItemMove();
}

// Reached from both the end of the effect and the end of each step, and does nothing until both
// conditions hold. The flag is cleared before settling, so one item move is settled once.
void GameHallLayer::settleItemMove() {
    if (!itemMoveUnsettled || !effectsIdle_ || effectStepsToCome > 0) return;
    itemMoveUnsettled = false;
    if (GameState::getInstance()->settleMove()) storeSettledGame();
}

// Picks up to eight occupied stations at random. With fewer dice on the board there are fewer
// targets, and an empty board gives an empty list.
std::vector<int> GameHallLayer::missileFindTarget() {
    std::vector<int> tags;
    GameState* state = GameState::getInstance();
    for (const Station* station : state->stations)
        if (state->boardDice.isTaken(station->getTag())) tags.push_back(station->getTag());
    eng::MersenneTwister draw(eng::Random::freshSeed());
    // Written as i + 1 < size because size - 1 would wrap around for an empty list. Each round
    // swaps a random one of the tags from i onwards into place i.
    for (size_t i = 0; i + 1 < tags.size(); ++i) {
        const size_t j = eng::Random::below(draw, static_cast<uint32_t>(tags.size() - i));
        if (j != 0) std::swap(tags[i], tags[i + j]);
    }
    // Cut after the shuffle, so stations late in the list have their chance as well.
    if (tags.size() > kMaxMissiles) tags.resize(kMaxMissiles);
    // A game played again strikes where it did (the draws above made all the same).
    if (state->forcedMissileTargets) {
        // A recorded list is used once and taken as it is. Tags that hold no die by then are
        // skipped in fireMissiles.
        tags = std::move(*state->forcedMissileTargets);
        state->forcedMissileTargets.reset();
    }
    return tags;
}

// Starts the clearing half of an item's effect at station tag. The targets are drawn before
// anything is cleared, whatever the kind, so the list can include the missile's own station.
void GameHallLayer::checkItemEffect(eng::Node* piece, int tag, int kind) {
    const std::vector<int> targets = missileFindTarget();
    UserReplayTool* replay = UserReplayTool::getInstance();
    // The targets are added before nowStepUpload, so that they are already recorded when the step
    // is handed on.
    if (kind == DiceShape::kMissile)
        for (int target : targets) replay->addBrokenDice(target);
    replay->nowStepUpload();
    switch (kind) {
        case DiceShape::kColumnBreaker:
        case DiceShape::kRowBreaker:
            clearLine(tag, kind == DiceShape::kColumnBreaker);
            break;
        case DiceShape::kArm: {
            piece->runAction(
                eng::Sequence::create(eng::DelayTime::create(kArmStretchSound),
                                      eng::CallFunc::create([] { AudioCtrl::playEffect("fatiao.mp3"); }),
                                      eng::DelayTime::create(kArmHammerSound),
                                      eng::CallFunc::create([] { AudioCtrl::playEffect("chuizi.mp3"); })));
            // Only the arm's own station is cleared here. The rest of its row and column is
            // cleared from playArmAnimation, when the arms shoot out.
            clearOneDiceEffect(tag);
            break;
        }
        case DiceShape::kBomb: {
            AudioCtrl::playEffect("tntpush.mp3");
            piece->runAction(
                eng::Sequence::create(eng::DelayTime::create(kFuseSound),
                                      eng::CallFunc::create([] { AudioCtrl::playEffect("zhadan.mp3"); })));
            const eng::RefPtr<eng::Node> keep(piece);
            clearOneDiceEffect(tag);
            boom3x3(keep.get(), tag);
            break;
        }
        case DiceShape::kMissile: {
            Station* station = getStationByTag(tag);
            clearOneDiceEffect(tag);
            if (station) launchMissile(station->getPosition());
            // The list is captured by value, since the local one is gone when the missiles are
            // fired 1.5 s later.
            later(kFireAt, [this, targets] { fireMissiles(targets); });
            break;
        }
        default:
            // Not an effect of its own (the duck's magic box lands as a die of 7): nothing holds input.
            endItemEffect();
            break;
    }
}

// Plays the moving half of an item's effect and takes the piece off the screen. The arm, bomb and
// missile animations also call endItemEffect; for the breakers clearLine does that, so their
// animation must not.
void GameHallLayer::playItemPieceAnimation(eng::Node* piece, const BoardDice::Die& item) {
    switch (item.value) {
        case DiceShape::kColumnBreaker:
        case DiceShape::kRowBreaker:
            playCrushAnimation(piece, item.value == DiceShape::kColumnBreaker);
            break;
        case DiceShape::kArm:
            playArmAnimation(piece, item.tag);
            break;
        case DiceShape::kBomb:
            playBombAnimation(piece, item.tag);
            break;
        case DiceShape::kMissile:
            playMissileAnimation(piece, item.tag);
            break;
        default:
            piece->removeFromParent();
            break;
    }
}

// ------------ column and row breakers

void GameHallLayer::clearLine(int tag, bool column) {
    // Clears the five stations of a row or column, nearest first. For tag 23 the column runs from
    // 3 to 43, with 13 and 33 going at 0.15 s, 3 and 43 at 0.3 s. The row runs from 20 to 24: 24
    // goes at 0.1 s and ends the effect, but 20 only at 0.3 s, so the step count holds the
    // settling back until then.
    clearOneDiceEffect(tag);
    const int first = column ? tag % 10 : tag - tag % 10;
    const int step = column ? 10 : 1;
    const float perStep = column ? kColumnStep : kRowStep;
    const int last = first + 4 * step;
    for (int t = first; t <= last; t += step)
        later(static_cast<float>(std::abs(t - tag)) * perStep, [this, t, last] {
            clearOneDiceEffect(t);
            // Tied to the line's far end (row 4 or column 4), not to the last clear in time.
            if (t == last) endItemEffect();
        });
}

void GameHallLayer::playCrushAnimation(eng::Node* piece, bool column) {
    AudioCtrl::playEffect("music/daodan.mp3");
    const eng::Vec2 at = piece->getPosition();
    struct Part {
        const char* file;
        const char* timeline;
        float rotation;
    };
    const Part parts[] = {{"efxCrush_S_H", column ? "S_S" : "S_H", 0},
                          {"efxCrush_S_H_OO", "S_H", column ? 90.0f : 0.0f}};
    for (const Part& part : parts) {
        eng::Node* effect = LoadlytInstance::getInstance()->load(part.file, nullptr);
        // One part that fails to load does not keep the other from playing.
        if (!effect) continue;  // the reader has logged it
        effect->setPosition(at);
        effect->setRotation(part.rotation);
        addChild(effect, kEffectZ);
        playTimeline(effect, part.timeline);
        effect->runAction(
            eng::Sequence::create(eng::DelayTime::create(kCrushSeconds), eng::RemoveSelf::create()));
    }
    // The rockets leave from where the piece lay: it is gone as they start.
    piece->setVisible(false);
    // Hidden at once but removed only after 1.2 s, together with the two effects.
    piece->runAction(eng::Sequence::create(eng::DelayTime::create(kCrushSeconds), eng::RemoveSelf::create()));
}

// ------------ arm

std::vector<int> GameHallLayer::noShowArmArr(const std::string& name) {
    // Lists the arms that would point off the board, from a key of row digit and column digit.
    // "04" is the bottom row and the last column, so the down and right arms are hidden; "22"
    // hides none. A key shorter than two characters hides none either.
    std::vector<int> hidden;
    if (name.size() < 2) return hidden;
    if (name[0] == '0') hidden.push_back(kDown);
    if (name[0] == '4') hidden.push_back(kUp);
    if (name[1] == '0') hidden.push_back(kLeft);
    if (name[1] == '4') hidden.push_back(kRight);
    return hidden;
}

// Builds the last act of a spent piece. It must be run on that same piece, because the call inside
// uses the pointer while the action moves the piece. The effect ends as the fall begins, so input
// does not wait for the piece to drop out of sight.
eng::FiniteTimeAction* GameHallLayer::fallAway(eng::Node* piece, eng::FiniteTimeAction* animation) {
    return eng::Spawn::create(animation, eng::CallFunc::create([this, piece] {
                                  piece->removeChildByName("shadow");
                                  piece->setLocalZOrder(kFallZ);
                                  endItemEffect();
                              }),
                              eng::EaseIn::create(eng::BezierBy::create(kFallSeconds, kFall), 1));
}

// Unfolds the base, shoots the arms out, holds, then lets the piece fall. The clears are scheduled
// only when the arms shoot, so until then it is effectsIdle_ and not the step count that keeps the
// move open. The latest clear comes 40 * 0.005 = 0.2 s after that, well within the 1.2 s hold.
void GameHallLayer::playArmAnimation(eng::Node* piece, int tag) {
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    const std::vector<int> hidden = noShowArmArr(Station::keyOf(tag));
    piece->setLocalZOrder(kEffectZ);
    auto shootArms = eng::CallFunc::create([this, piece, tag, hidden] {
        SpecialEfficiency* fx = SpecialEfficiency::instance();
        struct ArmSprite {
            Arm arm;
            const char* frames;
            bool mirrored;
            const char* name;
        };
        const ArmSprite arms[] = {{kUp, "shizi_shang", false, "armUp"},
                                  {kDown, "shizi_xia", false, "armDown"},
                                  {kRight, "shizi_zuoyou", false, "armRight"},
                                  {kLeft, "shizi_zuoyou", true, "armLeft"}};
        const eng::Size& size = piece->getContentSize();
        for (const ArmSprite& a : arms) {
            if (std::find(hidden.begin(), hidden.end(), a.arm) != hidden.end()) continue;
            eng::Sequence* stretch = fx->armFunc(a.frames, kArmFrames, kArmUnit);  // loads the arms' sheet
            eng::Sprite* arm = eng::Sprite::create();
            // The frame is looked up by name, so this has to follow armFunc, which loads the sheet
            // it is in.
            arm->setSpriteFrame(std::string(a.frames) + "1_1.png");
            arm->setFlippedX(a.mirrored);
            arm->setPosition(size.width / 2, size.height / 2);
            // Under the base, so the beams come out of it.
            piece->addChild(arm, -1, a.name);
            arm->runAction(stretch);
        }
        // Tag 23 gives column 3 and row 20, so the loops clear 3, 13, 33, 43 and 20, 21, 22, 24.
        // The arm's own station is left out, as checkItemEffect clears that one.
        const int column = tag % 10, row = tag - tag % 10;
        for (int t = column; t <= column + 40; t += 10)
            if (t != tag)
                later(static_cast<float>(std::abs(t - tag)) * kArmColumnStep,
                      [this, t] { clearOneDiceEffect(t); });
        for (int t = row; t <= row + 4; ++t)
            if (t != tag)
                later(static_cast<float>(std::abs(t - tag)) * kArmRowStep,
                      [this, t] { clearOneDiceEffect(t); });
    });
    piece->runAction(eng::Sequence::create(
        eng::DelayTime::create(kArmStart), effects->baseFunc("shizi_dizuo", 31, 0.15f), shootArms,
        eng::DelayTime::create(kArmHold), fallAway(piece, effects->baseFunc("shizi_diao", 20, 0.1f)),
        eng::RemoveSelf::create()));
}

// ------------ bomb

void GameHallLayer::playBombAnimation(eng::Node* piece, int tag) {
    // The fuse and explosion of the piece itself; the damage to the dice is timed separately in
    // boom3x3. The plate lies on the station rather than on the piece, so it has to be removed by
    // name at the end.
    Station* station = getStationByTag(tag);
    piece->runAction(
        eng::Sequence::create(eng::DelayTime::create(kBombPlate), eng::CallFunc::create([station] {
                                  if (!station) return;
                                  eng::Sprite* plate = eng::Sprite::create("tnt_play_1_0.png");
                                  const eng::Size& size = station->getContentSize();
                                  plate->setPosition(size.width / 2, size.height / 2);
                                  station->addChild(plate, -1, "bombPlate");
                              }),
                              SpecialEfficiency::instance()->tntFunc("tnt_play_", 24, 0.12f),
                              eng::DelayTime::create(kBombAfter), eng::CallFunc::create([this, station] {
                                  if (station) station->removeChildByName("bombPlate");
                                  endItemEffect();
                              }),
                              eng::RemoveSelf::create()));
}

// Turns a distance from the blast into a knock-back strength; 0 means the die stays still. The
// first limit includes its value and the others do not: 104, one die height, gives 8, while 208,
// two heights, gives 6 and not 7.
int GameHallLayer::boomStrength(float d) {
    if (d <= 104) return 8;
    if (d < 208) return 7;
    if (d < 218.4f) return 6;
    if (d < 260) return 5;
    if (d < 312) return 4;
    if (d < 322.4f) return 3;
    return 0;
}

// Schedules the three stages of the explosion. Each is a counted step, so the move cannot be
// settled before the neighbours are cleared. Without a station for the tag nothing is scheduled.
void GameHallLayer::boom3x3(eng::Node*, int tag) {
    Station* station = getStationByTag(tag);
    if (!station) return;
    const eng::Vec2 p = convertToNodeSpace(worldOf(station));
    later(kBlastAt, [this, p] {
        boomFlash(p);
        // The dice are read when the blast goes off, not when the bomb was placed, so the
        // knock-back reaches those on the board at that moment.
        const BoardDice& board = GameState::getInstance()->boardDice;
        for (size_t i = 0; i < board.size(); ++i) {
            const Station* home = getStationByTag(board.dice()[i].tag);
            if (!home) continue;
            const eng::Vec2 at = home->getPosition();
            const float d = static_cast<float>(GameState::getDistance(p, at));
            // The offset in dice rather than in units, so one place to the right and one up is (1,
            // 1) although a die is higher than it is wide.
            const eng::Vec2 v((at.x - p.x) / kDieWidth, (at.y - p.y) / kDieHeight);
            if (const int s = boomStrength(d)) boomMove(board[i].get(), d, v, s);
        }
    });
    later(kBlastAt + kRippleAfter, [this, tag, p] {
        clearOneDiceEffect(tag);
        SpecialEfficiency::instance()->waterEffect(p - kRippleDrop, kRipple);
    });
    later(kBlastAt + kRippleAfter + kNeighboursAfter, [this, tag] {
        for (int offset : kNeighbours)
            if (getStationByTag(tag + offset)) clearOneDiceEffect(tag + offset);
    });
}

// Four bars of light and a puff of smoke at the blast. The bars start transparent, fade in and out
// within 0.5 s and then leave.
void GameHallLayer::boomFlash(const eng::Vec2& p) {
    struct Bar {
        const char* image;
        float rotation;
    };
    for (const Bar& bar :
         {Bar{"a_bar1.png", 0}, Bar{"a_bar2.png", 0}, Bar{"a_bar1.png", 90}, Bar{"a_bar2.png", 30}}) {
        eng::Sprite* light = eng::Sprite::create(bar.image);
        light->setPosition(p);
        light->setRotation(bar.rotation);
        light->setOpacity(0);
        light->setBlendFunc(eng::BlendFunc::additive());
        addChild(light, kFlashZ);
        light->runAction(eng::Sequence::create(eng::FadeIn::create(kBarFadeIn),
                                               eng::FadeOut::create(kBarFadeOut), eng::RemoveSelf::create()));
    }
    if (eng::ParticleSystem* smoke = particleAt("smoke.plist", p, true)) addChild(smoke, kSmokeZ);
}

// Makes a die hop away from the blast and come back. Both the hop and the turn add up to zero, so
// the die ends where it began. Farther dice start later, by 0.08 s per die width, which makes the
// shock travel outwards.
void GameHallLayer::boomMove(eng::Node* die, float d, const eng::Vec2& v, int s) {
    const float reach = d / kDieWidth;
    const float strength = static_cast<float>(s);
    // Turned away from the blast: clockwise on the up-right/down-left diagonals.
    const float sign = v.x * v.y > 0 ? 1.0f : (v.x * v.y < 0 ? -1.0f : 0.0f);
    // Whole degrees only. A diagonal neighbour is about 138.8 away, so reach is 1.51 and strength
    // 7: 0.6 * 1.51 * 7 = 6.3 becomes 6. A die straight beside or above the blast has sign 0 and
    // does not turn.
    const float h = sign * std::trunc(kKnockTurnPerStrength * reach * strength);
    // The curve ends at its start, and only the second control point pulls it outwards. For the
    // die to the right (reach 1, strength 8) that point is 16 away, which moves the die about 7 at
    // the most.
    const eng::BezierConfig hop{{0, 0}, {0, 0}, v * (2 * reach * strength)};
    die->runAction(eng::Sequence::create(
        eng::DelayTime::create(reach * kKnockDelayPerDie),
        eng::Spawn::create(eng::BezierBy::create(kKnockHopPerStrength * strength, hop),
                           eng::Sequence::create(eng::RotateBy::create(kKnockTurnSeconds, h),
                                                 eng::RotateBy::create(kKnockTurnSeconds, -h)))));
}

// ------------ missile

void GameHallLayer::playMissileAnimation(eng::Node* piece, int tag) {
    // Plays the launcher: its shadow comes up on the station after 0.2 s and goes 3.7 s later. The
    // launcher holds for at least as long before it falls, so the shadow does not lie under it
    // during the fall.
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    Station* station = getStationByTag(tag);
    piece->removeChildByName("shadow");
    piece->runAction(eng::Sequence::create(
        eng::DelayTime::create(kLauncherStart), eng::CallFunc::create([station] {
            if (!station) return;
            eng::Sprite* shadow = eng::Sprite::create("shizi_dizuo_yin.png");
            const eng::Size& size = station->getContentSize();
            shadow->setPosition(eng::Vec2(size.width / 2, size.height / 2) + kLauncherShadow);
            station->addChild(shadow, 1);
            shadow->runAction(
                eng::Sequence::create(eng::DelayTime::create(kLauncherHold), eng::RemoveSelf::create()));
        }),
        eng::Spawn::create(effects->missileFlyFunc("h_play1", 23, 0.12f),
                           eng::DelayTime::create(kLauncherHold)),
        fallAway(piece, effects->missileFlyFunc("h_diao1", 18, 0.1f)), eng::RemoveSelf::create()));
}

// Sends a rocket up from the launcher, for show only: it clears nothing and is not counted as a
// step. The rocket waits hidden for 0.9 s, then rises 1000 in 1 s while growing from 0.1 to 0.7.
void GameHallLayer::launchMissile(const eng::Vec2& at) {
    eng::Sprite* rocket = eng::Sprite::create("h_fei1.png");
    rocket->setPosition(at);
    rocket->setScale(kRocketStartScale);
    rocket->setVisible(false);
    addChild(rocket, kEffectZ);
    eng::ParticleSystem* trail = particleAt("trailing.plist", {rocket->getContentSize().width / 2, 0}, false);
    if (trail) rocket->addChild(trail, -1);
    eng::ParticleSystem* smoke = particleAt("RocketStartSmoke.plist", at, false);
    if (smoke) addChild(smoke, kLaunchSmokeZ);
    // The start comes 0.9 s later, so the callback holds references that keep both particle
    // systems alive until then.
    const eng::RefPtr<eng::ParticleSystem> keepTrail(trail), keepSmoke(smoke);
    rocket->runAction(eng::Sequence::create(
        eng::DelayTime::create(kRocketStart), eng::CallFunc::create([this, rocket, keepTrail, keepSmoke, at] {
            rocket->setVisible(true);
            startParticles(keepTrail.get());
            startParticles(keepSmoke.get());
            eng::Sprite* puff = eng::Sprite::create("h_yan.png");
            puff->setPosition(at);
            puff->setScale(0);
            addChild(puff, kPuffZ);
            puff->runAction(
                eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(kRocketFlight, kPuffScale),
                                                         eng::FadeOut::create(kRocketFlight)),
                                      eng::RemoveSelf::create()));
            AudioCtrl::playEffect("rkt.mp3");
        }),
        eng::Spawn::create(eng::MoveBy::create(kRocketFlight, kRocketRise),
                           eng::ScaleTo::create(kRocketFlight, kRocketEndScale)),
        eng::RemoveSelf::create()));
}

// Drops one missile on each target that still holds a die, 0.2 s apart. The wait goes by the place
// in the list, so a skipped target leaves a gap in the salvo and the later ones keep their times.
void GameHallLayer::fireMissiles(const std::vector<int>& targets) {
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    for (size_t i = 0; i < targets.size(); ++i) {
        const int tag = targets[i];
        eng::Node* die = dieAt(tag);
        if (!die) continue;  // the missile's own station, or a die already gone
        const eng::Vec2 target = die->getPosition();
        const eng::Vec2 start = target + eng::Vec2(0, kDropHeight);
        const float wait = static_cast<float>(i) * kMissileGap;

        eng::Animate* dive = effects->missileFlyFunc("h_fei2", 30, 0.1f);  // loads the missile's sheet
        eng::Sprite* missile = eng::Sprite::create();
        missile->setSpriteFrame("h_fei2_1.png");
        // Anchored in the middle of its bottom edge, so that point meets the target however the
        // missile is turned. The trail sits at the opposite end.
        missile->setAnchorPoint({0.5f, 0});
        missile->setScale(kDiveScale);
        missile->setPosition(start);
        missile->setRotation(90 - GameState::getAngleForPoints(target, start));
        addChild(missile, kEffectZ);
        if (eng::ParticleSystem* trail =
                particleAt("trailing_1.plist",
                           {missile->getContentSize().width / 2, missile->getContentSize().height}, true))
            missile->addChild(trail, -1);

        eng::Sprite* crosshair = eng::Sprite::create("h_zhunxing.png");
        crosshair->setPosition(target + eng::Vec2(0, kCrosshairLift));
        crosshair->setScale(0);
        crosshair->setVisible(false);
        addChild(crosshair, kEffectZ);
        // Counted by hand because the hit runs on the missile and not through later; the
        // effectStepDone at the hit closes it. The eighth hit comes 7 * 0.2 + 1.16 = 2.56 s after
        // firing, which can be later than the launcher's fall, so without the count the move could
        // be settled with dice still to be cleared.
        ++effectStepsToCome;  // its hit
        // Appears 0.01 s before the missile sets off and turns twice while growing to full size.
        // For the third target (wait 0.4 s) it is gone at 1.52 s, the missile arrives at 1.53 s
        // and hits at 1.56 s.
        crosshair->runAction(
            eng::Sequence::create(eng::DelayTime::create(wait + kCrosshairAfter), eng::Show::create(),
                                  eng::Spawn::create(eng::RotateBy::create(kDiveSeconds, kCrosshairTurn),
                                                     eng::ScaleTo::create(kDiveSeconds, 1)),
                                  eng::RemoveSelf::create()));

        missile->runAction(eng::Sequence::create(
            eng::DelayTime::create(wait + kDiveAfter),
            eng::Spawn::create(eng::MoveTo::create(kDiveSeconds, target), dive,
                               eng::ScaleTo::create(kDiveSeconds, kDiveEndScale)),
            eng::DelayTime::create(kHitPause), eng::CallFunc::create([this, tag] {
                AudioCtrl::playEffect("daojudaodandiaoluo.mp3");
                if (Station* station = getStationByTag(tag))
                    if (eng::ParticleSystem* smoke =
                            particleAt("RocketSmoke.plist", station->getPosition(), true))
                        addChild(smoke, kLaunchSmokeZ);
                // The die is cleared before the step is closed, because closing the last step may
                // settle and store the game.
                clearOneDiceEffect(tag);
                effectStepDone();
            }),
            eng::RemoveSelf::create()));
    }
}
