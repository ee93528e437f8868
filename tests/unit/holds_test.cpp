// Input holds: each holder lets go of its own hold only, and the hall's board and buttons take
// input only when none is left, whatever order the holders end in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AdUtil.h"
#include "Classes/InputHolds.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/RewardCoinLayer.h"
#include "Classes/SettingLayer.h"
#include "Classes/UserBehaviorActive.h"
#include "engine/ui/Control.h"
#include "hall_fixture.h"
#include "recording_host.h"

using Strings = std::vector<std::string>;

TEST(InputHoldsTest, EachHoldIsLetGoOnlyByItself) {
    InputHolds* holds = InputHolds::getInstance();
    holds->clear();
    InputHolds::Hold first = holds->take("blast");
    InputHolds::Hold second = holds->take("blast");  // two blasts at once: two holds
    auto carried = holds->takeShared("bonus");
    EXPECT_EQ(holds->owners(), (Strings{"blast", "blast", "bonus"}));

    first.release();
    first.release();  // twice: still only its own
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(second.held());
    carried.reset();  // a dropped action lets its hold go
    EXPECT_EQ(holds->owners(), Strings{"blast"});

    InputHolds::Hold moved = std::move(second);
    EXPECT_TRUE(holds->any());
    moved = holds->take("panel");  // taking over lets go of what it held
    EXPECT_EQ(holds->owners(), Strings{"panel"});
    { InputHolds::Hold scoped = holds->take("drag"); }
    EXPECT_EQ(holds->owners(), Strings{"panel"});
    holds->clear();
    EXPECT_FALSE(moved.held());
    EXPECT_FALSE(holds->any());
}

// The hall from its scene file, with its pause button, "+" and settings panel.
class HoldsTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        HostBridge::getInstance()->setHost(&host);
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        state()->rewardCoinProgress = 100;
        hall = dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
        ASSERT_NE(hall, nullptr);
        scene()->addChild(hall);
        advance(1);
        ASSERT_NE(piece(hall), nullptr);
        ASSERT_FALSE(state()->inputLocked());
    }
    void TearDown() override {
        HostBridge::getInstance()->setHost(nullptr);
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        HallTest::TearDown();
    }

    // A press of a hall button, down and up in this frame; its action runs 0.06 s later.
    void pressNow(const char* selector) {
        auto handler = hall->resolveSelector(hall, selector);
        ASSERT_TRUE(handler) << selector;
        handler(hall, eng::Control::EventType::TouchDown);
        handler(hall, eng::Control::EventType::TouchUpInside);
    }
    SettingLayer* panel() const { return dynamic_cast<SettingLayer*>(hall->member("setup")); }
    bool panelOpen() const { return panel()->isVisible(); }
    RewardCoinLayer* coinOffer() const {
        return dynamic_cast<RewardCoinLayer*>(hall->getChildByName("RewardCoinLayer"));
    }
    // Opens one popup through its hall button.
    void open(const std::string& popup) {
        pressNow(popup == "settings" ? "setbtn" : "addbtn");
        advance(0.1);
        ASSERT_TRUE(popup == "settings" ? panelOpen() : coinOffer() != nullptr) << popup;
    }
    void close(const std::string& popup) {
        if (popup == "settings") {
            auto handler = panel()->resolveSelector(panel(), "close");
            handler(panel(), eng::Control::EventType::TouchUpInside);
        } else {
            auto handler = coinOffer()->resolveSelector(coinOffer(), "xbtn");
            handler(coinOffer(), eng::Control::EventType::TouchUpInside);
        }
        advance(0.6);
    }
    // Whether a drag of the tray piece onto station `tag` places it.
    bool dragPlaces(int tag) {
        const size_t before = state()->boardDice.size();
        dropOnStation(hall, tag);
        advance(0.5);
        return state()->boardDice.size() > before;
    }

    RecordingHost host;
    GameHallLayer* hall = nullptr;
};

TEST_F(HoldsTest, TheBlastEndingUnderAPopupLeavesThePopupHoldingTheBoard) {
    for (const std::string& popup : Strings{"settings", "coin offer"}) {
        SCOPED_TRACE(popup);
        state()->clearBoard();
        hall->save().placeRestoredDice(11, 7);
        hall->save().placeRestoredDice(21, 7);
        state()->forcedTopValue = 7;
        hall->createRandomChoice(DiceShape::kSingle);
        advance(0.3);
        dropOnStation(hall, 12);
        open(popup);  // before the blast takes its hold 0.45 s after the landing
        advance(1);
        ASSERT_EQ(state()->boardDice.size(), 0u) << "the blast went off";
        advance(3);
        ASSERT_EQ(hall->getChildByName("MagicBoxRota"), nullptr) << "the blast is over";
        EXPECT_EQ(InputHolds::getInstance()->owners(),
                  Strings{popup == "settings" ? "settings panel" : "coin offer"});
        EXPECT_FALSE(dragPlaces(33)) << "placed behind the popup";
        close(popup);
        EXPECT_FALSE(state()->inputLocked());
        EXPECT_TRUE(dragPlaces(33));
    }
}

TEST_F(HoldsTest, AButtonsDelayedActionIsRefusedWhileADragHolds) {
    // The press is free, but the piece is taken before the action runs: no popup over the drag,
    // and the drag's end leaves nothing held.
    for (const char* selector : {"setbtn", "addbtn"}) {
        SCOPED_TRACE(selector);
        const eng::Vec2 from = worldOf(piece(hall)->getTopDice());
        pressNow(selector);
        touchDown(from);
        advance(0.1);
        EXPECT_EQ(InputHolds::getInstance()->owners(), Strings{"drag"});
        EXPECT_FALSE(panelOpen());
        EXPECT_EQ(coinOffer(), nullptr);
        touchMove(from + eng::Vec2(0, 40));
        touchUp(from + eng::Vec2(0, 40));
        advance(0.5);
        EXPECT_FALSE(state()->inputLocked());
    }
}

TEST_F(HoldsTest, PlusAndPausePressedInOneFrameOpenOnePopup) {
    for (const Strings& order : {Strings{"addbtn", "setbtn"}, Strings{"setbtn", "addbtn"}}) {
        SCOPED_TRACE(order[0]);
        for (const std::string& selector : order) pressNow(selector.c_str());
        advance(0.1);
        const bool coins = coinOffer() != nullptr;
        EXPECT_NE(coins, panelOpen()) << "exactly one popup";
        EXPECT_EQ(coins, order[0] == "addbtn") << "the first press wins";
        EXPECT_EQ(InputHolds::getInstance()->owners().size(), 1u);
        close(coins ? "coin offer" : "settings");
        EXPECT_FALSE(state()->inputLocked());
    }
}
