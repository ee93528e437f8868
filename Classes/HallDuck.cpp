#include "Classes/HallDuck.h"

#include <algorithm>
#include <memory>

#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallSave.h"
#include "Classes/ItemInfo.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/platform/Log.h"
#include "engine/ui/LoadingBar.h"

using namespace gamehall;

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

constexpr int kDuckBarZ = 2;
const eng::Vec2 kDuckBarOffset(23, 4);  // from the centre of the "bar" member
const eng::Size kDuckBarSize(228, 28);
const eng::Rect kDuckBarCaps(50, 12, 50, 12);
constexpr float kDuckFillStep = 0.05f;
constexpr unsigned kDuckFillSteps = 10;

// The drain after a reward: 21 steps of -5, 0.02 s apart, so a full meter is empty in 0.4 s.
constexpr float kDrainStep = 0.02f;
constexpr unsigned kDrainSteps = 21;
constexpr float kDrainPerStep = 5;

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return {size.width / 2, size.height / 2};
}

}  // namespace

HallDuck::HallDuck(GameHallLayer& hall) : hall_(hall) {}

HallDuck::~HallDuck() = default;

eng::LoadingBar* HallDuck::bar() const {
    return bar_.get();
}

void HallDuck::initBar() {
    GameState* state = GameState::getInstance();
    state->duckPercent = 0;
    eng::Node* holder = hall_.member("bar");
    if (!holder) {
        LOG_WARN("hall: no \"bar\" member; the duck meter is not shown");
        bar_.reset();
        return;
    }
    eng::LoadingBar* bar = eng::LoadingBar::create("progress2.png", kDuckBarCaps);
    bar->setContentSize(kDuckBarSize);
    const eng::Size& size = holder->getContentSize();
    bar->setPosition(eng::Vec2(size.width / 2, size.height / 2) + kDuckBarOffset);
    holder->addChild(bar, kDuckBarZ);
    bar_ = bar;
    showPercent();
    state->duckBarPos = holder->convertToWorldSpace(bar->getPosition());
}

void HallDuck::showPercent() {
    if (bar_) bar_->setPercent(GameState::getInstance()->duckPercent);
}

void HallDuck::changePercent(int amount) {
    // The meter gained the amount when it was granted (and was stored then); the bar climbs to it in
    // tenths, never past what the meter holds, and shows it exactly at the last step.
    const float step = static_cast<float>(amount / static_cast<int>(kDuckFillSteps));
    auto steps = std::make_shared<unsigned>(0);
    hall_.schedule(
        [this, step, steps](float) {
            if (!bar_) return;
            const float held = GameState::getInstance()->duckPercent;
            if (++*steps == kDuckFillSteps)
                showPercent();
            else
                bar_->setPercent(std::min(bar_->getPercent() + step, held));
        },
        kDuckFillStep, kDuckFillSteps - 1, 0, "percent1");
}

void HallDuck::duckFullCall() {
    eng::Node* jar = hall_.member("trash");
    eng::Node* place = hall_.member("bigDuck");
    eng::Node* board = hall_.member("boardBK");
    if (!jar || !place || !board) {
        LOG_WARN("hall: no \"trash\", \"bigDuck\" or \"boardBK\" member; the duck cannot come");
        return;
    }
    const eng::Vec2 from = hall_.convertToNodeSpace(worldOf(jar));
    const eng::Vec2 to = hall_.convertToNodeSpace(worldOf(place));
    const eng::Vec2 bend = hall_.convertToNodeSpace(worldOf(board)) + kFlightBend;
    eng::Sprite* duck = eng::Sprite::create("d_pig_play1.png");
    if (!duck) {
        LOG_WARN("hall: no duck picture; the duck cannot come");
        return;
    }
    duck->setName("DuckAlive");
    duck->setPosition(from);
    hall_.addChild(duck, kDuckZ);
    AudioCtrl::playEffect("music/xiaoyazichuxian1.mp3");
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    // It flaps its way over and quacks as it lands. Only one frame animation runs at a time: two at
    // once would fight over the duck's picture and hide the flight.
    duck->runAction(eng::Spawn::create(
        eng::Sequence::create(effects->duckFunc(), eng::DelayTime::create(kFlyToQuack), effects->duckFunc1()),
        eng::BezierTo::create(kFlightSeconds, {to, from, bend})));
    hall_.scheduleOnce(
        [this](float) {
            eng::Node* waiting = hall_.getChildByName("DuckAlive");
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

bool HallDuck::tapDuck() {
    GameState* state = GameState::getInstance();
    // The duck lesson holds input until this very tap; any other holder (a popup, a drag, the end of
    // the game) keeps the duck out of reach too.
    if (!hall_.getChildByName("DuckAlive") || !hall_.effectsIdle() ||
        InputHolds::getInstance()->anyBut(state->duckLessonHold))
        return false;
    state->duckLessonHold.release();
    clickDuckCallBack();
    return true;
}

void HallDuck::showDuckHelper() {
    GameState* state = GameState::getInstance();
    if (state->gameModel != GAME_MODEL::Normal || readSetting(SettingsKeys::newOneDuck)) return;
    if (!state->signLayerShowing && state->duckPercent >= kDuckFull) {
        state->duckGuideShowing = true;
        NewPlayerLead::create()->newOneLeadDuck(hall_.member("bigDuck"));
    }
    writeSetting(SettingsKeys::newOneDuck, true);
}

void HallDuck::clickDuckCallBack() {
    // One picker at a time, also while the one just asked for is on its way.
    if (hall_.getChildByName("itemsLayer") || hall_.isScheduled("duckPicker")) return;
    GameState* state = GameState::getInstance();
    hall_.removeChildByName("holesClipper");
    hall_.removeChildByName(NewPlayerLead::kHoleRimName);
    state->duckGuideShowing = false;
    hall_.unschedule("duckMove");
    hall_.removeChildByName("hand");
    hall_.removeChildByName("Tipparent");
    SpecialEfficiency::instance()->addSpriteBlurer(kPickerBlurZ);
    hall_.scheduleOnce(
        [this](float) {
            // The lesson's card and hand may have come up meanwhile.
            hall_.removeChildByName("hand");
            hall_.removeChildByName("Tipparent");
            eng::Node* picker = hall_.openScreen("DropItemsLayer", "itemsLayer", kPickerZ);
            if (!picker) {
                SpecialEfficiency::instance()->removeBlurer();
                return;
            }
            picker->setPosition(centreOf(&hall_));
            GameState::getInstance()->popupAnimation = eng::SceneAnimationManager::of(picker);
            playTimeline(picker, "in");
        },
        kPickerDelay, "duckPicker");
}

void HallDuck::removeDuck() {
    hall_.removeChildByName("DuckAlive");
    // The meter is empty at once (so a save meanwhile stores it empty); the bar only shows the drain,
    // never below what the meter holds, and shows the meter exactly at the last step.
    GameState::getInstance()->duckPercent = 0;
    auto steps = std::make_shared<unsigned>(0);
    hall_.schedule(
        [this, steps](float) {
            if (!bar_) return;
            if (++*steps == kDrainSteps)
                showPercent();
            else
                bar_->setPercent(
                    std::max(bar_->getPercent() - kDrainPerStep, GameState::getInstance()->duckPercent));
        },
        kDrainStep, kDrainSteps - 1, 0, "percent");
}

void HallDuck::takeDuckReward(int choice) {
    const int gift = DiceShape::kColumnBreaker + choice - 1;  // the picker's order
    // An armed item the gift replaces goes back to the bar; an ordinary piece just makes way.
    if (const DiceShape* held = hall_.getPiece())
        if (const ItemInfo* armed = ItemInfo::ofKind(held->getShapeType())) {
            armed->add(1);
            hall_.reFreshPropLayer(false);
        }
    removeDuck();
    hall_.removeChoiceAndSaveInfo(gift, PieceEntry::FallIn);
    hall_.save().storeTray();
    if (gift == DiceShape::kMagicBoxItem) hall_.showMagicHelpOnce();
}
