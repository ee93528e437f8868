/*
 * Checks the game's ad functions against a host that records the calls and events it is sent. The
 * tests play the host's side themselves by calling the native functions for a loaded ad or a
 * reward. Time moves by frames or advance, because what follows a show is decided by a check one
 * second later. AdUtil keeps the ready counts that link loading to showing.
 */
#include "engine/core/Director.h"
#include "recording_host.h"

using Strings = std::vector<std::string>;

class AdsTest : public HostFixture {
  protected:
    // A video whose outcomes are counted.
    void show(int& rewards, int& noRewards) {
        // A reward counts only when it comes with an event, so a callback run with a null event
        // would leave the total at 0.
        showVideo([&rewards](eng::EventCustom* event) { rewards += event != nullptr; },
                  [&noRewards] { ++noRewards; });
    }
    size_t count(const std::string& call) const {
        return static_cast<size_t>(std::count(host.calls.begin(), host.calls.end(), call));
    }
};

TEST_F(AdsTest, BannerSendsItsEventThenAsksTheHost) {
    showBanner();
    EXPECT_EQ(host.calls, (Strings{"loggerStringEvent ade_ready_to_show", "createAndloadBanner"}));
    EXPECT_EQ(host.events[0], (Strings{"ade_ready_to_show", "ad_type", "ad_banner"}));
}

TEST_F(AdsTest, LoadAsksOnlyWhileNothingIsLoadedAndAShowEmptiesTheCount) {
    struct Case {
        void (*load)();
        void (*loaded)();
        const char* call;
    };
    // Both ad kinds go through the same steps: the first load asks the host, the report raises the
    // ready count, and the second load finds an ad and stays silent, leaving one call.
    for (const Case& c : {Case{loadInter, nativeInterLoaded, "loadAd inter"},
                          Case{loadVideo, nativeVideoLoaded, "loadAd video"}}) {
        host.calls.clear();
        c.load();
        c.loaded();
        c.load();  // ready: nothing asked
        EXPECT_EQ(count(c.call), 1u) << c.call;
    }
    // No time passes in this part, so the delayed reload cannot run and the calls counted are
    // those of the two direct loads.
    host.calls.clear();
    showInter();
    loadInter();
    showVideo(nullptr, nullptr);
    loadVideo();
    EXPECT_EQ(count("loadAd inter"), 1u);
    EXPECT_EQ(count("loadAd video"), 1u);
    EXPECT_EQ(AdUtil::getInstance()->interReadyCount, 0);
    EXPECT_EQ(AdUtil::getInstance()->videoReadyCount, 0);
}

TEST_F(AdsTest, InterstitialReloadsOneSecondLaterOnlyWhenNothingArrived) {
    showInter();
    EXPECT_EQ(host.calls, (Strings{"loggerStringEvent ade_ready_to_show", "showAd inter"}));
    EXPECT_EQ(host.events[0], (Strings{"ade_ready_to_show", "ad_type", "ad_interstitial"}));
    // At 60 frames a second, 59 frames fall just short of the check and the next one reaches it.
    frames(59);
    EXPECT_EQ(count("loadAd inter"), 0u);
    frames(1);
    EXPECT_EQ(count("loadAd inter"), 1u);

    showInter();
    nativeInterLoaded();  // the host loaded within the second
    advance(1.5);
    // Still the one call from the first half, since the list was not cleared: an ad that arrived
    // in time makes the reload needless.
    EXPECT_EQ(count("loadAd inter"), 1u);
}

TEST_F(AdsTest, VideoRewardOrNoRewardAfterOneSecond) {
    int rewards = 0, noRewards = 0;
    show(rewards, noRewards);
    EXPECT_EQ(host.events[0], (Strings{"ade_ready_to_show", "ad_type", "ad_reward"}));
    EXPECT_EQ(count("showAd video"), 1u);
    advance(0.5);
    nativeGiveReward();
    EXPECT_EQ(rewards, 1);
    // Carries the clock from 0.5 s to 1.5 s, past the check, which must find the video already
    // paid.
    advance(1);
    EXPECT_EQ(noRewards, 0);

    show(rewards, noRewards);
    frames(59);
    EXPECT_EQ(noRewards, 0);
    frames(1);
    EXPECT_EQ(noRewards, 1);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, TheCheckWaitsWhileTheAppIsInBackground) {
    int rewards = 0, noRewards = 0;
    show(rewards, noRewards);
    eng::Director::getInstance()->stopAnimation();  // the ad is full screen
    // These 30 seconds do not count towards the check, so a reward that arrives before the game
    // resumes is still in time.
    advance(30);
    nativeGiveReward();
    eng::Director::getInstance()->startAnimation();
    advance(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(noRewards, 0);
}

TEST_F(AdsTest, ALateRewardPaysItsOwnVideoOnceAndNeverTheNext) {
    int rewards1 = 0, noRewards1 = 0, rewards2 = 0, noRewards2 = 0;
    show(rewards1, noRewards1);
    advance(1);
    EXPECT_EQ(noRewards1, 1);
    // The first video has already had its no-reward answer, yet a late reward still pays it. The
    // second report finds it paid, and nothing is left over for the next video.
    nativeGiveReward();  // after the check
    nativeGiveReward();  // and reported twice
    EXPECT_EQ(rewards1, 1);

    show(rewards2, noRewards2);  // no reward comes for this one
    advance(1);
    EXPECT_EQ(rewards2, 0);
    EXPECT_EQ(noRewards2, 1);
    EXPECT_EQ(rewards1, 1);
}

TEST_F(AdsTest, TwoQuickVideosEachGetOneAnswer) {
    int rewards1 = 0, noRewards1 = 0, rewards2 = 0, noRewards2 = 0;
    show(rewards1, noRewards1);
    advance(0.2);
    show(rewards2, noRewards2);
    // The second show replaces the first one's listener; with two of them a single reward would
    // pay both videos.
    EXPECT_EQ(eng::Director::getInstance()->getEventDispatcher().countCustomEventListeners("getReward"), 1u);
    advance(0.3);
    nativeGiveReward();  // the host has the latest video up
    EXPECT_EQ(rewards1, 0);
    EXPECT_EQ(rewards2, 1);
    // The clock now stands at 1.0 s, when the first video's check is due. The second was shown at
    // 0.2 s, so its check comes at 1.2 s and finds the reward paid at 0.5 s.
    advance(0.5);  // the first video's check: it paid nothing
    EXPECT_EQ(noRewards1, 1);
    advance(0.2);
    EXPECT_EQ(noRewards2, 0);
}

TEST_F(AdsTest, ClearGlobalDataStartsAfresh) {
    // Both values are moved off their defaults first, so the reset has something to undo.
    nativeVideoLoaded();
    AdUtil::getInstance()->houseAdsEnabled = false;
    AdUtil::clearGlobalData();
    EXPECT_EQ(AdUtil::getInstance()->videoReadyCount, 0);
    EXPECT_TRUE(AdUtil::getInstance()->houseAdsEnabled);
}
