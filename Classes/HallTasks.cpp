/*
 * Runs task play from entry to the way back, and owns the calendar that tasks are opened from.
 * Starts, restarts and returns to normal play pass through changeGameModel, while goals and
 * progress live in GameState. Merged dice enter through taskCollectMove, count on landing, and
 * refreshTaskNum turns full counters into a win. The longer sequences are chains of named one-shot
 * timers on the hall, and taskHold_ keeps input held across them until a first piece is dealt, a
 * timer releases it or the calendar takes over.
 */
#include "Classes/HallTasks.h"

#include <algorithm>
#include <utility>

#include "Classes/DailyTaskLayer.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallCoins.h"
#include "Classes/HallDuck.h"
#include "Classes/HallEnd.h"
#include "Classes/HallSave.h"
#include "Classes/HallScore.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/ReplayShelf.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

using namespace gamehall;

namespace {
constexpr int kTaskScreenZ = 200;
// One below the task screens, so the blur covers the hall but not the banner, the win screen or
// the calendar.
constexpr int kTaskBlurZ = kTaskScreenZ - 1;
constexpr int kStartScoreMin = 200, kStartScoreMax = 400;
// With a single goal the left counter moves from 239 to 360, since the right one is hidden.
constexpr float kTwoGoalsX = 239, kOneGoalX = 360;
constexpr float kBannerAt = 0.9f, kBannerBlurAfter = 0.2f, kBannerLength = 2.2f;

// A counted die's way to its goal counter.
constexpr float kCollectStart = 0.1f, kCollectStagger = 0.2f;
constexpr float kCollectDropStart = 0.4f, kCollectDropStagger = 0.3f;
constexpr float kCollectShrinkStart = 0.4f, kCollectShrinkSeconds = 0.5f, kCollectShrinkScale = 0.5f;
constexpr double kCollectFlightMin = 0.4, kCollectFlightMax = 1.0;
const eng::Vec2 kCollectBend(0, -150);  // the curve's second control point, from the goal

constexpr float kWinCheck = 0.8f, kWinShown = 3.3f, kWinDissolveAfter = 2.5f, kWinCoinsAfter = 2.6f;
// Indexed by the task's place in its day, so the third task pays 500.
constexpr int kTaskCoins[OneTaskData::kTasks] = {200, 300, 500};
constexpr float kRefreshLayAfter = 1.5f;
constexpr float kLeaveBoardAfter = 0.1f, kLeaveUnlockAfter = 1;
constexpr float kCloseNormalAfter = 0.7f, kCloseCalendarAfter = 1.8f;

constexpr float kCalendarAutoOpen = 0.6f;
constexpr float kCalendarRise = 50, kCalendarAway = 2000;
constexpr float kCalendarInSeconds = 0.4f, kCalendarSettle = 0.1f, kCalendarDimSeconds = 0.5f;
constexpr int kCalendarDim = 150;
// The calendar button's wiggle after its rest.
constexpr int kWiggleRestMin = 3, kWiggleRestMax = 5;

// Null in gives null out, so a member absent from the scene skips its update instead of crashing.
eng::Label* asLabel(eng::Node* node) {
    return dynamic_cast<eng::Label*>(node);
}

void show(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void setPicture(eng::Node* node, const std::string& picture) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) sprite->setTexture(picture);
}

// For task number 7 and "restart" this gives "task7_restart".
std::string taskEvent(const char* what) {
    return "task" + std::to_string(GameState::getInstance()->taskNumber) + "_" + what;
}
}  // namespace

HallTasks::HallTasks(GameHallLayer& hall) : hall_(hall) {}

HallTasks::~HallTasks() = default;

DailyTaskLayer* HallTasks::calendar() const {
    return calendar_.get();
}

// The mode is stored first, because code called from here on, such as taskGoalFor, reads it from
// GameState. The task branch lays no dice: the caller must have the task's board and goals in
// place, as taskRefresh does before calling.
void HallTasks::changeGameModel(GAME_MODEL model) {
    GameState* state = GameState::getInstance();
    state->gameModel = model;
    const bool task = model == GAME_MODEL::Task;
    show(hall_.member("nodeTopNodeTask"), task);
    show(hall_.member("nodeTopNode"), !task);
    hall_.setItemBarShown(!task);  // task play plays without items
    if (!task) {
        UserReplayTool::getInstance()->clearGameReplayData();
        // The saved game has to be back in GameState before the counters and the jar are drawn
        // from it, and before a piece is dealt for its board.
        hall_.save().load();
        hall_.score().showRestoredCounters();
        hall_.score().manFunc();
        hall_.createRandomChoice(0);
        // taskHold_ is left as it is: leaveTask releases it by timer, and taskClose through
        // addTaskLayer when the calendar opens.
        return;
    }

    // Held until the banner has gone, 0.9 + 2.2 = 3.1 s from here, so no button or drag acts on a
    // task without its first piece.
    taskHold_ = InputHolds::getInstance()->take("task start");
    const int drawn = eng::Random::uniformInt(kStartScoreMin, kStartScoreMax);
    // exchange clears the forced score as it reads it, so it serves a single start. With 250
    // stored the task starts at 250 and the next start draws again; with 0 the drawn score is used
    // at once.
    const int recorded = std::exchange(state->forcedTaskStartScore, 0);
    state->taskStartScore = recorded > 0 ? recorded : drawn;
    state->score = state->taskStartScore;
    UserReplayTool::getInstance()->noteTaskStart();
    // The duck belongs to normal play: its node goes and its meter is emptied, then redrawn at 0.
    hall_.removeChildByName("DuckAlive");
    state->duckPercent = 0;
    hall_.duck().showPercent();
    const std::string counter = printed("0/%d", state->taskGoalCount);
    if (eng::Label* left = asLabel(hall_.member("leftNum"))) left->setString(counter);
    if (eng::Label* right = asLabel(hall_.member("rightNum"))) right->setString(counter);
    setPicture(hall_.member("leftIcon"), printed("task_ren%d.png", state->taskGoalValue1));
    // A second goal value of 0 means the task has one goal, and taskWon reads it the same way.
    const bool twoGoals = state->taskGoalValue2 != 0;
    show(hall_.member("rightParent"), twoGoals);
    if (eng::Node* left = hall_.member("leftParent")) left->setPositionX(twoGoals ? kTwoGoalsX : kOneGoalX);
    if (twoGoals) setPicture(hall_.member("rightIcon"), printed("task_ren%d.png", state->taskGoalValue2));

    // The inner timers start when the banner opens, so they count from 0.9 s: the blur and the jar
    // figure come at 1.1 s, and at 3.1 s the blur goes and play begins.
    hall_.scheduleOnce(
        [this](float) {
            hall_.openScreen("TaskTip", "TaskTip", kTaskScreenZ);
            hall_.scheduleOnce(
                [this](float) {
                    hall_.score().manFunc();
                    SpecialEfficiency::instance()->addSpriteBlurer(kTaskBlurZ);
                },
                kBannerBlurAfter, "tasktip1");
            hall_.scheduleOnce(
                [this](float) {
                    SpecialEfficiency::instance()->removeBlurer();
                    // The piece is dealt before the hold is released, so input comes back to a
                    // tray that is already filled.
                    hall_.createRandomChoice(0);
                    taskHold_.release();
                },
                kBannerLength, "tasktip2");
        },
        kBannerAt, "tasktip");
}

// A goal value is stored one below the die it counts: goal value 4 takes dice of value 5. The
// early return for values up to 1 also keeps a die of 1 from matching an absent second goal,
// stored as 0. A full counter takes no more dice, so they go on to the jar; if both goals want the
// same value, the first fills before the second.
int HallTasks::taskGoalFor(int value) const {
    const GameState* state = GameState::getInstance();
    if (state->gameModel != GAME_MODEL::Task || value <= 1) return 0;
    if (state->taskCollected1 < state->taskGoalCount && value == state->taskGoalValue1 + 1) return 1;
    if (state->taskCollected2 < state->taskGoalCount && value == state->taskGoalValue2 + 1) return 2;
    return 0;
}

// On false the die is untouched and the caller still has to send it to the jar. On true three
// action sequences run on it side by side, for flight, drop and shrinking, and the flight's end
// removes it. The index staggers the group: die 0 sets off after 0.1 s, die 3 after 0.1 + 0.2 * 3
// = 0.7 s.
bool HallTasks::taskCollectMove(eng::Sprite* die, int value, int index) {
    const int goal = taskGoalFor(value);
    if (goal == 0) return false;
    eng::Node* target = hall_.member(goal == 1 ? "trashleft" : "trashright");
    const eng::Vec2 from = die->getPosition();
    // The counter sits elsewhere in the scene, so its world position is converted to the hall's
    // space, in which the die moves. Without a counter node the die ends where it started and
    // still counts.
    const eng::Vec2 to = target ? hall_.convertToNodeSpace(worldOf(target)) : from;
    const auto i = static_cast<float>(index);
    const auto flight = static_cast<float>(eng::Random::uniformReal(kCollectFlightMin, kCollectFlightMax));
    die->runAction(eng::Sequence::create(
        eng::DelayTime::create(kCollectStart + kCollectStagger * i),
        eng::EaseExponentialOut::create(eng::BezierTo::create(flight, {to, from, to + kCollectBend})),
        // Counted as it arrives; removing it first would stop this sequence.
        eng::CallFunc::create([this, goal] {
            GameState* state = GameState::getInstance();
            int& collected = goal == 1 ? state->taskCollected1 : state->taskCollected2;
            // The goal is chosen at take-off but counted on landing, so more dice can be in the
            // air than the goal needs. At 4 of 5 with three dice flying, the first makes 5 and the
            // others leave it there; taskWon compares for equality, so passing 5 would lose the
            // win.
            if (collected < state->taskGoalCount) ++collected;
            refreshTaskNum();
        }),
        eng::RemoveSelf::create()));
    die->runAction(eng::Sequence::create(eng::DelayTime::create(kCollectDropStart + kCollectDropStagger * i),
                                         SpecialEfficiency::instance()->dropFunc(value)));
    die->runAction(eng::Sequence::create(eng::DelayTime::create(kCollectShrinkStart + kCollectStagger * i),
                                         eng::ScaleTo::create(kCollectShrinkSeconds, kCollectShrinkScale)));
    return true;
}

void HallTasks::refreshTaskNum() {
    GameState* state = GameState::getInstance();
    if (eng::Label* left = asLabel(hall_.member("leftNum")))
        left->setString(printed("%d", state->taskCollected1) + printed("/%d", state->taskGoalCount));
    if (eng::Label* right = asLabel(hall_.member("rightNum")))
        right->setString(printed("%d", state->taskCollected2) + printed("/%d", state->taskGoalCount));
    // A task ends once: one already lost (its board full while this move's merges ran) is not won too.
    if (!taskWon() || GameState::getInstance()->gameEndHold.held()) return;
    // Input is held from the moment the counters are full, so no piece can be laid during the wait
    // before the win screen.
    taskHold_ = InputHolds::getInstance()->take("task won");
    hall_.scheduleOnce([this](float) { showTaskWin(); }, kWinCheck, "waitmerged");
}

// The count must be above 0, or a state without a task, at 0 of 0, would pass as won. With two
// goals of 5, the counts 5 and 3 are not a win; with one goal the second count is ignored.
bool HallTasks::taskWon() const {
    const GameState* state = GameState::getInstance();
    return state->taskGoalCount > 0 && state->taskCollected1 == state->taskGoalCount &&
           (state->taskGoalValue2 == 0 || state->taskCollected2 == state->taskGoalCount);
}

// An index outside the table is clamped to its ends: -1 pays 200 and 7 pays 500.
int HallTasks::taskReward(int taskIndex) {
    return kTaskCoins[std::clamp(taskIndex, 0, OneTaskData::kTasks - 1)];
}

void HallTasks::showTaskWin() {
    // Flights landing together check the win more than once; the screen comes once.
    if (hall_.getChildByName("TaskWin")) return;
    GameState* state = GameState::getInstance();
    // The game is handed to the replay shelf here, while its score and board still stand; the
    // board is cleared about six seconds later.
    ReplayShelf::keepRunningGame(state->score);
    if (calendar_) calendar_->changeTaskState();
    eng::Node* win = LoadlytInstance::getInstance()->load("TaskWin", nullptr);
    UserBehaviorReport::getInstance()->FirebaseLogS(taskEvent("success"));
    // The screen is optional: if its scene fails to load, the reward and the timers below still
    // run, so the player gets back to the normal game.
    if (win) {
        win->setName("TaskWin");
        SpecialEfficiency::instance()->addSpriteBlurer(kTaskBlurZ);
        hall_.addChild(win, kTaskScreenZ);
        state->popupAnimation = eng::SceneAnimationManager::of(win);
        playTimeline(win, "in");
    } else {
        LOG_WARN("hall: the scene file TaskWin could not be read; the task is won without its screen");
    }
    // The reward is stored with the task's pass mark; its coins fly later, when the dice are gone.
    const int coins = taskReward(state->taskIndex);
    hall_.coins().creditToShowLater(coins);
    // The coin amount is copied into the lambdas, because the task data in GameState may have
    // changed by the time the coins fly.
    hall_.scheduleOnce(
        [this, coins](float) {
            hall_.removeChildByName("TaskWin");
            SpecialEfficiency::instance()->removeBlurer();
            hall_.end().alldiceRemove();
            // The order of these two timers matters. From the moment the dice go, taskClose runs
            // at 2.5 s and clearBoard at 2.6 s, and taskClose loads the normal game at 2.5 + 0.7 =
            // 3.2 s. Clearing later than that would wipe the restored board.
            hall_.scheduleOnce(
                [this](float) {
                    SpecialEfficiency::instance()->nodegridAnimation();
                    taskClose();
                },
                kWinDissolveAfter, "action");
            hall_.scheduleOnce(
                [this, coins](float) {
                    GameState::getInstance()->clearBoard();
                    hall_.coins().flyCredited(
                        eng::Vec2(hall_.getContentSize().width / 2, hall_.getContentSize().height / 2),
                        coins);
                },
                kWinCoinsAfter, "addcoin");
        },
        kWinShown, "down");
}

// Plays the same task again from a fresh board. The old dice get 1.5 s to leave, then the board
// list and its stations are emptied before the task's dice are laid, and changeGameModel draws a
// new start score.
void HallTasks::taskRefresh() {
    GameState* state = GameState::getInstance();
    hall_.removeChildByName("choiceNodeExit");
    hall_.end().alldiceRemove();
    // Taken before the end-of-game hold is released, so input stays held without a gap from a lost
    // game to its restart.
    taskHold_ = InputHolds::getInstance()->take("task restart");
    state->gameEndHold.release();  // a lost task ends here, when it is played again
    hall_.scheduleOnce(
        [this](float) {
            GameState* state = GameState::getInstance();
            state->boardDice.clear();
            state->boardDice.freeStations();
            DailyTaskLayer::reFreshTaskBoard();
            refreshTaskNum();
            changeGameModel(GAME_MODEL::Task);
        },
        kRefreshLayAfter, "reFreshTaskBoard");
}

void HallTasks::leaveTask() {
    // Drops a win check that is still waiting, which would otherwise show the win screen over the
    // normal game.
    hall_.unschedule("waitmerged");
    taskHold_ = InputHolds::getInstance()->take("task left");
    SpecialEfficiency::instance()->nodegridAnimation();
    // The swap happens 0.1 s into the dissolve: the task's board and data are cleared first, since
    // changeGameModel then loads the saved game into the same GameState. Input comes back at 1 s,
    // counted from the same start.
    hall_.scheduleOnce(
        [this](float) {
            GameState* state = GameState::getInstance();
            state->clearBoard();
            state->resetTaskData();
            changeGameModel(GAME_MODEL::Normal);
        },
        kLeaveBoardAfter, "down");
    hall_.scheduleOnce([this](float) { taskHold_.release(); }, kLeaveUnlockAfter, "down1");
}

// Shared way out of a finished task. The normal game is back after 0.7 s and the calendar slides
// in 1.8 s later, 2.5 s in all; the hold taken here lasts until addTaskLayer releases it.
void HallTasks::taskClose() {
    GameState* state = GameState::getInstance();
    taskHold_ = InputHolds::getInstance()->take("task closed");
    state->gameEndHold.release();  // a lost task ends here, when it is left
    hall_.scheduleOnce(
        [this](float) {
            changeGameModel(GAME_MODEL::Normal);
            showCalendarButton();
            hall_.scheduleOnce([this](float) { addTaskLayer(); }, kCloseCalendarAfter, "down2");
        },
        kCloseNormalAfter, "down1");
}

// ---------------------------------------------------------------- the calendar

void HallTasks::initCalendar() {
    eng::Node* button = hall_.member("calendarDown");
    if (button && button->getParent()) button->getParent()->setVisible(true);
    eng::Node* loaded = LoadlytInstance::getInstance()->load("DailyTaskLayer", nullptr);
    auto* calendar = dynamic_cast<DailyTaskLayer*>(loaded);
    // calendar_ stays null on this path, and the methods that use it check for that; the button
    // gets no wiggle and the automatic opening is not scheduled.
    if (!calendar) {
        LOG_WARN("hall: the scene file DailyTaskLayer could not be read as the calendar; there are no tasks");
        return;
    }
    calendar_ = calendar;
    calendar->setName("taskLayer");
    showCalendarButton();
    // Parked 2000 units up, from where addTaskLayer slides it down to the centre.
    if (eng::Node* panel = calendar->panel())
        panel->setPosition(panel->getPosition() + eng::Vec2(0, kCalendarAway));
    if (eng::Node* dim = calendar->backdrop()) dim->setOpacity(0);
    calendar->setVisible(false);  // shut: nothing of it is on screen, and its buttons take no touch
    hall_.addChild(calendar, kTaskScreenZ);

    if (button) {
        // Drawn once, so the button keeps the same rest, 4 s for instance, between its wiggles.
        // The moves add up to nothing (5 + 10 - 6 - 9 = 0, and the turns -6 + 12 - 6 = 0), so
        // repeating them does not make the button drift.
        const auto rest = static_cast<float>(eng::Random::uniformInt(kWiggleRestMin, kWiggleRestMax));
        button->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(rest), eng::MoveBy::create(0.05f, {0, 5}),
            eng::Spawn::create(eng::MoveBy::create(0.095f, {0, 10}), eng::RotateBy::create(0.095f, -6)),
            eng::Spawn::create(eng::MoveBy::create(0.095f, {0, -6}), eng::RotateBy::create(0.095f, 12)),
            eng::Spawn::create(eng::MoveBy::create(0.14f, {0, -9}), eng::RotateBy::create(0.095f, -6)))));
    }
    hall_.scheduleOnce([this](float) { autoOpenCalendar(); }, kCalendarAutoOpen, "task");
}

void HallTasks::autoOpenCalendar() {
    if (readSetting(SettingsKeys::isPopTaskLayer) || !GameState::getInstance()->taskAutoOpenReady ||
        !calendar_)
        return;
    // Stored before opening, so the next launch does not open it again. calendarBtn sets the same
    // flag: a player who found the button first gets no automatic opening.
    writeSetting(SettingsKeys::isPopTaskLayer, true);
    addTaskLayer();
    calendar_->setBtn1Hand();
}

void HallTasks::showCalendarButton() {
    if (!calendar_) return;
    if (eng::Label* day = asLabel(hall_.member("calendarData")))
        day->setString(printed("%d", calendar_->getNowDay()));
    if (eng::Label* open = asLabel(hall_.member("remainNum")))
        open->setString(printed("%d", calendar_->getNoPassTaskNum()));
}

// setOpen comes before the release so that the calendar's hold overlaps this one and no touch
// slips through between them.
void HallTasks::addTaskLayer() {
    if (!calendar_) return;
    calendar_->setOpen();
    taskHold_.release();  // the calendar holds input now
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    // A blur may still be up from an earlier screen; it is taken down first so that two do not
    // stack.
    effects->removeBlurer();
    effects->addSpriteBlurer(kTaskBlurZ);
    eng::Node* panel = calendar_->panel();
    eng::Node* dim = calendar_->backdrop();
    const eng::Vec2 centre(hall_.getContentSize().width / 2, hall_.getContentSize().height / 2);
    if (panel) {
        // Stops a slide still running, which would pull the panel to another place. The new one
        // overshoots to 50 below the centre in 0.4 s, then rises back in 0.1 s.
        panel->stopAllActions();
        panel->runAction(eng::Sequence::create(
            eng::MoveTo::create(kCalendarInSeconds, centre - eng::Vec2(0, kCalendarRise)),
            eng::MoveBy::create(kCalendarSettle, {0, kCalendarRise})));
    }
    if (dim) {
        dim->stopAllActions();
        dim->runAction(eng::FadeTo::create(kCalendarDimSeconds, kCalendarDim));
    }
    calendar_->reFreshPropUI();
}

void HallTasks::calendarBtn(eng::Ref*, eng::Control::EventType event) {
    if (GameState::inputLocked()) return;
    SpecialEfficiency::instance()->BtnEffect(event, hall_.member("calendarUp"), hall_.member("calendarDown"),
                                             [this] {
                                                 if (GameState::inputLocked() || !calendar_) return;
                                                 addTaskLayer();
                                                 UserBehaviorReport::getInstance()->FirebaseLogS("task_open");
                                                 // Read before the flag is written below: the
                                                 // pointing hand shows on the first opening, not on
                                                 // later ones.
                                                 if (!readSetting(SettingsKeys::isPopTaskLayer))
                                                     calendar_->setBtn1Hand();
                                                 writeSetting(SettingsKeys::isPopTaskLayer, true);
                                             });
}

void HallTasks::taskCloseBtn(eng::Ref*, eng::Control::EventType event) {
    if (GameState::inputLocked()) return;
    SpecialEfficiency::instance()->BtnEffect(event, hall_.member("taskcloseUp"),
                                             hall_.member("taskcloseDown"), [this] {
                                                 // Checked again, since a popup or a win may have
                                                 // taken input between the press and this action.
                                                 if (!GameState::inputLocked()) leaveTask();
                                             });
}

void HallTasks::taskRefreshBtn(eng::Ref*, eng::Control::EventType event) {
    if (GameState::inputLocked()) return;
    SpecialEfficiency::instance()->BtnEffect(
        event, hall_.member("taskrefreshUp"), hall_.member("taskrefreshDown"), [this] {
            if (GameState::inputLocked()) return;
            UserBehaviorReport::getInstance()->FirebaseLogS(taskEvent("restart"));
            taskRefresh();
        });
}
