// Coins: the hall's five-digit counter, the delayed credit of a coin flight, the coin offer with its
// bar and rewarded video, and the magic-box help's "showDuck" sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/AdUtil.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/NumberScroller.h"
#include "Classes/RewardCoinLayer.h"
#include "Classes/SettingsKeys.h"
#include "Classes/UserBehaviorActive.h"
#include "engine/core/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/ui/Control.h"
#include "hall_fixture.h"
#include "recording_host.h"

namespace {

using Event = eng::Control::EventType;

// Flying coins are the hall's sprites at draw order 199.
int flyingCoins(eng::Node* hall) {
    int n = 0;
    // The cast is null for a child that is no sprite, and the whole condition adds 0 or 1.
    for (eng::Node* child : hall->getChildren())
        n += dynamic_cast<eng::Sprite*>(child) && child->getLocalZOrder() == 199;
    return n;
}

}  // namespace

// Runs the hall against a recording host, so that ads and analytics can be checked by the strings
// they leave. Time moves only through advance(), which is why the tests can look just before and
// just after a delay.
class CoinsTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        HostBridge::getInstance()->setHost(&host);
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        // A full bar lets a test press the watch button straight away; tests about filling set a
        // lower progress themselves.
        state()->rewardCoinProgress = 100;
        state()->rewardAddCoinNum = 1000;
    }
    void TearDown() override {
        // The bridge holds a pointer to this fixture's own host, so it is cleared before the
        // fixture goes away. The base class is torn down last, the reverse of SetUp.
        HostBridge::getInstance()->setHost(nullptr);
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        HallTest::TearDown();
    }

    // The hall with the coin members where its scene file has them, set up.
    GameHallLayer* makeCoinHall() {
        // Set-up is done here by hand through onNodeLoaded, after the binds, because it needs the
        // coin members to be in place.
        GameHallLayer* hall = makeHall(false);
        bind(hall, "coinNumParent", eng::Node::create(), {126, 1342});
        bind(hall, "coinPos", eng::Node::create(), {42, 1340});
        bind(hall, "plusDown", eng::Sprite::create("btn_plus.png"), {218, 1342});
        bind(hall, "plusTop", eng::Sprite::create("btn_plus_glow.png"), {218, 1342});
        hall->onNodeLoaded(hall);
        return hall;
    }

    // A full press of a control: down, then up inside, then the press effect's 0.06 s.
    void press(eng::Control* control) {
        // A fatal failure here leaves only this helper, not the test that called it.
        ASSERT_NE(control, nullptr);
        control->sendEvent(Event::TouchDown);
        control->sendEvent(Event::TouchUpInside);
        // Longer than the press effect, so whatever the button does has happened on return, and
        // the control's layer may already be gone.
        advance(0.1);
    }
    void pressPlus(GameHallLayer* hall) {
        // There is no button node for plus in this hall, so its handler is looked up by name and
        // called with the same two events a real press would send.
        auto handler = hall->resolveSelector(hall, "addbtn");
        ASSERT_TRUE(handler);
        handler(hall, Event::TouchDown);
        handler(hall, Event::TouchUpInside);
        advance(0.1);
    }
    // Null means that no offer is open, and the tests use it that way.
    static RewardCoinLayer* offer(GameHallLayer* hall) {
        return dynamic_cast<RewardCoinLayer*>(hall->getChildByName("RewardCoinLayer"));
    }
    int videoShows() const {
        int n = 0;
        // Matches the whole string, so loading a video, recorded as "loadAd video", is not counted
        // as showing one.
        for (const std::string& call : host.calls) n += call == "showAd video";
        return n;
    }
    int events(const std::string& name) const {
        int n = 0;
        // The first string of an event is its name; keys and values follow.
        for (const auto& event : host.events) n += event.at(0) == name;
        return n;
    }

    RecordingHost host;
};

// ---------------------------------------------------------------- the counter

TEST_F(CoinsTest, CounterHidesLeadingZerosAndCentresTheShownDigits) {
    GameHallLayer* hall = makeCoinHall();
    eng::Node* parent = hall->member("coinNumParent");
    // Fatal, since the children and digits are indexed up to 4 from here on.
    ASSERT_EQ(parent->getChildren().size(), 5u);
    ASSERT_EQ(hall->coins().digits().size(), 5u);
    // Child i of coinNumParent is the digit of weight 10^(4 - i).
    EXPECT_EQ(parent->getChildren()[0], hall->coins().digits()[4]);
    // The two orders are opposite: digits() starts at the units, the children at the
    // ten-thousands. For 1234 the children read 0, 1, 2, 3, 4 and digits()[0] is the 4.
    EXPECT_EQ(parent->getChildren()[4], hall->coins().digits()[0]);

    struct Case {
        int coins;
        std::vector<int> digits;  // children 0..4
        std::vector<float> x;     // of the shown children, from the first shown one
    };
    // Shown digits stand 21 apart, and the first one moves left as more are shown: -17 for one
    // digit, -46 for four, -55 for five. A count of zero still shows its units digit.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0}, {-17}},
        {1234, {0, 1, 2, 3, 4}, {-46, -25, -4, 17}},
        {99999, {9, 9, 9, 9, 9}, {-55, -34, -13, 8, 29}},
    };
    for (const Case& c : cases) {
        // setCoinNum adds to the count and does not replace it, so the count is zeroed first to
        // make c.coins the total.
        state()->coinNum = 0;
        state()->setCoinNum(c.coins);
        advance(0.5);
        // Four positions for 1234 give 5 - 4 = 1, so child 0 is hidden and child 1 takes the first
        // x.
        const size_t firstShown = 5 - c.x.size();
        for (size_t i = 0; i < 5; ++i) {
            auto* digit = static_cast<NumberScroller*>(parent->getChildren()[i]);
            // Number and height are checked on hidden digits too; only x is left out for them.
            EXPECT_EQ(digit->getNumber(), c.digits[i]) << c.coins << " child " << i;
            EXPECT_EQ(digit->isVisible(), i >= firstShown) << c.coins << " child " << i;
            if (i >= firstShown) {
                EXPECT_FLOAT_EQ(digit->getPositionX(), c.x[i - firstShown]) << c.coins;
            }
            EXPECT_FLOAT_EQ(digit->getPositionY(), -21);
        }
    }
}

TEST_F(CoinsTest, CounterRedrawsOnlyAfterItsDelayAndTheCountStopsAtTheCap) {
    // Stored before the hall is made, so that play starts from this count.
    writeSetting(SettingsKeys::coinNum, 99990);
    GameHallLayer* hall = makeCoinHall();
    advance(0.5);
    NumberScroller* units = hall->coins().digits()[0];
    EXPECT_EQ(units->getNumber(), 0);

    // 99990 + 25 would be 100015; the count stops at 99999, and the stored value is the capped
    // one.
    state()->setCoinNum(25);  // would pass the cap
    EXPECT_EQ(state()->coinNum, 99999);
    EXPECT_EQ(readSetting(SettingsKeys::coinNum), 99999);
    advance(0.15);
    EXPECT_EQ(units->getNumber(), 0) << "redrawn before 0.2 s";
    // Now 0.25 s after the change, past the 0.2 s delay, so the units go from 0 to 9.
    advance(0.1);
    EXPECT_EQ(units->getNumber(), 9);
}

// ---------------------------------------------------------------- the credit of a coin flight

TEST_F(CoinsTest, CoinFlightCreditsAtOnceAndTheCounterShowsEachAmountWhenItLands) {
    GameHallLayer* hall = makeCoinHall();
    advance(0.5);
    // Reads only tens and units, which is enough for totals of 10 and 30.
    auto shown = [hall] {
        return hall->coins().digits()[1]->getNumber() * 10 + hall->coins().digits()[0]->getNumber();
    };
    hall->coins().addCoinAction({200, 600}, 10);
    EXPECT_EQ(state()->coinNum, 10);
    EXPECT_EQ(readSetting(SettingsKeys::coinNum), 10) << "stored when earned";
    // Half of the first flight's 1.2 s, so the second one starts at 0.6 s and overlaps it.
    advance(0.6);
    hall->coins().addCoinAction({300, 600}, 20);  // a second flight while the first is still under way
    EXPECT_EQ(flyingCoins(hall), 2) << "one flying coin per credit";
    EXPECT_EQ(state()->coinNum, 30);

    // The counter moves 0.2 s after each flight's 1.2 s.
    advance(0.75);  // 1.35 s after the first
    // Times from the first flight: it lands at 1.2 s and shows at 1.4 s, so 1.35 s still reads 0
    // and 1.45 s reads 10. The second lands at 1.8 s and shows at 2.0 s, so 1.95 s reads 10 and
    // 2.05 s reads 30.
    EXPECT_EQ(shown(), 0);
    advance(0.1);
    // The count has been 30 since the second credit; the counter must follow the landed amounts
    // and not copy the count.
    EXPECT_EQ(shown(), 10);
    advance(0.5);
    EXPECT_EQ(shown(), 10) << "the second amount showed early";
    advance(0.1);
    EXPECT_EQ(shown(), 30);
}

// ---------------------------------------------------------------- the coin offer

TEST_F(CoinsTest, PlusOpensOneOfferOverABlurAndLocksInput) {
    GameHallLayer* hall = makeCoinHall();
    // Stands in for some other popup that holds the input.
    InputHolds::Hold popup = InputHolds::getInstance()->take("popup");
    pressPlus(hall);
    EXPECT_EQ(offer(hall), nullptr) << "opened behind another popup";

    popup.release();
    pressPlus(hall);
    RewardCoinLayer* layer = offer(hall);
    ASSERT_NE(layer, nullptr);
    // One above the blur's 19999, so the blur covers the hall but not the offer.
    EXPECT_EQ(layer->getLocalZOrder(), 20000);
    EXPECT_TRUE(state()->inputLocked());
    ASSERT_NE(hall->getChildByName("spriteBlur"), nullptr);
    EXPECT_EQ(hall->getChildByName("spriteBlur")->getLocalZOrder(), 19999);

    InputHolds::getInstance()->clear();  // the name check alone keeps a second one out
    pressPlus(hall);
    // Counted over all children, because a lookup by name returns a single node and would not
    // reveal a second offer.
    int offers = 0;
    for (eng::Node* child : hall->getChildren()) offers += child->getName() == "RewardCoinLayer";
    EXPECT_EQ(offers, 1);
}

TEST_F(CoinsTest, BarFollowsTheProgressAndWatchWaitsForAFullBar) {
    GameHallLayer* hall = makeCoinHall();
    state()->rewardCoinProgress = 50;
    pressPlus(hall);
    RewardCoinLayer* layer = offer(hall);
    ASSERT_NE(layer, nullptr);
    eng::ProgressTimer* bar = layer->getBar();
    eng::ParticleSystem* head = layer->getBarParticle();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(head, nullptr);
    // The bar takes its value from the progress in an update, so one has to run before it is read.
    advance(0.1);  // the first update
    EXPECT_NEAR(bar->getPercentage(), 50, 0.2);
    EXPECT_TRUE(head->isVisible());
    const float width = bar->getContentSize().width;
    // The head sits at the bar's left edge plus the filled share of its width. At 50 percent that
    // is minus half plus half, the bar's centre; the tolerance is one percent of the width.
    EXPECT_NEAR(head->getPositionX(), bar->getPositionX() - width / 2 + width / 2, width / 100);

    eng::Control* watch = controlFor(layer, "ybtn");
    ASSERT_NE(watch, nullptr);
    press(watch);
    EXPECT_EQ(offer(hall), layer) << "a tap before the bar is full closed the offer";
    EXPECT_EQ(videoShows(), 0);

    // 30 s are 300 steps of 0.1, which takes the progress from 50 to 80 while the offer stays
    // open.
    advance(30);  // the hall's timer fills 0.1 every 0.1 s
    EXPECT_NEAR(state()->rewardCoinProgress, 80, 0.5);
    EXPECT_NEAR(bar->getPercentage(), 80, 0.5);

    // The missing 20 needs about 20 s; the extra second makes sure the bar is full.
    advance(21);
    EXPECT_GE(state()->rewardCoinProgress, 100);
    EXPECT_FALSE(head->isVisible()) << "the head stays on a full bar";
    // The events are sent one by one, not through press(), so that the moment between down and up
    // can be checked.
    watch->sendEvent(Event::TouchDown);
    EXPECT_EQ(videoShows(), 0) << "watch acts on the touch's end";
    watch->sendEvent(Event::TouchUpInside);
    EXPECT_EQ(videoShows(), 1);
    EXPECT_EQ(offer(hall), nullptr);
    EXPECT_EQ(hall->getChildByName("spriteBlur"), nullptr);
    EXPECT_FALSE(state()->inputLocked());
}

TEST_F(CoinsTest, WatchedVideoPaysOnceAndTheBarStartsAgainFromEmpty) {
    GameHallLayer* hall = makeCoinHall();
    advance(0.5);
    // Differs from the 1000 of SetUp, so the payment must come from this field.
    state()->rewardAddCoinNum = 700;
    pressPlus(hall);
    press(controlFor(offer(hall), "ybtn"));
    // Drops the calls made so far, so the "loadAd video" found below must have followed the
    // reward.
    host.calls.clear();

    nativeGiveReward();
    nativeGiveReward();  // a host that reports twice still pays one reward
    // The payment waits about half a second after the callback: nothing at 0.45 s, paid by 0.55 s.
    advance(0.45);
    EXPECT_EQ(state()->coinNum, 0) << "paid before the player is back";
    advance(0.1);
    EXPECT_EQ(state()->coinNum, 700);
    EXPECT_FLOAT_EQ(state()->rewardCoinProgress, 0);
    EXPECT_EQ(events("reward_getcoin"), 1);
    for (const auto& event : host.events)
        if (event.at(0) == "reward_getcoin") {
            // The name and three key and value pairs, so the keys stand at 1, 3 and 5.
            ASSERT_EQ(event.size(), 7u);
            EXPECT_EQ(event[1], "google_id");
            EXPECT_EQ(event[3], "fb_instance_id");
            EXPECT_EQ(event[5], "report_time");
        }
    EXPECT_NE(UserReplayTool::getInstance()->getGameReplayData().find("\"BuyCoinNum\":\"700\""),
              std::string::npos);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "loadAd video"), host.calls.end());
    // Gives a late second payment time to appear; it would make the total 1400.
    advance(2);
    EXPECT_EQ(state()->coinNum, 700);

    // Straight after the reward the offer opens empty and its watch button does nothing.
    pressPlus(hall);
    RewardCoinLayer* again = offer(hall);
    ASSERT_NE(again, nullptr);
    // Roughly two seconds have passed since the progress fell to 0, at about 1 per second, so the
    // bar is near 2.
    EXPECT_LT(again->getBar()->getPercentage(), 3);
    press(controlFor(again, "ybtn"));
    EXPECT_EQ(offer(hall), again);
    EXPECT_EQ(videoShows(), 0);
    advance(100);
    press(controlFor(again, "ybtn"));
    // The earlier video was cleared from the calls, so this one is the video started from the
    // refilled bar.
    EXPECT_EQ(videoShows(), 1) << "the bar did not fill again in about 100 s";
}

TEST_F(CoinsTest, VideoClosedEarlyPaysNothing) {
    GameHallLayer* hall = makeCoinHall();
    advance(0.5);
    pressPlus(hall);
    press(controlFor(offer(hall), "ybtn"));
    // Cleared after the video was shown, so the exact list at the end holds only what follows its
    // closing.
    host.calls.clear();
    advance(2);  // the one-second check finds no reward
    EXPECT_EQ(state()->coinNum, 0);
    EXPECT_EQ(events("reward_getcoin"), 0);
    // Without a reward the bar stays full, and the player can try again at once.
    EXPECT_FLOAT_EQ(state()->rewardCoinProgress, 100);
    EXPECT_EQ(host.calls, std::vector<std::string>{"loadAd video"});
}

TEST_F(CoinsTest, CloseButtonClosesTheOfferWithoutAVideo) {
    GameHallLayer* hall = makeCoinHall();
    pressPlus(hall);
    RewardCoinLayer* layer = offer(hall);
    ASSERT_NE(layer, nullptr);
    eng::Control* close = controlFor(layer, "xbtn");
    ASSERT_NE(close, nullptr);
    close->sendEvent(Event::TouchDown);
    // The touch began on the button but ended elsewhere, which must not count as a press.
    close->sendEvent(Event::TouchUpOutside);
    advance(0.1);
    EXPECT_EQ(offer(hall), layer) << "a touch that left the button closed the offer";

    press(close);
    EXPECT_EQ(offer(hall), nullptr);
    EXPECT_EQ(hall->getChildByName("spriteBlur"), nullptr);
    EXPECT_FALSE(state()->inputLocked());
    EXPECT_EQ(videoShows(), 0);
}

// ---------------------------------------------------------------- the magic-box help

TEST_F(CoinsTest, MagicHelpSendsShowDuckWhenClosedAndFourPointFourSecondsAfterLoading) {
    GameHallLayer* hall = makeCoinHall();
    int showDuck = 0;
    // Kept for removal at the end: the lambda refers to a local counter, and the dispatcher lives
    // on after the test.
    auto listener = eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        "showDuck", [&](eng::EventCustom*) { ++showDuck; });

    // This reference keeps the help alive after closing has taken it out of the hall, so its
    // parent can still be asked for.
    eng::RefPtr<eng::Node> help = LoadlytInstance::getInstance()->load("MagicBoxHelp", nullptr);
    ASSERT_NE(help.get(), nullptr);
    hall->addChild(help.get(), 9999);
    advance(1);
    EXPECT_EQ(showDuck, 0);
    press(controlFor(help.get(), "xbtn"));
    EXPECT_EQ(help->getParent(), nullptr) << "the help is still up";
    EXPECT_EQ(showDuck, 1);
    // 1 s, the press's 0.1 s and 3.2 s make 4.3 s, just before the delayed send; the next 0.2 s
    // pass 4.4 s. Closing sends once by itself and does not cancel the delayed one, so the total
    // is two.
    advance(3.2);  // 4.3 s after loading
    EXPECT_EQ(showDuck, 1);
    advance(0.2);
    EXPECT_EQ(showDuck, 2) << "the delayed send comes even after the help was closed";
    eng::Director::getInstance()->getEventDispatcher().removeEventListener(listener);
}
