// The hall's set-up, its "saveToFile" handler, the saved board and tray coming back, and the hall
// and game scene built from their scene files through the registry.
#include "Classes/AudioCtrl.h"
#include "Classes/GameScene.h"
#include "Classes/HallBoard.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/RotiDiceLayer.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/core/Director.h"
#include "engine/platform/Settings.h"
#include "engine/scene/NodeLoaderLibrary.h"
#include "engine/scene/SceneReader.h"
#include "hall_fixture.h"
#include "support/Pictures.h"

namespace {

class HallSetUpTest : public HallTest {
  protected:
    static size_t saveListeners() {
        return eng::Director::getInstance()->getEventDispatcher().countCustomEventListeners("saveToFile");
    }
    // A second run of the game: a fresh state and a fresh hall over the same settings store.
    GameHallLayer* relaunch() {
        // The reset comes first and drops the state's references to the old board, stations and
        // dice. Then the old hall leaves the scene, and makeHall() runs the set-up that reads the
        // store. Pointers to the old hall must not be used after this.
        resetState();
        scene()->removeAllChildren();
        return makeHall();
    }
};

TEST_F(HallSetUpTest, SetUpTakesTheBoardReadsTheStoreAndDealsAPiece) {
    writeSetting(SettingsKeys::coinNum, 120);
    writeSetting(SettingsKeys::itemNum[0], 2);
    writeSetting(SettingsKeys::itemNum[2], 5);
    // The stored flag is the reverse of the run-time one: true here makes the set-up leave
    // AudioCtrl::isEffectOn false.
    writeSetting(SettingsKeys::effect, true);
    // The set-up is held back so that the dimmer and the panel can be bound first. It gives them
    // z-orders 1000 and 1001, which keeps the panel drawn above the dimmer.
    GameHallLayer* hall = makeHall(false);
    eng::Sprite* dimmer = eng::Sprite::create("board_bg.png");
    bind(hall, "bgcolor", dimmer, {320, 694});
    bind(hall, "setup", eng::Node::create(), {320, -700});
    hall->onNodeLoaded(hall);

    EXPECT_EQ(state()->boardNode.get(), hall);
    EXPECT_EQ(state()->boardOrigin, eng::Vec2(kOriginX, kOriginY));
    EXPECT_EQ(hall->member("bigDuck")->getName(), "bigDuck");
    EXPECT_EQ(hall->member("nShape")->getName(), "nodeShape");
    EXPECT_EQ(dimmer->getLocalZOrder(), 1000);
    EXPECT_EQ(hall->member("setup")->getLocalZOrder(), 1001);
    EXPECT_EQ(state()->coinNum, 120);
    EXPECT_EQ(state()->itemCounts[0], 2);
    EXPECT_EQ(state()->itemCounts[1], 0);
    EXPECT_EQ(state()->itemCounts[2], 5);
    EXPECT_FALSE(AudioCtrl::isEffectOn);
    EXPECT_EQ(state()->stations.size(), 25u);
    ASSERT_NE(piece(hall), nullptr);
    EXPECT_EQ(piece(hall)->getLocalZOrder(), 104);
    EXPECT_EQ(piece(hall)->getPosition(), eng::Vec2(kTrayX, kTrayY - 5));
    EXPECT_TRUE(hall->isScheduled("saveTime"));
    EXPECT_TRUE(hall->isScheduled("timer"));
    // The first snapshot of the game goes to the replay record.
    EXPECT_EQ(UserReplayTool::getInstance()->finishedStepCount(), 1u);

    advance(1.01);
    EXPECT_EQ(dimmer->getOpacity(), 0);
    EXPECT_EQ(state()->gameTime, 1);
    // AudioCtrl's switches are static and resetState() leaves them alone, so this test puts the
    // stored flag and the live one back itself.
    writeSetting(SettingsKeys::effect, false);
    AudioCtrl::applySoundSwitch();
}

// With two listeners a save would run twice, so replacing the hall must leave the count at one.
// Station 13 is filled only on the second hall, so finding it in the record shows which board was
// written.
TEST_F(HallSetUpTest, SaveToFileIsAnsweredOnceEvenWhenAHallIsMadeAgain) {
    makeHall();
    EXPECT_EQ(saveListeners(), 1u);
    GameHallLayer* second = relaunch();
    EXPECT_EQ(saveListeners(), 1u);
    fill(second, {13}, 5);
    dispatch("saveToFile");
    const std::string saved = readSetting(SettingsKeys::DiceInfo);
    EXPECT_NE(saved.find("\"pos\": \"13\""), std::string::npos) << saved;
    // While the first-run tutorial runs nothing is saved.
    writeSetting(SettingsKeys::DiceInfo, std::string());
    state()->tutorialStep = 2;
    dispatch("saveToFile");
    EXPECT_EQ(readSetting(SettingsKeys::DiceInfo), "");
}

TEST_F(HallSetUpTest, TheColourBlindSwitchRepaintsTheBoardAndTheTray) {
    GameHallLayer* hall = makeHall();
    fill(hall, {23}, 3);
    fill(hall, {24}, 7);
    state()->forcedTopValue = 2;
    state()->forcedDownValue = 5;
    DiceShape* pair = deal(hall);
    advance(0.3);
    const std::pair<eng::Node*, const char*> dice[] = {{state()->boardDice[0].get(), "ui1/dice3"},
                                                       {state()->boardDice[1].get(), "ui1/dice7"},
                                                       {pair->getTopDice(), "ui1/dice2"},
                                                       {pair->getDownDice(), "ui1/dice5"}};
    for (const bool on : {true, false}) {
        writeSetting(SettingsKeys::colourBlindDice, on);
        dispatch("diceLook");
        for (const auto& [die, picture] : dice) {
            // The magic box keeps its own look.
            const bool marked = on && std::string(picture) != "ui1/dice7";
            EXPECT_EQ(shownPicture(dynamic_cast<eng::Sprite*>(die)),
                      picturePath(std::string(picture) + (marked ? "_cb.png" : "_1.png")))
                << picture << (on ? " on" : " off");
        }
    }
}

TEST_F(HallSetUpTest, SavedBoardComesBackWithItsSevenAndItsCoin) {
    GameHallLayer* hall = makeHall();
    state()->score = 140;
    fill(hall, {23}, 7);
    hall->save().placeRestoredDice(4, 2, true);
    fill(hall, {40}, 6);
    dispatch("saveToFile");

    GameHallLayer* again = relaunch();
    EXPECT_EQ(state()->score, 140);
    ASSERT_EQ(state()->boardDice.size(), 3u);
    const struct {
        int tag, value;
        bool coin;
    } expected[] = {{23, 7, false}, {4, 2, true}, {40, 6, false}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.tag);
        eng::Node* die = state()->boardDice[i].get();
        EXPECT_EQ(die->getParent(), again);
        EXPECT_EQ(die->getName(), Station::keyOf(e.tag));
        EXPECT_EQ(die->getTag(), e.value);
        EXPECT_EQ(die->getLocalZOrder(), 55 - e.tag);
        EXPECT_EQ(die->getPosition(), centreOf(station(again, e.tag)));
        EXPECT_EQ(die->getContentSize(), eng::Size(92, 104));
        EXPECT_TRUE(state()->boardDice.isTaken(e.tag));
        EXPECT_EQ(die->getChildByName("hasCoin") != nullptr, e.coin);
        EXPECT_EQ(die->getChildByName("shadow") == nullptr, e.value == 7);
    }
    advance(3);
    EXPECT_GT(state()->boardDice[0]->getNumberOfRunningActions(), 0u);  // the magic box keeps turning
    const std::string snapshot = UserReplayTool::getInstance()->getGameReplayData();
    EXPECT_NE(snapshot.find("{\"hasCoin\":true,\"pos\":\"04\",\"color\":\"2\"}"), std::string::npos)
        << snapshot;
}

// A saved piece comes back through the same forced values a test can set: the load fills them, the
// set-up's first deal uses them, and they are 0 again afterwards, so later deals are drawn by the
// usual rules.
TEST_F(HallSetUpTest, SavedTrayPieceIsDealtFirstThenPiecesAreDrawnAgain) {
    const struct {
        const char* what;
        int top, down;
        bool pair;
    } cases[] = {{"pair", 3, 5, true}, {"pair with a 7", 7, 2, true}, {"single", 4, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // From the second case on, this relaunch deals the piece saved by the case before. The
        // forced values are therefore set after it, and the explicit deal() puts this case's piece
        // in the tray.
        GameHallLayer* hall = relaunch();
        state()->forcedTopValue = c.top;
        state()->forcedDownValue = c.down;
        state()->forcedSingleValue = c.pair ? 0 : 4;  // a single that stays single, to save it as one
        deal(hall);
        dispatch("saveToFile");

        GameHallLayer* again = relaunch();
        DiceShape* first = piece(again);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getTopColorType(), c.top);
        if (c.pair) {
            EXPECT_TRUE(first->isPair());
            EXPECT_EQ(first->getDownColorType(), c.down);
        }
        EXPECT_EQ(state()->forcedTopValue, 0);
        EXPECT_EQ(state()->forcedDownValue, 0);
        // The next pieces are drawn: at score 0 only 1s and 2s.
        for (int i = 0; i < 5; ++i) {
            clock().advance(1);
            DiceShape* next = deal(again);
            EXPECT_LE(next->getTopColorType(), 2);
        }
    }
}

TEST_F(HallSetUpTest, SavedPairComesBackTurnedAsItWas) {
    const struct {
        int taps;
        const char* turn;
        eng::Vec2 first, second;  // the dice's places in the piece
    } cases[] = {{0, "Left", {51, 131}, {149, 131}},
                 {1, "Top", {100, 180}, {100, 82}},
                 {2, "Right", {149, 131}, {51, 131}},
                 {3, "Down", {100, 82}, {100, 180}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        GameHallLayer* hall = relaunch();
        state()->forcedTopValue = 3;
        state()->forcedDownValue = 5;
        DiceShape* dealt = deal(hall);
        advance(0.3);
        for (int i = 0; i < c.taps; ++i) {
            dealt->roTaMove();
            advance(0.2);
        }
        ASSERT_EQ(dealt->getNowRotiType(), c.turn);
        dispatch("saveToFile");

        GameHallLayer* again = relaunch();
        DiceShape* restored = piece(again);
        ASSERT_NE(restored, nullptr);
        advance(0.3);
        EXPECT_EQ(restored->getNowRotiType(), c.turn);
        EXPECT_EQ(restored->getTopDice()->getPosition(), c.first);
        EXPECT_EQ(restored->getDownDice()->getPosition(), c.second);
        // Only the saved pair: the next one is dealt as ever.
        clock().advance(1);
        state()->forcedDownValue = 1;
        EXPECT_EQ(deal(again)->getNowRotiType(), "Left");
    }
}

TEST_F(HallSetUpTest, RecordWithoutATopDieRestoresNoPiece) {
    const struct {
        const char* record;
        int top, down;
    } cases[] = {
        {R"({"Score": 12, "Top": 0, "Down": 3, "DuckPercent": 0, "DiceArray": []})", 0, 0},
        {R"({"Score": 12, "Top": 6, "Down": 3, "DuckPercent": 0, "DiceArray": []})", 6, 3},
        {"not json", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        resetState();
        scene()->removeAllChildren();
        writeSetting(SettingsKeys::DiceInfo, std::string(c.record));
        GameHallLayer* hall = makeHall(false);
        hall->board().loadStations();
        hall->save().load();
        EXPECT_EQ(state()->forcedTopValue, c.top);
        EXPECT_EQ(state()->forcedDownValue, c.down);
        EXPECT_TRUE(state()->boardDice.empty());
    }
}

// The reader assigns the named members and then runs the hall's set-up itself, which is why
// stations and a piece exist with no call to onNodeLoaded() here. "GameStartLayer" gives a
// GameHallLayer and "shaizizhuan" a RotiDiceLayer.
TEST_F(HallSetUpTest, RegistryMakesTheHallAndTheEmptyDiceScreenFromSceneFiles) {
    LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
    eng::SceneReader reader(eng::NodeLoaderLibrary::getShared());
    eng::Node* root = reader.readNodeGraphFromString(R"({"root": {"kind": "layer", "class": "GameStartLayer",
        "children": [
          {"kind": "node", "position": [100, 300], "member": {"name": "shockNode"}},
          {"kind": "node", "position": [320, 150], "member": {"name": "nShape"}},
          {"kind": "sprite", "position": [320, 1100], "member": {"name": "trash"}},
          {"kind": "layer", "class": "shaizizhuan", "name": "spin"}
        ]}})",
                                                     "hall");
    auto* hall = dynamic_cast<GameHallLayer*>(root);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(state()->boardOrigin, eng::Vec2(100, 300));
    EXPECT_EQ(state()->stations.size(), 25u);
    // Station centres sit 5 above the grid corner, 300 + 5 = 305. The tray piece goes 5 the other
    // way, 150 - 5 = 145.
    EXPECT_EQ(centreOf(station(hall, 0)), eng::Vec2(100, 305));
    ASSERT_NE(piece(hall), nullptr);
    EXPECT_EQ(piece(hall)->getPosition(), eng::Vec2(320, 145));
    EXPECT_NE(dynamic_cast<RotiDiceLayer*>(hall->getChildByName("spin")), nullptr);
}

TEST_F(HallSetUpTest, GameSceneHoldsTheHallFromItsSceneFile) {
    // Depth testing is switched on first so that the check after create() shows the scene turning
    // it off, not merely a default.
    eng::Director::getInstance()->setDepthTest(true);
    GameScene* game = GameScene::create();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(eng::Director::getInstance()->isDepthTest());
    ASSERT_EQ(game->getChildrenCount(), 1u);
    eng::Node* container = game->getChildren()[0];
    EXPECT_EQ(container->getLocalZOrder(), 1);
    ASSERT_EQ(container->getChildrenCount(), 1u);
    auto* hall = dynamic_cast<GameHallLayer*>(container->getChildren()[0]);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getLocalZOrder(), 1);
    EXPECT_EQ(state()->boardNode.get(), hall);
    for (const char* name : {"shockNode", "nShape", "boardBK", "trash", "bigDuck"})
        EXPECT_NE(hall->member(name), nullptr) << name;
    EXPECT_EQ(state()->stations.size(), 25u);
    EXPECT_NE(piece(hall), nullptr);
}

}  // namespace
