#include "Classes/GameHallLayer.h"

#include <algorithm>
#include <memory>

#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/ItemInfo.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/platform/Log.h"

using namespace gamehall;

// ---------------------------------------------------------------- helper duck

namespace {

constexpr int kDuckZ = 101;
constexpr int kPickerBlurZ = 199;
constexpr int kPickerZ = 20000;

// The arrival: a 0.8 s curve from the jar, bent out past the board's right side.
constexpr float kFlightSeconds = 0.8f;
const eng::Vec2 kFlightBend(100, 0);  // the curve's second control point, from the board's centre
constexpr float kFlyToQuack = 0.25f;  // between the flight's frames and the quack's

// Waiting: 3 s after the arrival it quacks, and again every 20 s.
constexpr float kFirstQuack = 3;
constexpr float kQuackLead = 0.3f, kQuackEvery = 20;

constexpr float kPickerDelay = 0.1f;

// The drain after a reward: 21 steps of -5, 0.02 s apart, so a full meter is empty in 0.4 s.
constexpr float kDrainStep = 0.02f;
constexpr unsigned kDrainSteps = 21;
constexpr float kDrainPerStep = 5;

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return {size.width / 2, size.height / 2};
}

}  // namespace

void GameHallLayer::duckFullCall() {
    eng::Node* jar = member("trash");
    eng::Node* place = member("bigDuck");
    eng::Node* board = member("boardBK");
    if (!jar || !place || !board) {
        LOG_WARN("hall: no \"trash\", \"bigDuck\" or \"boardBK\" member; the duck cannot come");
        return;
    }
    const eng::Vec2 from = convertToNodeSpace(worldOf(jar));
    const eng::Vec2 to = convertToNodeSpace(worldOf(place));
    const eng::Vec2 bend = convertToNodeSpace(worldOf(board)) + kFlightBend;
    eng::Sprite* duck = eng::Sprite::create("d_pig_play1.png");
    if (!duck) {
        LOG_WARN("hall: no duck picture; the duck cannot come");
        return;
    }
    duck->setName("DuckAlive");
    duck->setPosition(from);
    addChild(duck, kDuckZ);
    AudioCtrl::playEffect("music/xiaoyazichuxian1.mp3");
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    // It flaps its way over and quacks as it lands. Only one frame animation runs at a time: two at
    // once would fight over the duck's picture and hide the flight.
    duck->runAction(eng::Spawn::create(
        eng::Sequence::create(effects->duckFunc(), eng::DelayTime::create(kFlyToQuack), effects->duckFunc1()),
        eng::BezierTo::create(kFlightSeconds, {to, from, bend})));
    scheduleOnce(
        [this](float) {
            eng::Node* waiting = getChildByName("DuckAlive");
            if (!waiting) return;
            waiting->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::DelayTime::create(kQuackLead),
                eng::CallFunc::create([] { AudioCtrl::playEffect("music/xiaoyazichuxian.mp3"); }),
                SpecialEfficiency::instance()->duckFunc1(), eng::DelayTime::create(kQuackEvery))));
        },
        kFirstQuack, "duckMove");

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, duck](eng::Touch* touch, eng::Event*) {
        return isOn(duck, touch->getLocation()) && tapDuck();
    };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, duck);
}

bool GameHallLayer::tapDuck() {
    GameState* state = GameState::getInstance();
    // The duck lesson holds input until this very tap; any other holder (a popup, a drag, the end of
    // the game) keeps the duck out of reach too.
    if (!getChildByName("DuckAlive") || !effectsIdle ||
        InputHolds::getInstance()->anyBut(state->duckLessonHold))
        return false;
    state->duckLessonHold.release();
    clickDuckCallBack();
    return true;
}

void GameHallLayer::showDuckHelper() {
    GameState* state = GameState::getInstance();
    if (state->gameModel != GAME_MODEL::Normal || readSetting(SettingsKeys::newOneDuck)) return;
    if (!state->signLayerShowing && state->duckPercent >= kDuckFull) {
        state->duckGuideShowing = true;
        NewPlayerLead::create()->newOneLeadDuck(member("bigDuck"));
    }
    writeSetting(SettingsKeys::newOneDuck, true);
}

void GameHallLayer::clickDuckCallBack() {
    // One picker at a time, also while the one just asked for is on its way.
    if (getChildByName("itemsLayer") || isScheduled("duckPicker")) return;
    GameState* state = GameState::getInstance();
    removeChildByName("holesClipper");
    removeChildByName(NewPlayerLead::kHoleRimName);
    state->duckGuideShowing = false;
    unschedule("duckMove");
    removeChildByName("hand");
    removeChildByName("Tipparent");
    SpecialEfficiency::instance()->addSpriteBlurer(kPickerBlurZ);
    scheduleOnce(
        [this](float) {
            // The lesson's card and hand may have come up meanwhile.
            removeChildByName("hand");
            removeChildByName("Tipparent");
            eng::Node* picker = openScreen("DropItemsLayer", "itemsLayer", kPickerZ);
            if (!picker) {
                SpecialEfficiency::instance()->removeBlurer();
                return;
            }
            picker->setPosition(centreOf(this));
            GameState::getInstance()->popupAnimation = eng::SceneAnimationManager::of(picker);
            playTimeline(picker, "in");
        },
        kPickerDelay, "duckPicker");
}

void GameHallLayer::removeDuck() {
    removeChildByName("DuckAlive");
    // The meter is empty at once (so a save meanwhile stores it empty); the bar only shows the drain,
    // never below what the meter holds, and shows the meter exactly at the last step.
    GameState::getInstance()->duckPercent = 0;
    auto steps = std::make_shared<unsigned>(0);
    schedule(
        [this, steps](float) {
            if (!duckBar) return;
            if (++*steps == kDrainSteps)
                showDuckPercent();
            else
                duckBar->setPercent(
                    std::max(duckBar->getPercent() - kDrainPerStep, GameState::getInstance()->duckPercent));
        },
        kDrainStep, kDrainSteps - 1, 0, "percent");
}

void GameHallLayer::takeDuckReward(int choice) {
    const int gift = DiceShape::kColumnBreaker + choice - 1;  // the picker's order
    // An armed item the gift replaces goes back to the bar; an ordinary piece just makes way.
    if (const DiceShape* held = getPiece())
        if (const ItemInfo* armed = ItemInfo::ofKind(held->getShapeType())) {
            armed->add(1);
            reFreshPropLayer(false);
        }
    removeDuck();
    removeChoiceAndSaveInfo(gift, PieceEntry::FallIn);
    storeTray();
    if (gift == DiceShape::kMagicBoxItem) showMagicHelpOnce();
}
