#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/SettingsKeys.h"
#include "Classes/UserReplayTool.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Settings.h"
#include "support/EngineTest.h"

namespace {

// Counts occurrences of the tag, so two warnings on one line would count as two. Searching on from
// one past the last match is what lets the loop end.
int warnLines(const std::string& log) {
    int lines = 0;
    for (size_t at = log.find("[warn]"); at != std::string::npos; at = log.find("[warn]", at + 1)) ++lines;
    return lines;
}

class GameStateTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gs = GameState::getInstance();
        board = eng::Node::create();
        scene()->addChild(board);
        gs->boardNode = board;
        gs->boardDice.clear();
        gs->score = 0;
        gs->forcedTopValue = gs->forcedDownValue = 0;
        gs->duckPercent = 0;
        gs->tutorialStep = -1;
        gs->gameModel = GAME_MODEL::Normal;
        gs->setSaving(true, "a game is in play");
        gs->coinNum = 0;
        gs->gameTime = 0;
        gs->usedItemList.clear();
        gs->rewardCoinProgress = 100;
        InputHolds::getInstance()->clear();
        replay = UserReplayTool::getInstance();
        static_cast<OneStepData&>(*replay) = OneStepData();
        replay->clearGameReplayData();
    }

    // The state's references to dice and board are dropped while the engine is still up, so no
    // node is carried over into the next test.
    void TearDown() override {
        gs->boardDice.clear();
        gs->boardNode.reset();
        EngineTest::TearDown();
    }

    // A die as the hall lays it on the board: tag = value, name = station key, maybe a coin child.
    eng::Node* addDice(int station, int value, bool coin) {
        eng::Node* dice = eng::Node::create();
        if (coin) dice->addChild(eng::Node::create(), 1, "hasCoin");
        board->addChild(dice, 55 - station);
        gs->boardDice.add(dice, station, value, coin);
        return dice;
    }

    // The tray piece: "choiceNodeExit" with its dice "nodeTop" and "nodeDown" tagged with their values.
    void offerPiece(int top, int down) {
        // A value of 0 leaves that die out: (5, 0) builds a piece with only "nodeTop". (0, 0)
        // still adds the piece node, but with no dice in it.
        eng::Node* piece = eng::Node::create();
        const std::pair<const char*, int> dice[] = {{"nodeTop", top}, {"nodeDown", down}};
        for (const auto& [name, value] : dice) {
            if (value == 0) continue;
            eng::Node* d = eng::Node::create();
            d->setTag(value);
            piece->addChild(d, 1, name);
        }
        board->addChild(piece, 104, "choiceNodeExit");
    }

    static std::string stored() { return readSetting(SettingsKeys::DiceInfo); }

    GameState* gs = nullptr;
    UserReplayTool* replay = nullptr;
    eng::Node* board = nullptr;
};

TEST_F(GameStateTest, CoinsStopAtTheCapAndEveryChangeIsAnnouncedAndStored) {
    int announced = 0;
    eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        "refreshCoin", [&](eng::EventCustom*) { ++announced; });
    const struct {
        int start, delta, total;
    } cases[] =
        {
            {0, 500, 500},   {99000, 999, 99999},  {99000, 5000, 99999}, {99999, 1, 99999},
            {100, -40, 60},  {10, INT_MAX, 99999}, {500, -1000, 0},      {0, -5, 0},
            {0, INT_MIN, 0},  // never below 0 (a stored -5 reads as 0)
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta);
        gs->coinNum = c.start;
        announced = 0;
        gs->setCoinNum(c.delta);
        EXPECT_EQ(gs->getCoinNum(), c.total);
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(readSetting(SettingsKeys::coinNum), c.total);
    }
}

TEST_F(GameStateTest, GameClockCountsForegroundSecondsOnly) {
    // The clock and the item list start out filled so that the reset by restartSchedule can be
    // seen.
    gs->gameTime = 40;
    gs->additemList("arm");
    gs->additemList("bomb");
    EXPECT_EQ(gs->usedItemList, "arm,bomb");

    gs->restartSchedule();
    EXPECT_EQ(gs->getGameTime(), 0);
    EXPECT_EQ(gs->usedItemList, "");
    EXPECT_TRUE(board->isScheduled("saveTime"));
    advance(0.99);
    EXPECT_EQ(gs->getGameTime(), 0);
    // 0.99 + 1.51 makes 2.5 seconds: two whole ones are counted and half a second is left over.
    advance(1.51);
    EXPECT_EQ(gs->getGameTime(), 2);

    eng::Director::getInstance()->stopAnimation();  // the app is in the background
    advance(10);
    EXPECT_EQ(gs->getGameTime(), 2);
    eng::Director::getInstance()->startAnimation();
    // The half second left from before the pause and these 1.5 make two more seconds, so 2 becomes
    // 4. The ten seconds spent stopped add nothing.
    advance(1.5);
    EXPECT_EQ(gs->getGameTime(), 4);

    // A restart starts the second afresh rather than keeping the half second already counted.
    advance(0.5);
    gs->restartSchedule();
    // Had the earlier half second been kept, 0.5 + 0.9 would already have passed one second.
    advance(0.9);
    EXPECT_EQ(gs->getGameTime(), 0);
    advance(0.1);
    EXPECT_EQ(gs->getGameTime(), 1);
}

TEST_F(GameStateTest, RewardCoinOfferRefillsByATenthEveryTenthOfASecond) {
    gs->rewardCoinProgress = 0;
    gs->restartTimerSchedule();
    gs->restartTimerSchedule();  // restarting replaces the timer, it does not add a second one
    // Ten steps of 0.1 give 1.0; two timers running side by side would give 2.0. The tolerance is
    // for the rounding of repeated float additions.
    advance(1);
    EXPECT_NEAR(gs->rewardCoinProgress, 1.0f, 1e-4);

    // Just below 100, so the check before the next step still lets one through: 99.95 + 0.1 =
    // 100.05.
    gs->rewardCoinProgress = 99.95f;
    advance(1);
    EXPECT_NEAR(gs->rewardCoinProgress, 100.05f, 1e-4);  // one last step past 100, then no more
}

TEST_F(GameStateTest, WithoutABoardNodeNoTimerStarts) {
    gs->boardNode.reset();
    gs->gameTime = 3;
    gs->rewardCoinProgress = 0;
    testing::internal::CaptureStderr();
    gs->restartSchedule();
    gs->restartTimerSchedule();
    // One warning from each of the two calls.
    EXPECT_EQ(warnLines(testing::internal::GetCapturedStderr()), 2);
    advance(2);
    // The clock went from 3 to 0, so the reset happens even when no timer can be started.
    EXPECT_EQ(gs->getGameTime(), 0);
    EXPECT_EQ(gs->rewardCoinProgress, 0);
}

TEST_F(GameStateTest, SavedGameComesBackAsData) {
    const struct {
        const char* name;
        int top, down;
    } cases[] = {{"pair offered", 4, 3}, {"single offered", 5, 0}, {"no piece", 0, 0}};
    // Each entry is coin, station, value: the first is a 7 with a coin on station 4.
    const std::vector<SaveRecord::Dice> dice = {{true, 4, 7}, {false, 23, 2}, {true, 40, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also takes away the piece offered in the previous round, which clearBoard is not relied
        // on to do.
        board->removeAllChildren();
        gs->boardDice.clear();
        for (const auto& d : dice) addDice(d.tag, d.value, d.hasCoin);
        offerPiece(c.top, c.down);
        gs->score = 880;
        gs->duckPercent = 42.5f;
        gs->saveOneObj();

        // Everything saved is wiped first, so the values checked below can only come from the
        // record.
        gs->clearBoard();
        board->removeChildByName("choiceNodeExit");
        gs->score = 0;
        gs->duckPercent = 0;
        gs->forcedTopValue = gs->forcedDownValue = 0;
        // The lists are compared element by element, so the dice must come back in the order they
        // were laid.
        EXPECT_EQ(gs->restoreSavedCounters(), dice);
        EXPECT_EQ(gs->score, 880);
        EXPECT_EQ(gs->duckPercent, 42.5f);
        // The offered piece returns as forced values, which the next deal takes up in place of
        // drawn ones.
        EXPECT_EQ(gs->forcedTopValue, c.top);
        EXPECT_EQ(gs->forcedDownValue, c.down);
        EXPECT_TRUE(gs->boardDice.empty());  // placing the dice is the board's part
    }
}

TEST_F(GameStateTest, MergePointsSaturateAtTheScoreCap) {
    for (auto [start, points, total] : {std::tuple{10, 7, 17},
                                        {GameState::kMaxScore - 3, 7, GameState::kMaxScore},
                                        {GameState::kMaxScore, INT_MAX, GameState::kMaxScore}}) {
        gs->score = start;
        gs->addMergePoints(points);
        EXPECT_EQ(gs->score, total) << start << " + " << points;
    }
}

TEST_F(GameStateTest, RestoringKeepsCountersTheRecordDoesNotSet) {
    // The damaged record breaks off after "Top", and nothing of it is used, not even the complete
    // score before the break. Scores that can be read are limited instead: -5 becomes 0 and the
    // largest int becomes the cap.
    const struct {
        const char* name;
        const char* record;
        int score, top, down;
        float duck;
        size_t dice;
    } cases[] = {
        // "Down" is only read beside a non-zero "Top"; a zero duck meter is not restored.
        {"Top 0 with Down 3", R"({"Score": 12, "Top": 0, "Down": 3, "DuckPercent": 0, "DiceArray": []})", 12,
         0, 0, 55, 0},
        {"no counters at all", R"({"DiceArray": [{"pos": "11", "color": "3"}]})", 77, 0, 0, 55, 1},
        {"damaged", R"({"Score": 12, "Top": 4)", 77, 0, 0, 55, 0},
        {"score at the int limit", R"({"Score": 2147483647})", GameState::kMaxScore, 0, 0, 55, 0},
        {"negative score", R"({"Score": -5})", 0, 0, 0, 55, 0},
        {"empty", "", 77, 0, 0, 55, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSetting(SettingsKeys::DiceInfo, c.record);
        // 77 and 55 mark what a record leaves alone: a row that expects them back has set neither
        // score nor duck meter.
        gs->score = 77;
        gs->duckPercent = 55;
        gs->forcedTopValue = gs->forcedDownValue = 0;
        // The captured text is thrown away; it only keeps messages about bad records out of the
        // test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(gs->restoreSavedCounters().size(), c.dice);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(gs->score, c.score);
        EXPECT_EQ(gs->forcedTopValue, c.top);
        EXPECT_EQ(gs->forcedDownValue, c.down);
        EXPECT_EQ(gs->duckPercent, c.duck);
        EXPECT_EQ(stored(), c.record);  // loading leaves the record as stored
    }
}

TEST_F(GameStateTest, NothingIsSavedWithSavingOffDuringTheTutorialOrATask) {
    addDice(12, 3, false);
    const struct {
        const char* name;
        bool saving;
        int tutorialStep;
        GAME_MODEL model;
        bool saved;
    } cases[] = {
        {"normal play", true, -1, GAME_MODEL::Normal, true},
        {"a lost game", false, -1, GAME_MODEL::Normal, false},
        {"tutorial starting", true, 4, GAME_MODEL::Normal, false},
        {"tutorial last piece", true, 0, GAME_MODEL::Normal, false},
        {"task play", true, -1, GAME_MODEL::Task, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Settings::getInstance().deleteValueForKey(SettingsKeys::DiceInfo.key);
        gs->setSaving(c.saving, c.name);
        gs->tutorialStep = c.tutorialStep;
        gs->gameModel = c.model;
        gs->saveInfoToFile();
        EXPECT_EQ(eng::Settings::getInstance().hasKey(SettingsKeys::DiceInfo.key), c.saved);
    }
    gs->setSaving(true, "a game is in play");

    // A task keeps the normal game saved when it started, whatever happens on its board.
    gs->tutorialStep = -1;
    gs->gameModel = GAME_MODEL::Normal;
    gs->saveOneObj();
    const std::string normalGame = stored();
    gs->gameModel = GAME_MODEL::Task;
    gs->clearBoard();
    addDice(0, 6, true);
    gs->score = 999;
    gs->saveInfoToFile();
    EXPECT_EQ(stored(), normalGame);
}

TEST_F(GameStateTest, BoardSnapshotGoesToTheReplayRecord) {
    writeSetting(SettingsKeys::BestScore, 4000);
    gs->coinNum = 300;
    gs->itemCounts[0] = 1;
    gs->itemCounts[1] = 0;
    gs->itemCounts[2] = 3;
    gs->boardInfoToReplaySv();  // empty board
    addDice(4, 7, true);
    addDice(31, 2, false);
    gs->boardInfoToReplaySv();
    // Each call appends an entry, so the empty board stays in front of the one with two dice. The
    // whole text is compared, which fixes key order and spacing as well: numbers are written as
    // strings, hasCoin as a plain boolean.
    EXPECT_EQ(
        replay->getGameReplayData(),
        R"({"OneGameDataArray":[{"startCoinNum":"300","bestScore":"4000","propInfo":"1,0,3","BoardIf":[]},)"
        R"({"startCoinNum":"300","bestScore":"4000","propInfo":"1,0,3","BoardIf":[)"
        R"({"hasCoin":true,"pos":"04","color":"7"},{"hasCoin":false,"pos":"31","color":"2"}]}]})");
}

TEST_F(GameStateTest, ClearingTheBoardAndStartingANewGame) {
    eng::Node* a = addDice(0, 1, false);
    addDice(1, 1, true);
    // The collected counts go when the board is cleared, while the goal lasts until resetTaskData.
    gs->taskCollected1 = 4;
    gs->taskCollected2 = 2;
    gs->taskGoalCount = 9;
    gs->clearBoard();
    EXPECT_TRUE(gs->boardDice.empty());
    EXPECT_EQ(board->getChildrenCount(), 0u);
    EXPECT_EQ(a->getReferenceCount(), 1);  // only the autorelease pool still holds it
    EXPECT_EQ(gs->taskCollected1 + gs->taskCollected2, 0);
    EXPECT_EQ(gs->taskGoalCount, 9);
    gs->resetTaskData();
    EXPECT_EQ(gs->taskGoalCount, 0);

    std::vector<std::string> received;
    eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        "reCreate", [&](eng::EventCustom* e) { received.push_back(e->getText()); });
    for (bool fromSettings : {true, false}) {
        addDice(22, 5, false);
        // The hold locks input as at the end of a game; restartGame has to release it, or the new
        // game could not be played.
        gs->gameEndHold = InputHolds::getInstance()->take("game end");
        gs->restartGame(fromSettings);
        EXPECT_TRUE(gs->boardDice.empty());
        EXPECT_FALSE(gs->inputLocked());
    }
    // true announces "restart" and false "over", in the order of the loop.
    EXPECT_EQ(received, (std::vector<std::string>{"restart", "over"}));
}

TEST(GameStateUtilities, NumbersFromTextDistancesAndAngles) {
    // Leading white space and a sign are accepted, and reading stops at the first character that
    // is not a digit. Text without a number gives 0, and "04" reads as 4, which suits zero-padded
    // station keys.
    const struct {
        const char* text;
        long value;
    } numbers[] = {{"  42abc", 42}, {"-7", -7}, {"+3", 3}, {"04", 4}, {"abc", 0}, {"", 0}, {"\t\n9", 9}};
    for (const auto& n : numbers) EXPECT_EQ(GameState::stolByme(n.text), n.value) << n.text;

    EXPECT_EQ(GameState::getDistance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(GameState::getDistance({10, 10}, {11, 11}), 1);  // 1.41 truncated
    EXPECT_EQ(GameState::getDistance({0, 0}, {-0.9f, 0}), 0);

    // Angles are in degrees, measured from the first point to the second, and keep their sign: a
    // point right and below by the same amount gives -45, not 315.
    EXPECT_FLOAT_EQ(GameState::getAngleForPoints({5, 5}, {5, 9}), 90);
    EXPECT_FLOAT_EQ(GameState::getAngleForPoints({0, 0}, {-1, 0}), 180);
    EXPECT_FLOAT_EQ(GameState::getAngleForPoints({0, 0}, {1, -1}), -45);
}

}  // namespace
