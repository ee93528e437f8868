// Task play in the hall built from its scene file: the calendar screen (grid, paging, panel), starting
// a task, goal counting, the win with its coins, the loss, restarting and leaving, what is saved
// meanwhile, and the calendar's one opening by itself.
#include <ctime>
#include <string>
#include <vector>

#include "Classes/DailyTaskLayer.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/TaskCalendar.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "hall_fixture.h"
#include "recording_host.h"
#include "support/Dates.h"

namespace {

// Finds a control by the handler it is bound to. The node itself is tried before its children,
// depth first, and the first match wins. The result is null when no control in the tree is bound
// to the selector; the node passed in must not be null.
eng::Control* controlFor(eng::Node* node, const std::string& selector) {
    if (auto* control = dynamic_cast<eng::Control*>(node); control && control->isBoundTo(selector))
        return control;
    for (eng::Node* child : node->getChildren())
        if (eng::Control* found = controlFor(child, selector)) return found;
    return nullptr;
}

// Converts the middle of the node's own content area, so the point is right wherever the parents
// have moved it.
eng::Vec2 middleOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// A missing node or one that is no label gives a marker text, so a comparison fails with a
// readable message instead of a crash on null.
std::string text(eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    return label ? label->getString() : "<no label>";
}

class TaskTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        HostBridge::getInstance()->setHost(&host);
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        // With this flag off the calendar stays shut when the hall loads. The test of the
        // automatic opening sets it again before it opens the hall.
        state()->taskAutoOpenReady = false;
        state()->rescueUsed = false;
        state()->resetTaskData();
        state()->taskNumber = state()->taskIndex = state()->taskStartScore = 0;
    }
    void TearDown() override {
        state()->taskAutoOpenReady = false;
        state()->resetTaskData();
        state()->popupAnimation.reset();
        // The bridge holds a pointer to the host, which is a member of this fixture, so it has to
        // let go before the fixture is destroyed.
        HostBridge::getInstance()->setHost(nullptr);
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        HallTest::TearDown();
    }

    // The hall from its scene file on the given date, with its calendar.
    void openHall(int year = 2026, int month = 12, int day = 24) {
        clock().set(noon(year, month, day));
        const auto [week, text] = takenWeek(noon(year, month, day));
        // The setting is written before the hall is loaded, so that it is already in place when
        // the hall starts up on this date.
        writeSetting(TextSetting{week.c_str(), ""}, text);
        hall = dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
        ASSERT_NE(hall, nullptr);
        scene()->addChild(hall);
        calendar = hall->tasks().calendar();
        ASSERT_NE(calendar, nullptr);
        // Gives the hall a second of game time, so that tests start from a settled screen.
        advance(1);
    }
    void openCalendar() {
        hall->tasks().addTaskLayer();
        advance(0.6);
    }
    // Goes through a tap at the control's middle, not a direct call of its handler. Whatever lies
    // on top can therefore take the touch, and the test of the locked task depends on that.
    void press(eng::Node* root, const std::string& selector) {
        eng::Control* control = controlFor(root, selector);
        ASSERT_NE(control, nullptr) << selector;
        tap(middleOf(control));
    }
    // Starts task k of the selected day and waits until its first piece is in the tray.
    void startTask(int k) {
        // k counts from 1, as in the button names, while taskIndex in the state counts from 0.
        openCalendar();
        press(calendar, "btn" + std::to_string(k) + "btn");
        // The three waits follow the stages of a start: 0.9 seconds until the task board is laid,
        // 0.9 until the tip appears, and 2.3 until the tip is gone and the first piece is dealt.
        advance(0.9 + 0.9 + 2.3);
    }
    // The days are stored from index 0 and getNowDay counts from 1. The result refers into the
    // calendar's own data, so marks set later show through it, and it must not be kept once the
    // hall has been replaced.
    const OneTaskData& todaysTasks() const {
        return calendar->calendar.months[0][calendar->getNowDay() - 1].tasks;
    }
    // Makes the running task one of a known goal, on its own board.
    void setGoal(int count, int value1, int value2 = 0) {
        // The goal is in place before the switch to task play, so the counters are laid out for it
        // at once. A second value of 0 stands for a task with one goal.
        state()->taskGoalCount = count;
        state()->taskGoalValue1 = value1;
        state()->taskGoalValue2 = value2;
        hall->tasks().changeGameModel(GAME_MODEL::Task);
    }
    // Three dice of `value` merged by a dropped single die.
    void mergeThree(int value, int tag) {
        // The two placed dice lie to the right of and ten tags above the target, so tag 22 uses
        // 22, 23 and 32. All three places must be free, and the tag must leave room for both
        // neighbours, so its column has to be below 4.
        hall->save().placeRestoredDice(tag + 1, value);
        hall->save().placeRestoredDice(tag + 10, value);
        // Fixes the value of the next piece, so that the single die completes the group.
        state()->forcedTopValue = value;
        DiceShape* single = deal(hall, DiceShape::kSingle);
        ASSERT_TRUE(hall->canLayOn(single, centreOf(station(hall, tag)), {0, 0}));
    }
    // A die's tag is its value, while a station's tag is its place on the board. The list
    // therefore gives values in the order in which the board holds its dice.
    std::vector<int> boardValues() const {
        std::vector<int> values;
        for (const auto& die : state()->boardDice) values.push_back(die->getTag());
        return values;
    }
    // The first element of a recorded event is its name. Counting, not just finding, lets tests
    // show that an event was sent exactly once.
    size_t sentCount(const std::string& name) const {
        size_t n = 0;
        for (const auto& e : host.events) n += e.at(0) == name;
        return n;
    }
    // Defined further down, beside the two tests that call it with opposite orders.
    void endByOneMove(bool wonFirst);
    // Looks only at the hall's direct children and counts them, so a popup that opened twice shows
    // up as 2.
    size_t named(const char* name) const {
        size_t n = 0;
        for (const eng::Node* child : hall->getChildren()) n += child->getName() == name;
        return n;
    }

    RecordingHost host;
    // The scene holds the hall, and these two pointers do not own anything. After the scene is
    // emptied they are stale until openHall sets them again.
    GameHallLayer* hall = nullptr;
    DailyTaskLayer* calendar = nullptr;
};

TEST_F(TaskTest, GridStartsOnTheFirstsWeekdayWithTodaySelectedAndLaterDaysLocked) {
    openHall(2026, 4, 10);
    eng::Node* days = calendar->member("dayParent");
    ASSERT_EQ(days->getChildren().size(), 30u);
    const float height = days->getContentSize().height;
    const int first = TaskCalendar::getMonthFirst(2026, 4);  // a Wednesday
    // Columns are 62 wide and rows 58 high, with rows counted down from the top. Wednesday is 4,
    // so day 1 is at x = 4 * 62 - 22 = 226 and y = height - 48. Day 5 is the first Sunday and
    // opens the second row at x = 40.
    EXPECT_EQ(calendar->dayButton(1)->getPosition(), eng::Vec2(first * 62.0f - 22, height - 58 + 10));
    EXPECT_EQ(calendar->dayButton(5)->getPosition(), eng::Vec2(62 - 22, height - 2 * 58 + 10));  // Sunday
    for (int day : {1, 9, 10}) EXPECT_TRUE(calendar->dayButton(day)->isEnabled()) << day;
    for (int day : {11, 30}) EXPECT_FALSE(calendar->dayButton(day)->isEnabled()) << day;
    EXPECT_TRUE(calendar->dayButton(10)->getChildByName("selectQuan")->isVisible());
    EXPECT_FALSE(calendar->dayButton(9)->getChildByName("selectQuan")->isVisible());
    EXPECT_EQ(text(calendar->member("monthLb")), "APRIL");
    EXPECT_EQ(text(hall->member("calendarData")), "10");
    EXPECT_EQ(text(hall->member("remainNum")), "3");
    // Shut, the calendar waits hidden above the screen and is no popup.
    EXPECT_GT(calendar->panel()->getPosition().y, 1388);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_FALSE(calendar->opened());
}

TEST_F(TaskTest, MonthsPageBackToJanuaryAndForwardToToday) {
    openHall(2026, 4, 10);
    openCalendar();
    // Three presses reach January, and the fourth changes nothing, since no month of the year
    // before is loaded.
    const std::vector<std::string> back = {"MARCH", "FEBRUARY", "JANUARY", "JANUARY"};
    for (const std::string& month : back) {
        press(calendar, "leftbtn");
        advance(0.2);
        EXPECT_EQ(text(calendar->member("monthLb")), month);
    }
    // The offset starts at 1 for the current month, so January seen from April is 4, not 3.
    EXPECT_EQ(calendar->monthOffset, 4);
    EXPECT_EQ(calendar->selectedDay, 1);
    EXPECT_EQ(calendar->member("dayParent")->getChildren().size(), 31u);
    // Earlier months have no locked days, and open on their first day.
    EXPECT_TRUE(calendar->dayButton(31)->isEnabled());
    EXPECT_TRUE(calendar->dayButton(1)->getChildByName("selectQuan")->isVisible());
    // Three presses would do. The fourth shows that paging stops at the current month, where today
    // is selected again.
    for (int i = 0; i < 4; ++i) {
        press(calendar, "rightbtn");
        advance(0.2);
    }
    EXPECT_EQ(text(calendar->member("monthLb")), "APRIL");
    EXPECT_EQ(calendar->selectedDay, 10);

    // The second half needs a hall built for another date, so the old one is taken down and the
    // state reset first. In January just one month is loaded, and the offset has to stay at 1.
    scene()->removeAllChildren();
    resetState();
    openHall(2026, 1, 20);
    openCalendar();
    press(calendar, "leftbtn");
    advance(0.2);
    EXPECT_EQ(calendar->monthOffset, 1);
    EXPECT_EQ(calendar->calendar.months.size(), 1u);
}

TEST_F(TaskTest, PanelShowsTheSelectedDayAndItsTrophy) {
    openHall(2026, 4, 10);
    openCalendar();
    tap(middleOf(calendar->dayButton(3)));
    advance(0.1);
    EXPECT_EQ(calendar->selectedDay, 3);
    EXPECT_FALSE(calendar->dayButton(10)->getChildByName("selectQuan")->isVisible());
    const OneTaskData& day3 = calendar->calendar.months[0][2].tasks;
    EXPECT_EQ(text(calendar->member("TaskLb2")), std::to_string(day3.propNum[1]));
    // Day 12 lies after today, the 10th, so the tap must leave day 3 selected.
    tap(middleOf(calendar->dayButton(12)));  // locked
    advance(0.1);
    EXPECT_EQ(calendar->selectedDay, 3);

    // The sprite does not give the name of its frame, so the name is found by comparing where its
    // texture rectangle starts with the start of each trophy frame in the sheet.
    auto trophyFrame = [this](int day) {
        auto* trophy = dynamic_cast<eng::Sprite*>(calendar->dayButton(day)->getChildByName("trophy"));
        if (!trophy->isVisible()) return std::string("hidden");
        for (int i = 1; i <= 3; ++i) {
            const std::string name = "task_pai" + std::to_string(i) + ".png";
            const eng::Rect frame =
                eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name)->getRect();
            if (frame.origin == trophy->getTextureRect().origin) return name;
        }
        return std::string("other");
    };
    EXPECT_EQ(trophyFrame(3), "hidden");
    state()->taskIndex = 0;
    // Marks the task at taskIndex as won on the selected day, which is day 3 here and not today.
    // The first win unlocks task 2 and leaves task 3 locked.
    calendar->changeTaskState();
    EXPECT_EQ(trophyFrame(3), "task_pai3.png");
    EXPECT_FALSE(calendar->member("btn1")->isVisible());
    EXPECT_FALSE(calendar->member("gray2")->isVisible());
    EXPECT_TRUE(calendar->member("gray3")->isVisible());
    for (int index : {1, 2}) {
        state()->taskIndex = index;
        calendar->changeTaskState();
    }
    // The frame numbers run against the wins: one win shows task_pai3.png, all three show
    // task_pai1.png.
    EXPECT_EQ(trophyFrame(3), "task_pai1.png");
    // The marks are stored with the month.
    const auto stored = TaskCalendar::reTurnData(readSetting(TextSetting{"Task20264", ""}));
    ASSERT_EQ(stored.size(), 30u);
    // Days are stored from index 0, so entry 2 is day 3.
    EXPECT_EQ(stored[2].tasks.isPass, (std::array<bool, 3>{true, true, true}));
}

TEST_F(TaskTest, ALockedTaskCannotBeStarted) {
    openHall();
    openCalendar();
    press(calendar, "btn2btn");  // under its lock while task 1 is not won
    // A start that had gone through would have switched to task play after 0.9 seconds, so this
    // wait is long enough to notice one.
    advance(1.5);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Normal);
    EXPECT_TRUE(calendar->opened());
}

TEST_F(TaskTest, StartingATaskSavesTheNormalGameAndLaysTheTaskBoard) {
    openHall();
    fill(hall, {0, 1}, 2);
    state()->score = 140;
    const OneTaskData& today = todaysTasks();
    // The board's values are copied before the start, to be compared with what is laid on the hall
    // afterwards.
    std::vector<int> taskValues;
    for (const TaskDiceData& d : today.diceData[0]) taskValues.push_back(d.diceType);

    openCalendar();
    press(calendar, "btn1btn");
    advance(0.1);
    EXPECT_EQ(sentCount("task1_start"), 1u);
    // The normal game has to be saved before the task board replaces it. After a tenth of a second
    // the record already holds the score of 140 and both dice, and input is locked for the change
    // of boards.
    const SaveRecord saved = SaveRecord::read(readSetting(SettingsKeys::DiceInfo));
    EXPECT_EQ(saved.score, 140);
    EXPECT_EQ(saved.dice.size(), 2u);
    EXPECT_EQ(piece(hall), nullptr);
    EXPECT_TRUE(GameState::inputLocked());

    advance(0.8);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Task);
    EXPECT_EQ(boardValues(), taskValues);
    EXPECT_EQ(state()->taskNumber, 1);
    EXPECT_EQ(state()->taskIndex, 0);
    EXPECT_EQ(state()->taskGoalCount, today.propNum[0]);
    // The first task has a type from 1 to 5, which is also its goal value, so the second value is
    // 0 and the right counter stays hidden.
    EXPECT_EQ(state()->taskGoalValue1, today.taskType[0]);
    EXPECT_EQ(state()->taskGoalValue2, 0);
    EXPECT_GE(state()->score, 200);
    EXPECT_LE(state()->score, 400);
    // The start score is drawn between 200 and 400 and also kept on its own, so that the score
    // reached can be told from the score given.
    EXPECT_EQ(state()->score, state()->taskStartScore);
    EXPECT_TRUE(hall->member("nodeTopNodeTask")->isVisible());
    EXPECT_FALSE(hall->member("nodeTopNode")->isVisible());
    EXPECT_FALSE(hall->member("itemBar")->isVisible());
    EXPECT_FALSE(hall->member("rightParent")->isVisible());
    EXPECT_EQ(hall->member("leftParent")->getPositionX(), 360);
    EXPECT_EQ(text(hall->member("leftNum")), "0/" + std::to_string(today.propNum[0]));

    // The tip stands alone: the first piece is dealt and input is released only after it has gone.
    advance(0.95);
    EXPECT_EQ(named("TaskTip"), 1u);
    EXPECT_EQ(piece(hall), nullptr);
    advance(2.3);
    EXPECT_EQ(named("TaskTip"), 0u);
    ASSERT_NE(piece(hall), nullptr);
    EXPECT_FALSE(GameState::inputLocked());
}

TEST_F(TaskTest, GoalCountsMergedDiceOfTheNextValueOnly) {
    openHall();
    state()->clearBoard();
    // Goal n is fed by merged dice of value n + 1, as they turn into an n + 2 and not into n. Goal
    // 3 therefore counts 4s and goal 1 counts 2s, both up to 5 here.
    setGoal(5, 3, 1);
    EXPECT_EQ(hall->member("leftParent")->getPositionX(), 239);
    EXPECT_TRUE(hall->member("rightParent")->isVisible());
    advance(3.2);
    mergeThree(3, 22);  // 3s make a 4: nothing for goal 3
    advance(2.5);
    EXPECT_EQ(state()->taskCollected1, 0);
    EXPECT_EQ(state()->taskCollected2, 0);
    // Places 0, 1 and 10 touch none of 22, 23 and 32, so the result of the first merge cannot join
    // this group and the count is exactly 3.
    mergeThree(4, 0);  // 4s count for goal 3
    advance(0.5);
    EXPECT_EQ(state()->taskCollected1, 0) << "counted when they arrive";
    advance(2);
    EXPECT_EQ(state()->taskCollected1, 3);
    EXPECT_EQ(text(hall->member("leftNum")), "3/5");
    mergeThree(2, 30);  // 2s count for goal 1
    advance(2.5);
    EXPECT_EQ(state()->taskCollected2, 3);
    EXPECT_EQ(text(hall->member("rightNum")), "3/5");
}

TEST_F(TaskTest, CountersStopAtTheGoalAndTheWinComesOnceAndPays) {
    openHall();
    state()->clearBoard();
    // Playing the third task decides which mark is set and which number the events carry:
    // isPass[2] and task3_success.
    state()->taskIndex = 2;
    state()->taskNumber = 3;
    setGoal(2, 4);
    advance(3.2);
    const int coins = state()->coinNum;
    // With the group at 3, 4 and 13 these two make five joined 5s. The goal of 4 asks for two of
    // them, so the counter must stop at 2 and not run on to 5.
    hall->save().placeRestoredDice(2, 5);
    hall->save().placeRestoredDice(14, 5);
    mergeThree(5, 3);  // five 5s: more than the goal asks for
    advance(2.2);
    EXPECT_EQ(state()->taskCollected1, 2);
    EXPECT_EQ(text(hall->member("leftNum")), "2/2");
    EXPECT_TRUE(GameState::inputLocked());
    advance(1);
    EXPECT_EQ(named("TaskWin"), 1u);
    EXPECT_EQ(sentCount("task3_success"), 1u);
    EXPECT_TRUE(todaysTasks().isPass[2]);
    // The goal is still reached when this second check runs, so only a record that the task has
    // already ended keeps it from paying and reporting again.
    hall->tasks().refreshTaskNum();  // a late second check
    advance(1);
    EXPECT_EQ(named("TaskWin"), 1u);
    EXPECT_EQ(sentCount("task3_success"), 1u);

    advance(2.5);
    EXPECT_EQ(named("TaskWin"), 0u);
    EXPECT_TRUE(state()->boardDice.empty());
    // The coins arrive well after the win popup has closed, while the hall is still in task play.
    // Normal play follows within another second, and the calendar opens after that.
    advance(2.6 + 1.3);
    EXPECT_EQ(state()->coinNum, coins + 500);
    advance(1);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Normal);
    advance(2);
    EXPECT_TRUE(calendar->opened()) << "the calendar comes back";
}

TEST_F(TaskTest, SevensCountForGoalSixAtOnceAndShowTwoSecondsLater) {
    openHall();
    state()->clearBoard();
    setGoal(3, 6);
    advance(3.2);
    mergeThree(7, 22);
    // Other values are still uncounted half a second after the drop, but 7s are already in the
    // state after 0.35 seconds. The label lags behind, so state and text are checked apart.
    advance(0.35);
    EXPECT_EQ(state()->taskCollected1, 3);
    EXPECT_EQ(text(hall->member("leftNum")), "0/3");
    advance(2);
    EXPECT_EQ(text(hall->member("leftNum")), "3/3");
}

TEST_F(TaskTest, RestartLaysTheBoardAgainWithANewStartScore) {
    openHall();
    startTask(1);
    const std::vector<int> board = boardValues();
    const int firstStart = state()->taskStartScore;
    // Gives the restart some progress to wipe.
    state()->taskCollected1 = 1;
    press(hall, "taskRefreshbtn");
    // The restart has two phases: the board and the piece go at once, and the same board is laid
    // again within 1.6 seconds.
    advance(0.2);
    EXPECT_EQ(sentCount("task1_restart"), 1u);
    EXPECT_EQ(piece(hall), nullptr);
    EXPECT_TRUE(state()->boardDice.empty());
    advance(1.4);
    EXPECT_EQ(boardValues(), board);
    EXPECT_EQ(state()->taskCollected1, 0);
    std::vector<int> starts = {firstStart, state()->taskStartScore};
    for (int i = 0; i < 4; ++i) {
        // Waits until the tip has gone and a piece is dealt, so each restart begins from running
        // play.
        advance(3.2);
        hall->tasks().taskRefresh();
        advance(1.6);
        starts.push_back(state()->taskStartScore);
    }
    for (int start : starts) {
        EXPECT_GE(start, 200);
        EXPECT_LE(start, 400);
    }
    std::sort(starts.begin(), starts.end());
    // Two draws may well be equal, so the test asks only that the six start scores are not all the
    // same. Sorting first is needed because std::unique drops just adjacent repeats.
    EXPECT_GT(std::unique(starts.begin(), starts.end()) - starts.begin(), 1) << "always the same start score";

    // The settings panel's restart during a task plays the task again too.
    advance(3.2);
    dispatch("reCreate", "restart");
    advance(1.6);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Task);
    EXPECT_EQ(boardValues(), board);
    EXPECT_GE(state()->score, 200);
}

TEST_F(TaskTest, LeavingByTheButtonBringsBackTheNormalGame) {
    openHall();
    fill(hall, {0, 1, 2}, 5);
    state()->score = 180;
    state()->duckPercent = 40;
    startTask(1);
    ASSERT_EQ(state()->gameModel, GAME_MODEL::Task);
    dispatch("saveToFile");  // going to the background in task play saves nothing
    // A task starts at 200 points or more, so a record that still reads 180 cannot have been
    // written from task play.
    EXPECT_EQ(SaveRecord::read(readSetting(SettingsKeys::DiceInfo)).score, 180);

    press(hall, "taskClosebtn");
    advance(0.3);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Normal);
    EXPECT_EQ(state()->score, 180);
    EXPECT_EQ(state()->duckPercent, 40);
    EXPECT_EQ(boardValues(), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(state()->taskGoalCount, 0);
    EXPECT_TRUE(hall->member("nodeTopNode")->isVisible());
    EXPECT_TRUE(hall->member("itemBar")->isVisible());
    ASSERT_NE(piece(hall), nullptr);
    advance(1);
    EXPECT_FALSE(GameState::inputLocked());
    // Leaving by the close button does not bring the calendar back, unlike a won task or "Back" on
    // the lost screen.
    EXPECT_FALSE(calendar->opened());
}

TEST_F(TaskTest, ALostTaskOffersRetryAndBackAndKeepsTheSavedGame) {
    openHall();
    fill(hall, {40}, 6);
    state()->score = 77;
    startTask(1);
    const std::string saved = readSetting(SettingsKeys::DiceInfo);
    const std::vector<int> board = boardValues();
    int value = 0;
    // Fills each free station, with values going round from 1 to 6: 0 gives 1, 5 gives 6, and 6
    // gives 1 again. Stations that the task board already uses are left alone.
    for (const Station* s : state()->stations)
        if (!state()->boardDice.isTaken(s->getTag()))
            hall->save().placeRestoredDice(s->getTag(), value = value % 6 + 1);
    // Asks for the next piece on a full board. As nothing fits, the task is lost, and the normal
    // game's countDownLayer must not appear.
    hall->createRandomChoice(0);
    advance(0.85);
    ASSERT_EQ(named("taskLoseLayer"), 1u);
    EXPECT_EQ(named("countDownLayer"), 0u);
    EXPECT_EQ(sentCount("task1_fail"), 1u);
    // The loss must not touch the saved record, because "Back" restores the normal game from it.
    EXPECT_EQ(readSetting(SettingsKeys::DiceInfo), saved);

    press(hall->getChildByName("taskLoseLayer"), "Restart");
    advance(0.2);
    EXPECT_EQ(named("taskLoseLayer"), 0u);
    EXPECT_EQ(sentCount("task1_restart"), 1u);
    advance(1.5);
    EXPECT_EQ(boardValues(), board);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Task);

    advance(3.2);
    for (const Station* s : state()->stations)
        if (!state()->boardDice.isTaken(s->getTag()))
            hall->save().placeRestoredDice(s->getTag(), value = value % 6 + 1);
    hall->createRandomChoice(0);
    advance(0.85);
    press(hall->getChildByName("taskLoseLayer"), "Back");
    advance(1);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Normal);
    EXPECT_EQ(state()->score, 77);
    // The single 6 at station 40 is the whole normal game from before the task.
    EXPECT_EQ(boardValues(), std::vector<int>{6});
    advance(2);
    EXPECT_TRUE(calendar->opened());
}

// A task ends once. Won by the move that left no room for the next piece, it is not lost too; lost
// while that move's merges still ran, the goal they reach wins nothing. Either way the saved normal
// game comes back and stays: the other end's timers never clear the board under it.
void TaskTest::endByOneMove(bool wonFirst) {
    openHall();
    fill(hall, {40}, 6);
    startTask(1);
    // Both counters are set to the goal, so this works for tasks with one value or two, and the
    // check runs without any merge.
    auto reachGoal = [this] {
        state()->taskCollected1 = state()->taskGoalCount;
        state()->taskCollected2 = state()->taskGoalCount;
        hall->tasks().refreshTaskNum();
    };
    auto fillBoard = [this] {
        int value = 0;
        for (const Station* s : state()->stations)
            if (!state()->boardDice.isTaken(s->getTag()))
                hall->save().placeRestoredDice(s->getTag(), value = value % 6 + 1);
        hall->createRandomChoice(0);
    };
    // No time passes between the two calls, so the first end has only begun when the second one
    // asks. The first must win.
    if (wonFirst) {
        reachGoal();
        fillBoard();
    } else {
        fillBoard();
        reachGoal();
    }
    advance(1);
    EXPECT_EQ(named("TaskWin"), wonFirst ? 1u : 0u);
    EXPECT_EQ(named("taskLoseLayer"), wonFirst ? 0u : 1u);
    if (!wonFirst) press(hall->getChildByName("taskLoseLayer"), "Back");
    // Long enough for the whole win sequence, including the clearing of the board and the return
    // to normal play. A leftover timer from the other end would show in the checks that follow.
    advance(12);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Normal);
    EXPECT_EQ(boardValues(), std::vector<int>{6}) << "the saved normal game, still on the board";
}

TEST_F(TaskTest, ATaskWonByAMoveThatLeavesNoRoomIsNotLostToo) {
    endByOneMove(true);
}
TEST_F(TaskTest, ATaskLostWhileItsLastMergesRunIsNotWonToo) {
    endByOneMove(false);
}

TEST_F(TaskTest, AStartAfterLeavingTheAppMidTaskFindsTheNormalGame) {
    openHall();
    fill(hall, {11, 12}, 4);
    state()->score = 260;
    startTask(1);
    dispatch("saveToFile");
    // Pushes the settings out before the run is ended below, so the next start depends on saved
    // data alone.
    eng::Settings::getInstance().flush();

    scene()->removeAllChildren();
    resetState();
    // The scene and the state are gone, so what this second hall shows was read from the settings.
    // The task was not saved, and the record is the one written when it started.
    openHall();
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Normal);
    EXPECT_EQ(state()->score, 260);
    EXPECT_EQ(boardValues(), (std::vector<int>{4, 4}));
}

TEST_F(TaskTest, TheCalendarOpensByItselfOnlyOnce) {
    // The stored flag says whether the calendar has opened by itself before. It is false for a
    // first run and turns true with that opening.
    writeSetting(SettingsKeys::isPopTaskLayer, false);
    state()->taskAutoOpenReady = true;
    openHall();
    EXPECT_TRUE(calendar->opened());
    EXPECT_TRUE(readSetting(SettingsKeys::isPopTaskLayer));
    EXPECT_NE(calendar->member("btn1")->getParent()->getChildByName("hand"), nullptr);
    press(calendar, "xbtn");
    advance(0.8);
    EXPECT_FALSE(calendar->opened());
    EXPECT_FALSE(calendar->isVisible()) << "hidden once away";
    EXPECT_EQ(calendar->member("btn1")->getParent()->getChildByName("hand"), nullptr);
    EXPECT_FALSE(GameState::inputLocked());

    hall->end().recreateFunc("restart");  // a new game would open it, but it has opened before
    advance(2.5);
    EXPECT_FALSE(calendar->opened());
    scene()->removeAllChildren();
    resetState();
    // The ready flag is on again as in a new run, so only the stored flag can keep the calendar
    // shut.
    state()->taskAutoOpenReady = true;
    openHall();
    EXPECT_FALSE(calendar->opened());

    press(hall, "calendarbtn");
    advance(0.6);
    EXPECT_TRUE(calendar->opened());
    // The calendar has been opened twice by now, once by itself and once by the button, and just
    // the press of the button is reported.
    EXPECT_EQ(sentCount("task_open"), 1u);
    EXPECT_EQ(calendar->member("btn1")->getParent()->getChildByName("hand"), nullptr)
        << "the hand only the first time";
}

}  // namespace

// Without its screen a lost task is left as by "back": the normal game comes back and nothing stays
// held.
TEST_F(TaskTest, ALostTaskScreenThatCannotBeLoadedLeavesTheTaskAsByBack) {
    // The scene file has to be broken before the hall is opened, so that the failure is already
    // there when the loss looks for its screen.
    breakSceneFile("TaskLose");
    openHall();
    fill(hall, {40}, 6);
    state()->score = 77;
    startTask(1);
    int value = 0;
    for (const Station* s : state()->stations)
        if (!state()->boardDice.isTaken(s->getTag()))
            hall->save().placeRestoredDice(s->getTag(), value = value % 6 + 1);
    hall->createRandomChoice(0);
    advance(2);
    EXPECT_EQ(named("taskLoseLayer"), 0u);
    EXPECT_EQ(sentCount("task1_fail"), 1u);
    EXPECT_EQ(state()->gameModel, GAME_MODEL::Normal);
    EXPECT_EQ(state()->score, 77);
    EXPECT_EQ(boardValues(), std::vector<int>{6});
    advance(2);
    EXPECT_TRUE(calendar->opened()) << "the calendar comes back, as after \"back\"";
    // The open calendar is the one remaining holder of input. Another name in this list would mean
    // that the loss or the failed load had left input locked.
    EXPECT_EQ(InputHolds::getInstance()->owners(), std::vector<std::string>{"task calendar"});
}
