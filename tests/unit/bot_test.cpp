// The bot's judgement on small prepared boards, and each of its checks firing on a game state made to
// break it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/BotChecks.h"
#include "app/BotPlayer.h"
#include "app/BotPolicy.h"
#include "app/BotView.h"
#include "app/BotViewReader.h"
#include "app/PlayCommands.h"
#include "engine/core/Director.h"
#include "engine/platform/Random.h"
#include "hall_fixture.h"

namespace {

using dj::BotMove;
using dj::BotView;

// Five rows, the top row (row 4) first: '.' an empty station, 1..7 a die, '#' a station the first-run
// lesson keeps locked. The tray holds `top` alone, or the pair (top, down) lying "Left".
BotView viewOf(const std::vector<std::string>& rows, int top, int down = 0) {
    BotView view;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const char cell = rows[r][c];
            const int tag = (4 - r) * 10 + c;
            if (cell >= '1' && cell <= '7') {
                view.board.push_back({tag, cell - '0', false});
                view.boardModel.set(tag, cell - '0');
            }
            view.stations.push_back({tag, cell != '.'});
        }
    view.tray = BotView::Tray{down ? 2 : 1, top, down, "Left", true};
    return view;
}

struct ChoiceCase {
    const char* name;
    const char* policy;
    std::vector<std::string> board;
    int top, down;
    BotMove expected;
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, ChoosesTheMoveThatPays) {
    const ChoiceCase& c = GetParam();
    const BotView view = viewOf(c.board, c.top, c.down);
    const auto policy = dj::BotPolicy::make(c.policy);
    ASSERT_TRUE(policy);
    std::mt19937 rng(7);
    EXPECT_EQ(policy->choose(view, dj::legalMoves(view), rng), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceTest,
    ::testing::Values(
        // The only station where a 3 makes three.
        ChoiceCase{
            "GreedyCompletesAMerge", "greedy", {"1212.", "2121.", "1212.", "2121.", "33.12"}, 3, 0, {2, ""}},
        // The 5 belongs beside the 5s on 20 and 21, the 4 between the 4s on 11 and 2: the pair must stand
        // upright with its first die on top (and its 4s then make a 5 that takes the 5s along).
        ChoiceCase{"GreedyTurnsAPairToFit",
                   "greedy",
                   {"12121", "21212", "55.21", "34.12", "21412"},
                   5,
                   4,
                   {22, "Top"}},
        // A 6 beside two 6s makes a magic box.
        ChoiceCase{"LookaheadTakesTheMerge",
                   "lookahead",
                   {".....", ".....", ".....", "12...", "66..."},
                   6,
                   0,
                   {2, ""}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// The pair (3, 6) on a board with two free stations: upright with the 3 on top it merges three 3s (9
// points), the other way up three 6s make a magic box (18 points). A task that asks for merged 3s
// (goal value 2) turns the choice.
struct GoalCase {
    const char* policy;
    bool task;
    BotMove expected;
};

class GoalTest : public ::testing::TestWithParam<GoalCase> {};

TEST_P(GoalTest, ATasksGoalComesBeforeTheScore) {
    const GoalCase& c = GetParam();
    BotView view = viewOf({"33.66", "12.21", "21212", "12121", "21212"}, 3, 6);
    if (c.task) view.task = BotView::Task{1, 0, 3, {2, 0}, {0, 0}};
    std::mt19937 rng(7);
    EXPECT_EQ(dj::BotPolicy::make(c.policy)->choose(view, dj::legalMoves(view), rng), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoalTest,
                         ::testing::Values(GoalCase{"greedy", false, {32, "Down"}},
                                           GoalCase{"greedy", true, {42, "Top"}},
                                           GoalCase{"lookahead", true, {42, "Top"}}));

TEST(BotPolicyTest, GoalDiceCountUpToTheGoal) {
    BotView view = viewOf({".....", ".....", ".....", ".....", "....."}, 1);
    BoardModel::Outcome outcome;
    outcome.merges = {{0, 4, 3}, {0, 5, 4}, {0, 2, 3}};  // three 4s, then four 5s, three 2s
    EXPECT_EQ(dj::goalDice(view, outcome), 0);           // no task, no goal
    view.task = BotView::Task{2, 1, 5, {3, 4}, {3, 0}};  // 4s and 5s asked for, two 4s still wanted
    EXPECT_EQ(dj::goalDice(view, outcome), 2 + 4);
    view.task->collected = {5, 5};
    EXPECT_EQ(dj::goalDice(view, outcome), 0);
}

TEST(BotPolicyTest, MovesUseOnlyFreeStationsAndKeepPairsOnTheBoard) {
    // Column 4 is full, and the lesson locks everything else but 22 and 23.
    const BotView single = viewOf({"####1", "####1", "##..1", "####1", "####1"}, 2);
    EXPECT_EQ(dj::legalMoves(single), (std::vector<BotMove>{{22, ""}, {23, ""}}));
    const BotView pair = viewOf({"####1", "####1", "##..1", "####1", "####1"}, 2, 3);
    EXPECT_EQ(dj::legalMoves(pair), (std::vector<BotMove>{{22, "Left"}, {23, "Right"}}));
    // Every policy picks one of them.
    std::mt19937 rng(3);
    for (const std::string& name : dj::BotPolicy::names()) {
        const BotMove chosen = dj::BotPolicy::make(name)->choose(pair, dj::legalMoves(pair), rng);
        EXPECT_TRUE((chosen == BotMove{22, "Left"} || chosen == BotMove{23, "Right"})) << name;
    }
    EXPECT_FALSE(dj::BotPolicy::make("clever"));
}

TEST(BotPolicyTest, TheDuckRewardFitsTheBoard) {
    constexpr int kColumnBreaker = 1, kMagicBox = 2, kRowBreaker = 3;  // the picker's order
    // Two magic boxes beside a free station: a third sets them off.
    EXPECT_EQ(dj::duckChoice(viewOf({"12121", "21212", "12.77", "21212", "12121"}, 1)), kMagicBox);
    // Otherwise the breaker that reaches more dice: a column of four, or a row of four.
    EXPECT_EQ(dj::duckChoice(viewOf({"..1..", "..2..", "..3..", "..4..", "....."}, 1)), kColumnBreaker);
    EXPECT_EQ(dj::duckChoice(viewOf({".....", ".....", "1234.", ".....", "....."}, 1)), kRowBreaker);
}

TEST(BotViewTest, ReadsTheDump) {
    const std::optional<BotView> view = BotView::parse(R"({"time": 12, "score": 40, "coins": 7,
        "inputLocked": true, "tutorialStep": -1, "board": [{"tag": 3, "value": 5, "coin": true}],
        "tray": {"kind": 2, "top": 1, "down": 4, "orientation": "Top", "settled": true},
        "popups": ["countDownLayer"], "stations": [{"tag": 3, "x": 1, "y": 2, "occupied": true}]})");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->score, 40);
    EXPECT_TRUE(view->inputLocked);
    EXPECT_EQ(view->model().valueAt(3), 5);
    EXPECT_TRUE(view->model().coinAt(3));
    ASSERT_TRUE(view->tray);
    EXPECT_EQ(view->tray->orientation, "Top");
    EXPECT_TRUE(view->hasPopup("countDownLayer"));
    EXPECT_FALSE(view->isFree(3));
    EXPECT_FALSE(view->task);
    EXPECT_FALSE(BotView::parse("[1, 2]"));
    EXPECT_FALSE(BotView::parse("{"));
}

TEST(BotViewTest, ReadsTheTaskAndTheCalendar) {
    const std::optional<BotView> view = BotView::parse(R"({"gameModel": 1,
        "task": {"number": 2, "index": 1, "goal": 6, "values": [1, 2], "collected": [6, 2]},
        "calendar": {"open": true, "year": 2026, "month": 3, "today": 15, "shownMonth": 3, "selectedDay": 15,
            "tasks": [{"number": 1, "goal": 4, "won": true, "locked": false},
                      {"number": 2, "goal": 6, "won": false, "locked": false},
                      {"number": 3, "goal": 3, "won": false, "locked": true}]}})");
    ASSERT_TRUE(view && view->task && view->calendar);
    EXPECT_EQ(view->task->wanted(2), 0);  // the 1s are all in
    EXPECT_EQ(view->task->wanted(3), 4);
    EXPECT_EQ(view->task->wanted(4), 0);
    EXPECT_EQ(view->calendar->today, 15);
    EXPECT_EQ(view->calendar->firstPlayable(), 2);
    BotView::Calendar allDone = *view->calendar;
    allDone.tasks[1].won = true;  // the third stays locked in this made-up day
    EXPECT_EQ(allDone.firstPlayable(), 0);
}

// The bot's view is written by the dump's code in the process; it must be the view its text gives.
class BotDumpTest : public HallTest {
  protected:
    static BotView handedOver() {
        BotView view;
        dj::BotViewReader reader(view);
        dj::dumpGameState(reader, dj::DumpScope::Play);
        EXPECT_TRUE(reader.complete());
        return view;
    }
    static void expectTheTextsView() {
        for (dj::DumpScope scope : {dj::DumpScope::Play, dj::DumpScope::Everything}) {
            const std::optional<BotView> text = BotView::parse(dj::dumpGameState(scope));
            ASSERT_TRUE(text);
            EXPECT_TRUE(*text == handedOver()) << dj::dumpGameState(scope);
        }
    }
};

TEST_F(BotDumpTest, TheHandedOverViewIsTheOneItsTextGives) {
    GameHallLayer* hall = makeHall();
    expectTheTextsView();  // no piece in the tray yet
    fill(hall, {0, 1, 12}, 3);
    deal(hall, 2);
    state()->itemCounts[1] = 2;
    state()->duckPercent = 37.5;
    eng::Layer* popup = eng::Layer::create();
    hall->addChild(popup, 5, "gameOverLayer");
    const InputHolds::Hold held = InputHolds::getInstance()->take("a test");
    expectTheTextsView();
    const BotView view = handedOver();
    EXPECT_EQ(view.board.size(), 3u);
    EXPECT_TRUE(view.model() == state()->boardDice.model()) << "the bot weighs moves on the hall's model";
    EXPECT_TRUE(view.tray);
    EXPECT_TRUE(view.hasPopup("gameOverLayer"));
    EXPECT_EQ(view.holds, std::vector<std::string>{"a test"});
    EXPECT_EQ(view.duckPercent, 37.5);

    // A task under way.
    GameState* s = state();
    s->gameModel = GAME_MODEL::Task;
    s->taskNumber = 2;
    s->taskIndex = 1;
    s->taskGoalCount = 6;
    s->taskGoalValue1 = 3;
    s->taskCollected1 = 4;
    expectTheTextsView();
    ASSERT_TRUE(handedOver().task);
    EXPECT_EQ(handedOver().task->wanted(4), 2);
}

// The missile's last strikes land after the input is free again: the bot must wait for them, or it
// moves on a board that is still changing and its move's board is not the one the rules foresaw.
class BotItemTest : public HallTest {};

TEST_F(BotItemTest, WaitsForTheMissilesLastStrike) {
    constexpr int kMissile = 105, kOwn = 12, kStruck = 8;
    GameHallLayer* hall = makeHall();
    fillAllBut(hall, {kOwn});
    eng::Random::seed(1);  // a draw of eight other stations, so all eight missiles fly
    deal(hall, kMissile);
    dropOnStation(hall, kOwn);
    const eng::Director* director = eng::Director::getInstance();
    const double dropped = director->getTotalTime();
    ASSERT_TRUE(state()->inputLocked());
    double freed = -1, lastStrike = -1;
    size_t dice = state()->boardDice.size();
    while (director->getTotalTime() - dropped < 2 * dj::BotPlayer::itemEffectSeconds(kMissile)) {
        frames(1);
        const double t = director->getTotalTime() - dropped;
        if (freed < 0 && !state()->inputLocked()) freed = t;
        if (state()->boardDice.size() != dice) lastStrike = t;
        dice = state()->boardDice.size();
    }
    EXPECT_EQ(dice, 25u - 1 - kStruck);
    EXPECT_GT(lastStrike, freed) << "the last strikes come after the input is free";
    EXPECT_LE(lastStrike, dj::BotPlayer::itemEffectSeconds(kMissile));
}

class BotChecksTest : public ::testing::Test {
  protected:
    BotView view = viewOf({".....", ".....", ".....", ".....", "12..."}, 3);
    dj::BotChecks checks;
};

TEST_F(BotChecksTest, ScoreAndCoinsOnlyGrowWithinAGame) {
    view.score = 30;
    view.coins = 100;
    EXPECT_FALSE(checks.observe(view, 0));
    view.coins = 90;
    EXPECT_TRUE(checks.observe(view, 1));
    checks.newGame();
    view.score = 0;  // a new game starts from nothing
    EXPECT_FALSE(checks.observe(view, 2));
    view.score = -5;
    EXPECT_TRUE(checks.observe(view, 3));
}

TEST_F(BotChecksTest, InputHeldWithNoPopupForMoreThanAFewSeconds) {
    view.inputLocked = true;
    EXPECT_FALSE(checks.observe(view, 10));
    EXPECT_FALSE(checks.observe(view, 10 + dj::BotChecks::kHeldLimit));  // a magic box's blast
    view.popups = {"countDownLayer"};
    EXPECT_FALSE(checks.observe(view, 30));  // a popup may hold it as long as it likes
    view.popups.clear();
    EXPECT_FALSE(checks.observe(view, 31));
    EXPECT_TRUE(checks.observe(view, 31.1 + dj::BotChecks::kHeldLimit));
}

TEST_F(BotChecksTest, TheChangeBetweenATaskAndTheNormalGameIsLeftOut) {
    view.inputLocked = true;
    view.holds = {"task won"};  // a won task holds it 5.0 s with no popup, and a check may come late
    EXPECT_FALSE(checks.observe(view, 10));
    EXPECT_FALSE(checks.observe(view, 10 + 2 * dj::BotChecks::kHeldLimit));
    view.holds = {"task closed"};
    EXPECT_FALSE(checks.observe(view, 30));
    view.holds = {"task closed", "magic box blast"};  // anything else holding it with them counts
    EXPECT_FALSE(checks.observe(view, 31));
    EXPECT_TRUE(checks.observe(view, 31.1 + dj::BotChecks::kHeldLimit));
}

TEST_F(BotChecksTest, BoardMustLieOnTheOccupiedStations) {
    EXPECT_FALSE(dj::BotChecks::boardMatchesStations(view));
    view.stations[20].occupied = false;  // tag 0
    EXPECT_TRUE(dj::BotChecks::boardMatchesStations(view));
    view.stations[20].occupied = true;
    view.board.push_back({1, 6, false});
    EXPECT_TRUE(dj::BotChecks::boardMatchesStations(view));  // two dice on one station
    view.board.pop_back();
    view.stations[24].occupied = true;  // tag 4 held by nothing
    EXPECT_TRUE(dj::BotChecks::boardMatchesStations(view));
    view.tutorialStep = 2;  // the lesson locks empty stations
    EXPECT_FALSE(dj::BotChecks::boardMatchesStations(view));
}

TEST_F(BotChecksTest, TheSettledBoardMustBeTheForeseenOne) {
    BoardModel foreseen = view.model(), found = foreseen;
    found.set(0, 1, true);  // a coin is not the rules' business
    EXPECT_FALSE(dj::BotChecks::boardForeseen(foreseen, found));
    found.set(42, 2);  // a die nobody foresaw
    found.set(1, 0);   // and one gone
    const std::optional<std::string> miss = dj::BotChecks::boardForeseen(foreseen, found);
    ASSERT_TRUE(miss);
    EXPECT_NE(miss->find("1: 2 foreseen, 0 found, 42: 0 foreseen, 2 found"), std::string::npos) << *miss;
}

TEST_F(BotChecksTest, StoredGameMustBeTheLiveOne) {
    view.score = 6;
    const std::string dice = R"("DiceArray": [{"hasCoin": false, "pos": "00", "color": "1"},
                                                {"hasCoin": false, "pos": "01", "color": "2"}])";
    EXPECT_FALSE(
        dj::BotChecks::storedGameMatches(view, R"({"Score": 6, "Top": 3, "Down": 0, )" + dice + "}"));
    EXPECT_TRUE(dj::BotChecks::storedGameMatches(view, R"({"Score": 5, "Top": 3, "Down": 0, )" + dice + "}"));
    EXPECT_TRUE(dj::BotChecks::storedGameMatches(view, R"({"Score": 6, "Top": 4, "Down": 0, )" + dice + "}"));
    EXPECT_TRUE(
        dj::BotChecks::storedGameMatches(view, R"({"Score": 6, "Top": 3, "Down": 0, "DiceArray": []})"));
    EXPECT_TRUE(dj::BotChecks::storedGameMatches(view, ""));  // nothing stored at all
}

TEST_F(BotChecksTest, TheNormalGameComesBackFromATaskAsItWas) {
    view.score = 6;
    BotView after = view;
    after.tray.reset();  // a new piece is offered on the way back
    EXPECT_FALSE(dj::BotChecks::sameGame(view, after));
    after.score = 300;  // the task's score
    EXPECT_TRUE(dj::BotChecks::sameGame(view, after));
    after.score = 6;
    after.board.pop_back();
    EXPECT_TRUE(dj::BotChecks::sameGame(view, after));
}

}  // namespace
