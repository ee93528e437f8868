// The end of a game in the hall: the full board, the continue offer and its rescue patterns, the
// shake and blow-away, the game-over screen, the new game with its coin bonus, the game's report and
// what is saved around a loss.
#include <string>
#include <vector>

#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/platform/Random.h"
#include "engine/scene/SceneAnimationManager.h"
#include "hall_fixture.h"
#include "recording_host.h"

namespace {

class EndGameTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        HostBridge::getInstance()->setHost(&host);
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        state()->rescueUsed = state()->isNewBest = false;
        state()->taskAutoOpenReady = false;
    }
    void TearDown() override {
        state()->rescueUsed = state()->isNewBest = false;
        HostBridge::getInstance()->setHost(nullptr);
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        HallTest::TearDown();
    }

    static bool saving() { return state()->savingOn(); }
    static std::string saved() { return readSetting(SettingsKeys::DiceInfo); }
    static bool occupied(GameHallLayer* hall, int tag) { return state()->boardDice.isTaken(tag); }

    // Every empty station filled (values that make no group), then the deal that finds no room.
    static void lose(GameHallLayer* hall) {
        int value = 0;
        for (const Station* s : state()->stations)
            if (!state()->boardDice.isTaken(s->getTag()))
                hall->save().placeRestoredDice(s->getTag(), value = value % 6 + 1);
        hall->createRandomChoice(0);
    }
    // The analytics events of that name, each as its key, value list.
    std::vector<std::vector<std::string>> sent(const std::string& event) const {
        std::vector<std::vector<std::string>> found;
        for (const auto& e : host.events)
            if (e.at(0) == event) found.emplace_back(e.begin() + 1, e.end());
        return found;
    }
    static std::vector<std::string> keysOf(const std::vector<std::string>& pairs) {
        std::vector<std::string> keys;
        for (size_t i = 0; i < pairs.size(); i += 2) keys.push_back(pairs[i]);
        return keys;
    }
    static std::string valueOf(const std::vector<std::string>& pairs, const std::string& key) {
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i] == key) return pairs[i + 1];
        return "<none>";
    }

    RecordingHost host;
};

// The seven pairs of a game's report, in order.
const std::vector<std::string> kGameReportKeys = {"google_id", "fb_instance_id", "report_time", "coin_num",
                                                  "game_step", "stay_time",      "use_item"};

TEST_F(EndGameTest, FirstLossForgetsTheSavedGameAndOffersTheContinueOnce) {
    GameHallLayer* hall = makeHall();
    fill(hall, {12}, 3);
    dispatch("saveToFile");
    ASSERT_NE(saved(), "");

    lose(hall);
    EXPECT_TRUE(state()->inputLocked());
    EXPECT_EQ(saved(), "");
    EXPECT_FALSE(saving());
    EXPECT_EQ(state()->savingReason(), "the game is lost");
    // The deal still leaves a single die in the tray: a rescue plays it next.
    ASSERT_NE(piece(hall), nullptr);
    EXPECT_FALSE(piece(hall)->isPair());
    // A lost board is never saved again.
    dispatch("saveToFile");
    EXPECT_EQ(saved(), "");

    advance(0.78);
    EXPECT_EQ(hall->getChildByName("countDownLayer"), nullptr);
    advance(0.05);
    eng::Node* offer = hall->getChildByName("countDownLayer");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getLocalZOrder(), 200);
    EXPECT_TRUE(state()->rescueUsed);
    EXPECT_TRUE(state()->inputLocked());
    EXPECT_EQ(state()->boardDice.size(), 25u);
}

TEST_F(EndGameTest, SecondLossShakesBlowsAwayAndShowsTheEndScreenWithTheGameReport) {
    GameHallLayer* hall = makeHall();
    state()->rescueUsed = true;
    state()->score = 80;
    writeSetting(SettingsKeys::BestScore, 50);
    lose(hall);
    const int leftover = piece(hall)->getTopColorType();
    std::vector<eng::RefPtr<eng::Node>> dice = state()->boardDice.sprites();

    advance(0.8 + 0.5);
    EXPECT_EQ(hall->getChildByName("countDownLayer"), nullptr);
    EXPECT_TRUE(state()->isNewBest);
    EXPECT_EQ(state()->boardDice.size(), 25u);
    // Mid-shake the dice are off their stations.
    size_t moved = 0;
    for (const auto& die : dice)
        moved += die->getPosition() != centreOf(station(hall, std::stoi(die->getName())));
    EXPECT_GT(moved, 0u);
    advance(0.52);
    EXPECT_TRUE(state()->boardDice.empty());
    EXPECT_GT(dice[0]->getLocalZOrder(), 999);
    advance(1.3);
    for (const auto& die : dice) EXPECT_EQ(die->getParent(), nullptr) << die->getName();

    EXPECT_EQ(hall->getChildByName("gameOverLayer"), nullptr);
    advance(0.23);  // 2.5 s after the shake began
    eng::Node* screen = hall->getChildByName("gameOverLayer");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getLocalZOrder(), 200);
    ASSERT_NE(state()->popupAnimation.get(), nullptr);
    EXPECT_EQ(state()->popupAnimation->getRunningSequenceName(), "in1");

    // The game goes out once, with the piece left in the tray as its last step.
    const auto reports = sent("game_over");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(keysOf(reports[0]), kGameReportKeys);
    const std::string steps = valueOf(reports[0], "game_step");
    EXPECT_NE(steps.find("\"FstType\":\"" + std::to_string(leftover) + "\""), std::string::npos) << steps;
    EXPECT_EQ(UserReplayTool::getInstance()->finishedStepCount(), 0u);
    EXPECT_FALSE(state()->rescueUsed);
}

TEST_F(EndGameTest, LosingATaskKeepsTheNormalGameSavedAtItsStart) {
    GameHallLayer* hall = makeHall();
    writeSetting(SettingsKeys::DiceInfo, std::string("{\"Score\": 7}"));
    state()->gameModel = GAME_MODEL::Task;
    lose(hall);
    EXPECT_TRUE(state()->inputLocked());
    EXPECT_EQ(saved(), "{\"Score\": 7}");
    EXPECT_TRUE(saving());
    advance(1);
    // Never the continue offer in task play.
    EXPECT_EQ(hall->getChildByName("countDownLayer"), nullptr);
    EXPECT_FALSE(state()->rescueUsed);
}

TEST_F(EndGameTest, RescuePatternsClearTheirStationsOnTheirTiming) {
    struct Case {
        int pattern;
        size_t cleared;              // stations the pattern empties
        std::vector<int> last;       // the stations cleared last
        double lastAt;               // seconds after the rescue
        std::vector<int> untouched;  // stations outside the pattern
    };
    const Case cases[] = {
        {0, 16, {0, 4, 40, 44}, 0, {2, 12, 20, 22, 24, 42}},
        {1, 15, {4, 14, 24}, 0.4, {30, 44}},
        {2, 15, {24, 34, 44}, 0.4, {0, 14}},
        {3, 15, {0, 11, 22, 33, 44}, 0.5, {10, 40, 43}},
        {4, 15, {0, 11, 22, 33, 44}, 0.5, {1, 4, 34}},
        {5, 16, {30}, 1.5, {11, 12, 13, 21, 22, 23, 31, 32, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pattern " + std::to_string(c.pattern));
        resetState();
        scene()->removeAllChildren();
        writeSetting(SettingsKeys::DiceInfo, std::string());  // the last round's rescued game
        GameHallLayer* hall = makeHall();
        fillAllBut(hall, {});
        hall->addChild(eng::Node::create(), 200, "countDownLayer");
        state()->gameEndHold = InputHolds::getInstance()->take("game end");
        state()->setSaving(false, "the game is lost");

        hall->end().clearAndRescue(c.pattern);
        EXPECT_FALSE(state()->inputLocked());
        EXPECT_TRUE(saving()) << "the rescued game is saved again";
        EXPECT_EQ(hall->getChildByName("countDownLayer"), nullptr);
        if (c.lastAt > 0) {
            advance(c.lastAt - 0.05);
            for (int tag : c.last) EXPECT_TRUE(occupied(hall, tag)) << tag;
            advance(0.07);
        }
        for (int tag : c.last) EXPECT_FALSE(occupied(hall, tag)) << tag;
        advance(1);
        for (int tag : c.untouched) EXPECT_TRUE(occupied(hall, tag)) << tag;
        EXPECT_EQ(state()->boardDice.size(), 25 - c.cleared);
        // The continue goes into the game's record, and no new piece is dealt.
        const std::string steps = UserReplayTool::getInstance()->getGameReplayData();
        EXPECT_NE(steps.find("{\"IsRescue\":true,\"RescueType\":\"" + std::to_string(c.pattern) + "\"}"),
                  std::string::npos)
            << steps;
    }
}

TEST_F(EndGameTest, ContinueIsOfferedAtMostOncePerGame) {
    GameHallLayer* hall = makeHall();
    lose(hall);
    advance(0.85);
    ASSERT_NE(hall->getChildByName("countDownLayer"), nullptr);
    eng::Random::seed(3);
    dispatch("resue");
    EXPECT_EQ(hall->getChildByName("countDownLayer"), nullptr);
    advance(2);
    ASSERT_FALSE(state()->boardDice.empty());

    // The board fills up again: no second offer, straight to the end.
    lose(hall);
    advance(0.85);
    EXPECT_EQ(hall->getChildByName("countDownLayer"), nullptr);
    advance(2.5);
    EXPECT_NE(hall->getChildByName("gameOverLayer"), nullptr);
    EXPECT_TRUE(state()->boardDice.empty());
}

TEST_F(EndGameTest, ShakeRoundsEndWhereTheyStarted) {
    for (int pattern : {0, 1}) {
        eng::Node* die = eng::Node::create();
        die->setPosition(100, 200);
        scene()->addChild(die);
        die->runAction(eng::Repeat::create(HallEnd::myActionDrop(pattern), 15));
        advance(0.05);
        EXPECT_NE(die->getPosition(), eng::Vec2(100, 200));
        advance(2.4 - 0.05);
        EXPECT_EQ(die->getPosition(), eng::Vec2(100, 200)) << pattern;
    }
}

TEST_F(EndGameTest, NewGameAfterALossPaysTenCoinsForEveryFiftyPoints) {
    struct Case {
        int score, bonus;
    };
    for (const Case c : {Case{49, 0}, Case{50, 10}, Case{149, 20}}) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        resetState();
        scene()->removeAllChildren();
        writeSetting(SettingsKeys::coinNum, 5);
        GameHallLayer* hall = makeHall();
        advance(0.3);
        eng::RefPtr<DiceShape> leftover(piece(hall));
        state()->score = c.score;
        state()->sevenAllowed = true;
        state()->duckPercent = 40;
        UserReplayTool::getInstance()->clearGameReplayData();  // the lost game's record was reported

        state()->restartGame(false);
        EXPECT_EQ(state()->score, 0);
        EXPECT_FALSE(state()->sevenAllowed);
        EXPECT_EQ(state()->duckPercent, 0);
        if (c.bonus == 0) {
            // Play goes on with the lost game's last piece.
            advance(4.2);
            EXPECT_EQ(piece(hall), leftover.get());
            EXPECT_EQ(UserReplayTool::getInstance()->finishedStepCount(), 1u) << "the new game's snapshot";
            EXPECT_EQ(state()->coinNum, 5);
            EXPECT_EQ(hall->getChildByName("bonusLabel"), nullptr);
            continue;
        }
        EXPECT_EQ(piece(hall), nullptr);
        EXPECT_TRUE(state()->inputLocked());
        // The bonus is the player's at once: leaving the app now keeps it.
        EXPECT_EQ(state()->coinNum, 5 + c.bonus);
        EXPECT_EQ(readSetting(SettingsKeys::coinNum), 5 + c.bonus);
        // Held, so that its removal at the end can be checked.
        const eng::RefPtr<eng::Label> label(hall->getChildByName<eng::Label*>("bonusLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getString(), "+" + std::to_string(c.bonus));
        EXPECT_FALSE(label->isVisible());
        advance(0.32);
        EXPECT_FALSE(state()->inputLocked());
        advance(2.23);
        EXPECT_TRUE(label->isVisible());
        EXPECT_FLOAT_EQ(label->getScale(), 1);
        advance(1.4);
        EXPECT_EQ(piece(hall), nullptr);
        advance(0.1);
        EXPECT_EQ(state()->coinNum, 5 + c.bonus);
        EXPECT_NE(piece(hall), nullptr);
        EXPECT_EQ(UserReplayTool::getInstance()->finishedStepCount(), 1u) << "the new game's snapshot";
        EXPECT_EQ(label->getParent(), nullptr);
    }
}

TEST_F(EndGameTest, RestartDuringTheBonusKeepsItsPieceAndStillPaysTheCoins) {
    writeSetting(SettingsKeys::coinNum, 5);
    GameHallLayer* hall = makeHall();
    state()->score = 100;
    state()->restartGame(false);
    advance(1);
    dispatch("reCreate", "restart");
    const eng::RefPtr<DiceShape> dealt(piece(hall));
    ASSERT_TRUE(dealt);
    const size_t steps = UserReplayTool::getInstance()->finishedStepCount();
    // The player holds the restart's piece when the bonus game would have dealt its own.
    advance(0.3);
    touchDown(worldOf(dealt->getTopDice()));
    frames(1);
    ASSERT_TRUE(state()->inputLocked());
    advance(2.8);
    EXPECT_EQ(piece(hall), dealt.get());
    EXPECT_EQ(state()->coinNum, 5 + 20);
    EXPECT_EQ(UserReplayTool::getInstance()->finishedStepCount(), steps);
}

TEST_F(EndGameTest, OnlyGamesAfterTheTutorialsOwnMayOpenTheTaskCalendarByThemselves) {
    GameHallLayer* hall = makeHall();
    // A hall that ran the tutorial instead of the sign-in.
    advance(0.6);
    hall->removeChildByName("signLayer");
    state()->taskAutoOpenReady = false;
    hall->tutorial().noteRan();
    // The tutorial's game is followed by the sign-in's turn: the calendar stays shut.
    state()->restartGame(false);
    advance(0.68);
    EXPECT_TRUE(hall->tutorial().ran());
    EXPECT_EQ(hall->getChildByName("signLayer"), nullptr);
    advance(0.05);
    EXPECT_FALSE(hall->tutorial().ran());
    EXPECT_NE(hall->getChildByName("signLayer"), nullptr);
    EXPECT_FALSE(state()->taskAutoOpenReady);
    // The next new game is an ordinary one.
    state()->restartGame(false);
    advance(0.75);
    EXPECT_TRUE(state()->taskAutoOpenReady);
}

TEST_F(EndGameTest, RestartFromTheSettingsReportsTheGameAndDealsAtOnce) {
    GameHallLayer* hall = makeHall();
    advance(0.3);
    const eng::RefPtr<DiceShape> old(piece(hall));
    const int top = old->getTopColorType();
    state()->coinNum = 33;
    state()->additemList("ARM");
    advance(2);

    dispatch("reCreate", "restart");
    DiceShape* dealt = piece(hall);
    ASSERT_NE(dealt, nullptr);
    EXPECT_NE(dealt, old.get());
    EXPECT_EQ(state()->gameTime, 0);

    const auto reports = sent("game_restart");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(keysOf(reports[0]), kGameReportKeys);
    EXPECT_EQ(valueOf(reports[0], "coin_num"), "33");
    EXPECT_EQ(valueOf(reports[0], "stay_time"), "2");
    EXPECT_EQ(valueOf(reports[0], "use_item"), "ARM");
    // The set-up's board snapshot, then the piece that was in the tray.
    const std::string steps = valueOf(reports[0], "game_step");
    EXPECT_EQ(steps.find("{\"OneGameDataArray\":[{\"startCoinNum\""), 0u) << steps;
    EXPECT_NE(steps.find("\"FstType\":\"" + std::to_string(top) + "\""), std::string::npos) << steps;
    // A new record starts from the (empty) board.
    EXPECT_EQ(UserReplayTool::getInstance()->finishedStepCount(), 1u);
    EXPECT_NE(UserReplayTool::getInstance()->getGameReplayData().find("\"startCoinNum\":\"33\""),
              std::string::npos);
}

TEST_F(EndGameTest, GameStartedAfterALossIsSavedAgain) {
    struct Case {
        int lostScore;
        double dealtAfter;  // the new game's first piece comes this much later
    };
    for (const Case c : {Case{20, 0}, Case{100, 4}}) {
        SCOPED_TRACE("lost with " + std::to_string(c.lostScore));
        resetState();
        scene()->removeAllChildren();
        GameHallLayer* hall = makeHall();
        state()->score = c.lostScore;
        lose(hall);
        advance(0.85);
        state()->boardDice.clear();  // blown away meanwhile
        state()->restartGame(false);
        // The fresh game is on record at once, also while the bonus coins fly before its first
        // piece, and every later background saves it.
        EXPECT_TRUE(saving());
        EXPECT_NE(saved().find("\"Score\": 0"), std::string::npos) << saved();
        if (c.dealtAfter > 0) {
            advance(c.dealtAfter + 0.1);
            EXPECT_EQ(saved().find("\"Top\": 0"), std::string::npos) << "its first piece: " << saved();
        }
        EXPECT_TRUE(saving());
        fill(hall, {21}, 4);
        dispatch("saveToFile");
        EXPECT_NE(saved().find("\"pos\": \"21\""), std::string::npos) << saved();
    }
}

TEST_F(EndGameTest, EndScreenEventShakesTheBoardSixSecondsLaterForANewBest) {
    for (bool newBest : {false, true}) {
        SCOPED_TRACE(newBest ? "new best" : "no new best");
        resetState();
        scene()->removeAllChildren();
        GameHallLayer* hall = makeHall();
        state()->isNewBest = newBest;
        dispatch("downAndOver");
        advance(2.55);
        EXPECT_NE(hall->getChildByName("gameOverLayer"), nullptr);
        advance(6 - 2.55);
        EXPECT_EQ(hall->getPosition(), eng::Vec2());
        advance(0.1);
        EXPECT_EQ(hall->getPosition() != eng::Vec2(), newBest);
    }
}

TEST_F(EndGameTest, HallEventsClearTheBoardAndCloseTheSettingsPanel) {
    GameHallLayer* hall = makeHall();
    fill(hall, {0, 1, 2}, 2);
    dispatch("startRota");
    EXPECT_EQ(state()->boardDice.size(), 3u);
    advance(1.02);
    EXPECT_TRUE(state()->boardDice.empty());

    fill(hall, {3}, 5);
    dispatch("alldiceRemove");
    EXPECT_TRUE(state()->boardDice.empty());

    scene()->removeAllChildren();
    resetState();
    auto* fromFile =
        dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
    ASSERT_NE(fromFile, nullptr);
    scene()->addChild(fromFile);
    dispatch("closeSetup");
    EXPECT_EQ(eng::SceneAnimationManager::of(fromFile)->getRunningSequenceName(), "setout");
}

}  // namespace

// Without its end screen a lost game still ends: the best is kept, the game reported, and a new
// game starts as by "play again"; nothing stays held.
TEST_F(EndGameTest, AnEndScreenThatCannotBeLoadedStartsANewGameAsByPlayAgain) {
    breakSceneFile("GameOverLayer");
    GameHallLayer* hall = makeHall();
    state()->rescueUsed = true;
    state()->score = 80;
    writeSetting(SettingsKeys::BestScore, 50);
    lose(hall);
    advance(6);
    EXPECT_EQ(hall->getChildByName("gameOverLayer"), nullptr);
    EXPECT_EQ(readSetting(SettingsKeys::BestScore), 80);
    EXPECT_EQ(sent("game_over").size(), 1u);
    EXPECT_EQ(state()->score, 0);
    advance(6);  // the new game's bonus flies in, then its first piece is dealt
    EXPECT_FALSE(state()->inputLocked()) << testing::PrintToString(InputHolds::getInstance()->owners());
    EXPECT_NE(piece(hall), nullptr);
}
