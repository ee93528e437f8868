// Nothing a player earns is lost: a purchase, an armed item, a hand-back, a duck's gift, coins at the
// cap and a new best score, each left (the background save) or killed (no save at all) at moments of
// its flight, then started again on the same store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AudioCtrl.h"
#include "Classes/ItemInfo.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/events/KeyPress.h"
#include "engine/ui/Control.h"
#include "hall_fixture.h"
#include "recording_host.h"

namespace {

using Event = eng::Control::EventType;

// What a start finds of what the player owns.
struct Owned {
    std::vector<int> items;  // owned counts of items 1..3
    int tray = 0;            // the tray piece's kind (1, 2 or 100..105), 0 for none
    int coins = 0;
    float duck = 0;
    bool duckWaits = false;
    // Items owned plus the one armed in the tray.
    int itemsWithArmed() const { return items[0] + items[1] + items[2] + (ItemInfo::ofKind(tray) ? 1 : 0); }
};

std::string describe(const Owned& o) {
    return "items " + std::to_string(o.items[0]) + "," + std::to_string(o.items[1]) + "," +
           std::to_string(o.items[2]) + ", tray " + std::to_string(o.tray) + ", coins " +
           std::to_string(o.coins) + ", duck " + std::to_string(o.duck) + (o.duckWaits ? " waiting" : "");
}

enum class Exit { Left, Killed };
const Exit kExits[] = {Exit::Left, Exit::Killed};
const char* nameOf(Exit exit) {
    return exit == Exit::Left ? "left" : "killed";
}

}  // namespace

// The real hall from its scene file; starting again builds a new one on the same store.
class EarningsTest : public HostedHallTest {
  protected:
    void SetUp() override {
        HostedHallTest::SetUp();
        host.remote = {
            {"CoinPercent", 0}, {"ShowGradeScore", 1000}, {"BuyItemNum", 1}, {"RwdAddCoinNum", 1000}};
        writeSetting(SettingsKeys::newOneDuck, true);
        writeSetting(SettingsKeys::newOneMGC, true);
    }

    // A first start on a store holding these counts and coins, and no saved game.
    void startWith(const std::vector<int>& items, int coins) {
        resetState();
        state()->rescueUsed = false;
        scene()->removeAllChildren();
        writeSetting(SettingsKeys::DiceInfo, std::string());
        for (int i = 0; i < 3; ++i) writeSetting(SettingsKeys::itemNum[i], items[i]);
        writeSetting(SettingsKeys::coinNum, coins);
        openHall();
    }
    void openHall() { hall = loadHall(); }
    // Leaves the app (the background save) or is killed (nothing more written), then starts again.
    Owned exitAndStartAgain(Exit exit) {
        if (exit == Exit::Left) dispatch("saveToFile");
        resetState();
        scene()->removeAllChildren();
        openHall();
        return owned();
    }
    Owned owned() const {
        Owned o;
        o.items = {state()->itemCounts[0], state()->itemCounts[1], state()->itemCounts[2]};
        const DiceShape* p = piece(hall);
        o.tray = p ? p->getShapeType() : 0;
        o.coins = state()->coinNum;
        o.duck = state()->duckPercent;
        o.duckWaits = hall->getChildByName("DuckAlive") != nullptr;
        return o;
    }

    void press(eng::Node* in, const std::string& selector) {
        eng::Control* control = in ? controlFor(in, selector) : nullptr;
        ASSERT_NE(control, nullptr) << selector;
        control->sendEvent(Event::TouchDown);
        control->sendEvent(Event::TouchUpInside);
    }
    void arm(int slot) { press(hall, "ItemUse" + std::to_string(slot)); }
    // The armed item dropped on the open bar, as a finger does it.
    void handBackByDrag() { releaseAt(hall, worldOf(hall->member("item1")->getParent())); }
    // A merge-free single of value 5 on station 22, dropped by a finger (the next deal comes 0.4 s later).
    void dropSingle(int tag = 22, int value = 5) {
        state()->forcedTopValue = value;
        state()->forcedSingleKind = true;
        hall->createRandomChoice(DiceShape::kSingle);
        advance(0.3);
        dropOnStation(hall, tag);
    }
    // The duck waits beside a full meter, stored so.
    void bringDuck() {
        state()->duckPercent = 99;
        hall->score().scoreChangeFunc(3);
        advance(1);
        ASSERT_NE(hall->getChildByName("DuckAlive"), nullptr);
        dispatch("saveToFile");
    }

    GameHallLayer* hall = nullptr;
};

TEST_F(EarningsTest, APurchaseIsStoredWithItsCoinsAtOnce) {
    for (Exit exit : kExits)
        for (double at : {0.0, 0.05, 0.7, 1.5}) {
            SCOPED_TRACE(std::string(nameOf(exit)) + " " + std::to_string(at) + " s after the purchase");
            startWith({0, 0, 0}, 1000);
            arm(1);  // none left: the arm's shop opens
            advance(0.1);
            press(hall->getChildByName("tipLayer"), "ybtn");
            advance(at);
            const Owned back = exitAndStartAgain(exit);
            EXPECT_EQ(back.coins, 200) << describe(back);
            EXPECT_EQ(back.items, (std::vector<int>{1, 0, 0})) << describe(back);
        }
}

TEST_F(EarningsTest, ArmingAndHandingBackKeepEveryItemAtEveryMoment) {
    struct Timeline {
        const char* name;
        bool handBack;
        int tray;  // what the tray holds once it is done
    };
    const Timeline timelines[] = {
        {"armed", false, 103},
        {"handed back by a drop on the bar", true, 0},
    };
    for (const Timeline& t : timelines)
        for (Exit exit : kExits)
            for (double at : {0.0, 0.05, 0.12, 0.15, 0.5}) {
                SCOPED_TRACE(std::string(t.name) + ", " + nameOf(exit) + " " + std::to_string(at) +
                             " s later");
                startWith({2, 0, 1}, 0);
                arm(1);
                advance(0.3);
                if (t.handBack) handBackByDrag();
                advance(at);
                const Owned back = exitAndStartAgain(exit);
                EXPECT_EQ(back.itemsWithArmed(), 3) << describe(back);
                if (t.tray)
                    EXPECT_EQ(back.tray, t.tray) << describe(back);
                else
                    EXPECT_FALSE(ItemInfo::ofKind(back.tray)) << describe(back);
            }
}

TEST_F(EarningsTest, AnItemPressedBetweenADropAndTheNextDealStaysInTheTray) {
    // The move merges nothing but is unsettled until its check has run, 0.3 s after the drop; the
    // deal was due 0.4 s after it.
    for (double pressedAt : {0.0, 0.1, 0.29, 0.35, 0.39}) {
        SCOPED_TRACE("pressed " + std::to_string(pressedAt) + " s after the drop");
        for (Exit exit : kExits)
            for (double leftAt : {0.05, 0.5, 2.0}) {
                SCOPED_TRACE(std::string(nameOf(exit)) + " " + std::to_string(leftAt) + " s after the press");
                startWith({1, 0, 0}, 0);
                dropSingle();
                advance(pressedAt);
                ASSERT_EQ(piece(hall), nullptr);
                arm(1);
                advance(leftAt);
                EXPECT_EQ(owned().tray, 103) << "the deal covered the item";
                const Owned back = exitAndStartAgain(exit);
                EXPECT_EQ(back.itemsWithArmed(), 1) << describe(back);
                EXPECT_EQ(back.tray, 103) << describe(back);
            }
    }
}

TEST_F(EarningsTest, AGiftTakenBetweenADropAndTheNextDealStaysInTheTray) {
    for (double takenAt : {0.0, 0.2, 0.39}) {
        SCOPED_TRACE("taken " + std::to_string(takenAt) + " s after the drop");
        startWith({0, 0, 0}, 0);
        bringDuck();
        dropSingle();
        advance(takenAt);
        dispatch("randomChoice1");
        advance(1);
        EXPECT_EQ(owned().tray, 100) << "the deal covered the gift";
        EXPECT_EQ(exitAndStartAgain(Exit::Killed).tray, 100);
    }
}

TEST_F(EarningsTest, AnItemArmedWhileAHandedBackOneShrinksIsNotCountedTwice) {
    for (double armedAt : {0.0, 0.05, 0.12}) {
        SCOPED_TRACE("armed " + std::to_string(armedAt) + " s after the hand-back");
        startWith({2, 1, 0}, 0);
        arm(1);
        advance(0.3);
        handBackByDrag();
        advance(armedAt);
        arm(2);
        advance(1);
        const Owned now = owned();
        EXPECT_EQ(now.tray, 104) << "the hand-back's deal covered the bomb";
        EXPECT_EQ(now.itemsWithArmed(), 3) << describe(now);
        EXPECT_EQ(exitAndStartAgain(Exit::Killed).itemsWithArmed(), 3);
    }
}

TEST_F(EarningsTest, AGiftIsInTheTrayWithAnEmptyMeterOrStillWaiting) {
    struct Timeline {
        const char* name;
        std::vector<int> items;
        bool armFirst;
    };
    for (const Timeline& t :
         {Timeline{"over a piece", {0, 0, 0}, false}, Timeline{"over an armed arm", {1, 0, 0}, true}})
        for (Exit exit : kExits)
            for (double at : {0.0, 0.05, 0.12, 0.3, 0.6}) {
                SCOPED_TRACE(std::string(t.name) + ", " + nameOf(exit) + " " + std::to_string(at) +
                             " s after the gift");
                startWith(t.items, 0);
                if (t.armFirst) {
                    arm(1);
                    advance(0.3);
                }
                bringDuck();
                dispatch("randomChoice3");  // the row breaker
                advance(at);
                const Owned back = exitAndStartAgain(exit);
                EXPECT_EQ(back.tray, 102) << describe(back);
                EXPECT_EQ(back.duck, 0) << describe(back);
                EXPECT_FALSE(back.duckWaits) << describe(back);
                // An arm the gift replaced went back to the bar.
                EXPECT_EQ(back.items, t.items) << describe(back);
            }
}

TEST_F(EarningsTest, TheMagicBoxGiftComesBackAsTheGift) {
    startWith({0, 0, 0}, 0);
    bringDuck();
    dispatch("randomChoice2");
    advance(0.5);
    ASSERT_EQ(owned().tray, DiceShape::kMagicBoxItem);
    EXPECT_NE(readSetting(SettingsKeys::DiceInfo).find("\"Top\": 101"), std::string::npos);
    for (Exit exit : kExits) {
        SCOPED_TRACE(nameOf(exit));
        EXPECT_EQ(exitAndStartAgain(exit).tray, DiceShape::kMagicBoxItem);
    }
}

TEST_F(EarningsTest, AnItemCannotBeArmedOverAWaitingGift) {
    startWith({1, 0, 0}, 0);
    bringDuck();
    dispatch("randomChoice1");
    advance(0.5);
    const eng::Vec2 at = piece(hall)->getPosition();
    arm(1);
    advance(0.1);
    EXPECT_EQ(owned().tray, 100) << "the gift stays";
    EXPECT_EQ(owned().items, (std::vector<int>{1, 0, 0}));
    advance(0.5);
    EXPECT_EQ(piece(hall)->getPosition(), at) << "the refusing shake ends where it began";
}

TEST_F(EarningsTest, ARestartFromTheSettingsGivesTheArmedItemBack) {
    startWith({2, 0, 0}, 0);
    arm(1);
    advance(0.3);
    state()->restartGame(true);
    advance(0.5);
    EXPECT_EQ(owned().items, (std::vector<int>{2, 0, 0}));
    EXPECT_FALSE(ItemInfo::ofKind(owned().tray));
    EXPECT_EQ(exitAndStartAgain(Exit::Killed).items, (std::vector<int>{2, 0, 0}));

    // A duck's gift stays in the tray for the new game.
    bringDuck();
    dispatch("randomChoice3");
    advance(0.5);
    state()->restartGame(true);
    advance(0.5);
    EXPECT_EQ(owned().tray, 102);
    EXPECT_EQ(exitAndStartAgain(Exit::Killed).tray, 102);
}

TEST_F(EarningsTest, AnItemArmedDuringTheNewGameBonusIsSavedAndSavingGoesOn) {
    startWith({1, 0, 0}, 0);
    state()->score = 100;  // a bonus of 20 coins, the new game's first piece 4 s later
    hall->end().toGameOver();
    advance(0.85);
    for (const auto& die : state()->boardDice) die->removeFromParent();
    state()->restartGame(false);
    advance(1);
    arm(1);
    advance(4);
    EXPECT_EQ(owned().tray, 103) << "the bonus's deal covered the item";
    const Owned back = exitAndStartAgain(Exit::Killed);
    EXPECT_EQ(back.tray, 103) << describe(back);
    EXPECT_EQ(back.coins, 20);
    // Saving is on for the game: its moves are stored.
    hall->save().placeRestoredDice(21, 4);
    dispatch("saveToFile");
    EXPECT_NE(readSetting(SettingsKeys::DiceInfo).find("\"pos\": \"21\""), std::string::npos);
}

TEST_F(EarningsTest, AMergeAtTheCoinCapNeverStoresFewerCoinsThanBefore) {
    for (double at : {0.31, 0.5, 0.9, 3.0}) {
        SCOPED_TRACE("left " + std::to_string(at) + " s after the drop");
        startWith({0, 0, 0}, 99995);
        hall->save().placeRestoredDice(11, 4);
        hall->save().placeRestoredDice(21, 4, true);
        dropSingle(12, 4);
        advance(at);
        EXPECT_GE(readSetting(SettingsKeys::coinNum), 99995);
        const Owned back = exitAndStartAgain(Exit::Left);
        EXPECT_GE(back.coins, 99995);
        EXPECT_LE(back.coins, GameState::kMaxCoins);
    }
}

TEST_F(EarningsTest, StoredCountsOutsideTheirRangeAreClamped) {
    startWith({-3, 5000, 4}, 0);
    EXPECT_EQ(owned().items, (std::vector<int>{0, 999, 4}));
    // The arm ran out: its shop opens instead of arming.
    arm(1);
    advance(0.1);
    EXPECT_NE(hall->getChildByName("tipLayer"), nullptr);
}

TEST_F(EarningsTest, ANewBestIsStoredAtTheLossBeforeTheContinueOffer) {
    startWith({0, 0, 0}, 0);
    writeSetting(SettingsKeys::BestScore, 300);
    state()->score = 450;
    hall->end().toGameOver();
    EXPECT_EQ(readSetting(SettingsKeys::BestScore), 450);
    advance(0.9);
    ASSERT_NE(hall->getChildByName("countDownLayer"), nullptr);
    exitAndStartAgain(Exit::Killed);
    EXPECT_EQ(readSetting(SettingsKeys::BestScore), 450);
}

TEST_F(EarningsTest, EnterDropsAnItemPieceAndBackspaceHandsTheArmedItemBack) {
    startWith({2, 0, 0}, 0);
    hall->save().placeRestoredDice(22, 3);  // the cursor's station at the centre holds a die
    arm(1);
    advance(0.05);  // still sliding into the tray
    dispatch(eng::kEventKeyPressed, "Backspace");
    advance(0.5);
    EXPECT_EQ(owned().items, (std::vector<int>{2, 0, 0}));
    EXPECT_FALSE(ItemInfo::ofKind(owned().tray));
    EXPECT_EQ(exitAndStartAgain(Exit::Killed).items, (std::vector<int>{2, 0, 0}));

    hall->save().placeRestoredDice(22, 3);
    arm(1);
    advance(0.3);
    dispatch(eng::kEventKeyPressed, "Left");  // the cursor on 21, empty
    dispatch(eng::kEventKeyPressed, "Return");
    EXPECT_EQ(piece(hall), nullptr) << "the arm was not dropped";
    EXPECT_FALSE(hall->effectsIdle()) << "its effect runs";
    EXPECT_EQ(owned().items, (std::vector<int>{1, 0, 0}));

    // A gift drops the same way.
    advance(6);
    bringDuck();
    dispatch("randomChoice1");
    advance(0.1);
    dispatch(eng::kEventKeyPressed, "Return");
    EXPECT_EQ(piece(hall), nullptr) << "the gift was not dropped";
}
