// Start-up, the loading scene's single switch to the game, and what leaving and re-entering the
// foreground keep.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/AudioCtrl.h"
#include "Classes/GameScene.h"
#include "Classes/LoadingScene.h"
#include "Classes/SettingsKeys.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "hall_fixture.h"
#include "recording_host.h"

namespace {

using Strings = std::vector<std::string>;

// Load requests held until the test finishes them.
struct HeldLoads {
    // Pictures and sounds share this list in the order they were asked for, and eventsAtRequest
    // runs parallel to it: entry i of both belongs to the same request.
    Strings requested;
    std::vector<size_t> eventsAtRequest;  // analytics events sent before each request
    std::vector<std::function<void()>> images;
    std::vector<std::function<void(bool)>> sounds;

    // The loaders keep a pointer to this object and a reference to the host, so both must outlive
    // any request made through them.
    LoadingScene::Loaders loaders(const RecordingHost& host) {
        LoadingScene::Loaders l;
        l.image = [this, &host](const std::string& file, std::function<void()> done) {
            requested.push_back(file);
            eventsAtRequest.push_back(host.events.size());
            // The callback is stored and not called, so for the loading scene this load stays
            // pending until finish().
            images.push_back(std::move(done));
        };
        l.sound = [this, &host](const std::string& file, std::function<void(bool)> done) {
            requested.push_back(file);
            eventsAtRequest.push_back(host.events.size());
            sounds.push_back(std::move(done));
        };
        return l;
    }
    // Runs the held callbacks, pictures first, then forgets them, so a second call does not report
    // the same load twice. A callback must not request new loads, because the lists are being
    // walked at that moment.
    void finish(bool soundsOk) {
        for (auto& done : images) done();
        for (auto& done : sounds) done(soundsOk);
        images.clear();
        sounds.clear();
    }
};

// Adds a recording host to the hall fixture, so tests can check what the game tells the platform
// and in which order.
class StartupTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        HostBridge::getInstance()->setHost(&host);
        AppDelegate::setUpSearchPaths();
    }
    void TearDown() override {
        // The bridge must let go of the host first, because `host` is a member and dies with the
        // fixture, while the bridge is shared.
        HostBridge::getInstance()->setHost(nullptr);
        // The ad data, the behaviour timers and the sound switches are shared by the whole
        // program, so they are put back for the next test.
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        AudioCtrl::isEffectOn = true;
        AudioCtrl::setMusicOn(false);
        HallTest::TearDown();
    }

    int eventCount(const std::string& name) const {
        int n = 0;
        // The first string of an event is its name; each comparison adds 1 or 0.
        for (const Strings& e : host.events) n += e.at(0) == name;
        return n;
    }
    Strings eventNames() const {
        Strings names;
        for (const Strings& e : host.events) names.push_back(e.at(0));
        return names;
    }
    // The loading layer is a child named "bg" of the running scene, not the scene itself. Gives
    // nullptr when no scene runs or another one has taken its place.
    static LoadingScene* loadingLayer() {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        return running ? dynamic_cast<LoadingScene*>(running->getChildByName("bg")) : nullptr;
    }
    static bool inGame() { return dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()); }

    RecordingHost host;
};

// ------------------------------------------------------------------ loading

TEST_F(StartupTest, LoadingRequestsEveryPictureThenEverySoundBetweenItsEvents) {
    HeldLoads loads;
    // This scene is never given to the Director, so the RefPtr is what keeps it alive. The three
    // events and the requests are already there when createScene returns, with no frame run.
    eng::RefPtr<eng::Scene> scene(LoadingScene::createScene(loads.loaders(host)));
    ASSERT_TRUE(scene);
    EXPECT_EQ(eventNames(), (Strings{"start_loading", "start_imageloading", "start_audioloading"}));

    Strings expected;
    for (const std::string& name : LoadingScene::imageList()) expected.push_back(name + ".png");
    for (const std::string& name : LoadingScene::soundList()) expected.push_back(name + ".mp3");
    EXPECT_EQ(loads.requested, expected);
    // The eleven sheets and the picture atlases.
    const size_t images = LoadingScene::imageList().size();
    EXPECT_GT(images, 11u);
    EXPECT_NE(std::find(expected.begin(), expected.end(), "atlas1.png"), expected.end());
    ASSERT_EQ(loads.images.size(), images);
    ASSERT_EQ(loads.sounds.size(), 27u);
    // Two events come before any picture is requested, and the third, "start_audioloading", goes
    // out after the last picture and before the first sound.
    for (size_t i = 0; i < loads.requested.size(); ++i)
        EXPECT_EQ(loads.eventsAtRequest[i], i < images ? 2u : 3u) << loads.requested[i];

    auto* layer = dynamic_cast<LoadingScene*>(scene->getChildByName("bg"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 1);
    EXPECT_EQ(layer->getPercentLabel()->getString(), "0%");
    eng::Sprite* fill = layer->getBarFill();
    ASSERT_NE(fill, nullptr);
    // The fill starts one full width to the left, which is an empty bar. It moves right as the
    // percentage grows and is full at x = 0.
    EXPECT_FLOAT_EQ(fill->getPositionX(), -fill->getContentSize().width);

    // Failed sounds count like loaded ones.
    loads.finish(false);
    // Both counters must reach their totals although each sound reported failure; otherwise one
    // bad file would hold loading back.
    EXPECT_EQ(layer->getImagesLoaded(), static_cast<int>(images));
    EXPECT_EQ(layer->getSoundsLoaded(), 27);
}

// One way the loads, the bar and the jump timer can fall relative to each other. Frames are
// counted from the one after the scene entered.
struct SwitchCase {
    const char* name;
    long finishLoadsAt;    // before this frame after the scene entered; < 0: never
    bool stopTickerEarly;  // the bar stops short of 100 %
};

TEST_F(StartupTest, TheGameReplacesLoadingOnceOnTheStepAfterTheBarShowsFullWhateverTheLoadsAndJumpDo) {
    // The 0.005 s ticker, shorter than a frame, steps once a frame: the fiftieth step shows 100 %
    // and the one after it switches.
    const long switchFrame = 51;
    const SwitchCase cases[] = {
        {"loads first", 1, false},
        {"loads never finish; the jump timer comes after the switch", -1, false},
        {"loads finish while the bar shows 100 %: both try in the same frame", switchFrame, false},
        {"loads finish after the switch", 120, false},
        {"the bar stops at 40 %: neither the loads nor the jump switch", 1, true},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        // Declared inside the loop so that each round holds its own callbacks. It outlives the
        // scene, which is replaced at the end of the round.
        HeldLoads loads;
        eng::Director::getInstance()->replaceScene(LoadingScene::createScene(loads.loaders(host)));
        frames(1);  // the scene enters
        LoadingScene* layer = loadingLayer();
        ASSERT_NE(layer, nullptr);

        long switchedAt = -1;
        // Six seconds of frames at 60 a second, far beyond the switch at frame 51, so that a late
        // load or the jump timer has time to try a second one.
        for (long frame = 1; frame <= 6 * 60; ++frame) {
            // Finishes the loads before the frame is run. With 51 they come back while the bar
            // already stands at 100 %, in the very frame whose step switches.
            if (frame == c.finishLoadsAt) loads.finish(true);
            // Fifty steps for 100 % make 2 % a step, so the twentieth step shows 40 and the ticker
            // is stopped from there on.
            if (c.stopTickerEarly && layer->getShownPercent() >= 40 && switchedAt < 0 && !inGame())
                layer->stopAllActions();
            frames(1);
            // Keeps the first frame in which the game runs; -1 stays if that never happens.
            if (switchedAt < 0 && inGame()) switchedAt = frame;
            // Frame 50 is the last one of the loading scene: the full bar must have been on screen
            // once before the game replaces it.
            if (frame == switchFrame - 1 && !c.stopTickerEarly) {
                ASSERT_FALSE(inGame());
                EXPECT_EQ(layer->getPercentLabel()->getString(), "100%");
                EXPECT_NEAR(layer->getBarFill()->getPositionX(), 0, 1e-3);
            }
        }
        if (c.stopTickerEarly) {
            EXPECT_EQ(switchedAt, -1);
            EXPECT_EQ(eventCount("end_loading"), 0);
            EXPECT_NE(loadingLayer(), nullptr);
        } else {
            EXPECT_EQ(switchedAt, switchFrame);
            EXPECT_EQ(eventCount("end_loading"), 1);
        }
        // A load that finishes now finds its scene gone (or never switching) and changes nothing.
        loads.finish(true);
        frames(1);
        // An empty scene drops the game or the stuck loading scene, so the next round starts from
        // neither.
        eng::Director::getInstance()->replaceScene(eng::Scene::create());
        frames(1);
        // The shared game state still refers to the board of the scene just dropped, so that
        // reference is released by hand.
        GameState::getInstance()->boardNode.reset();
    }
}

// ------------------------------------------------------------------ hall set-up

// The host hears of the hall's set-up in a fixed order: the ads first, the remote values near the
// end, and "game_start" with the coins read from the store last.
TEST_F(StartupTest, HallSetUpAsksForAdsFirstThenReadsRemoteValuesAndSendsGameStart) {
    // Written before the hall is made, because the value in "game_start" has to come from the
    // store.
    writeSetting(SettingsKeys::coinNum, 35);
    makeHall();
    // Comparing the whole list checks the order and also that no further call slips in between.
    EXPECT_EQ(host.calls, (Strings{"loggerStringEvent ade_ready_to_show", "createAndloadBanner",
                                   "loadAd inter", "loadAd video", "getRomoteCfg CoinPercent",
                                   "getRomoteCfg ShowGradeScore", "getRomoteCfg BuyItemNum",
                                   "getRomoteCfg RwdAddCoinNum", "loggerStringEvent game_start"}));
    const Strings& start = host.events.back();
    // The name is followed by four pairs of key and value, so the keys sit at 1, 3, 5 and 7, and 8
    // is the coin count. The values of the first three pairs are not compared.
    ASSERT_EQ(start.size(), 9u);
    EXPECT_EQ((Strings{start[1], start[3], start[5], start[7], start[8]}),
              (Strings{"google_id", "fb_instance_id", "report_time", "coin_num", "35"}));
}

// ------------------------------------------------------------------ start-up

TEST_F(StartupTest, FirstRunStoresTheMarkerAndStartsTheTutorialOnlyOnce) {
    // With no marker in the settings this counts as the first run: the marker is stored, the
    // tutorial counter is set to 4 and both visit times get the current second.
    AppDelegate app;
    ASSERT_TRUE(app.didFinishLaunching());
    EXPECT_TRUE(eng::Settings::getInstance().getBoolForKey("wanguo"));
    EXPECT_EQ(state()->tutorialStep, 4);
    EXPECT_EQ(eng::Settings::getInstance().getIntegerForKey("Qv_FirstOpen"), kStartTime);
    EXPECT_EQ(eng::Settings::getInstance().getIntegerForKey("Qv_OpenTime"), kStartTime);

    // The next run: the marker is there, the tutorial counter stays as the game left it.
    state()->tutorialStep = -1;
    // Called directly instead of launching again. With the marker present it must leave the
    // counter alone, or each start would bring the tutorial back.
    AppDelegate::markFirstRun();
    EXPECT_EQ(state()->tutorialStep, -1);
}

TEST_F(StartupTest, LaunchSetsPathsRateAndTheLoadingSceneAndTheDesignPolicyFollowsTheScreen) {
    AppDelegate app;
    eng::Director* director = eng::Director::getInstance();
    // Set to a wrong rate first, so that 1/60 afterwards proves that the launch sets it.
    director->setAnimationInterval(1.0);
    ASSERT_TRUE(app.didFinishLaunching());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    Strings paths = AppDelegate::searchPaths();
    // The data directory of the tests is expected after the game's own paths, so it is searched
    // last. This also makes size() - 2 below the last of the game's own entries.
    paths.push_back(dataDir());
    EXPECT_EQ(eng::FileUtils::getInstance().getSearchPaths(), paths);
    EXPECT_EQ(paths.front(), "img_single");
    EXPECT_EQ(paths[paths.size() - 2], "Vantorel");
    // The loading scene becomes the running one only once a frame has passed.
    frames(1);
    EXPECT_NE(loadingLayer(), nullptr);

    // The design fits inside every frame shape; the Director's own tests check the fit.
    for (const eng::Size frame : {eng::Size(640, 1388), eng::Size(720, 1600), eng::Size(1080, 1388)}) {
        // One frame has the design's own shape, one is narrower (720/1600 = 0.45 against 640/1388
        // = 0.46) and one is wider. The design size and the visible area must stay the same in all
        // three.
        director->setFrameSize(frame);
        AppDelegate::setUpDesignResolution();
        EXPECT_EQ(director->getDesignResolutionSize(), eng::Size(640, 1388));
        EXPECT_EQ(director->getVisibleRect(), eng::Rect(0, 0, 640, 1388))
            << frame.width << "x" << frame.height;
    }
    // The Director is shared, so the size used by the other tests is put back.
    director->setFrameSize({640, 1388});
    director->setDesignResolutionSize(640, 1388);
}

TEST_F(StartupTest, ContextAsksForRgba8Depth24Stencil8WithoutMultisampling) {
    const eng::ContextAttributes a = AppDelegate().contextAttributes();
    // Compared as one list, so a failure prints the values together; the last 0 means no
    // multisampling.
    EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil, a.samples}),
              (std::vector<int>{8, 8, 8, 8, 24, 8, 0}));
}

// ------------------------------------------------------------------ background and foreground

class StartedGameTest : public StartupTest {
  protected:
    // Brings the app through launch and loading into the running game, so the tests below start
    // where a player could leave it.
    void SetUp() override {
        StartupTest::SetUp();
        eng::Settings::getInstance().setBoolForKey("wanguo", true);  // not a first run
        ASSERT_TRUE(app.didFinishLaunching());
        // Loading needs about 51 frames, so one second of 60 is enough to reach the game.
        advance(1);
        ASSERT_TRUE(inGame());
        // Drops what launch and loading sent, so that the counts in a test cover its own steps
        // only.
        host.events.clear();
    }
    void TearDown() override {
        // A test may end in the background, where the Director stands still. It is shared, so it
        // has to run again for the next test.
        eng::Director::getInstance()->startAnimation();
        StartupTest::TearDown();
    }
    static int stored(const char* key) { return eng::Settings::getInstance().getIntegerForKey(key); }
    static std::string lastReplayStep() {
        const std::string text = UserReplayTool::getInstance()->getGameReplayData();
        // Cuts from the last opening brace to the end, so the result also carries the "]}" that
        // closes the record. This works only while a step holds no nested object.
        return text.substr(text.rfind('{'));
    }

    AppDelegate app;
};

TEST_F(StartedGameTest, BackgroundStoresTimersVisitAndGameAndForegroundStartsANewVisit) {
    eng::Director* director = eng::Director::getInstance();
    const int startLeft20 = UserBehaviorActive::instance()->twentyCountdown();
    // Twenty minutes are 1200 s, and the second spent in SetUp may already have taken one off.
    EXPECT_GE(startLeft20, 1199);
    advance(10);
    const int left20 = UserBehaviorActive::instance()->twentyCountdown();
    EXPECT_EQ(left20, startLeft20 - 10);

    app.didEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(lastReplayStep(), "{\"InActive\":true}]}");
    EXPECT_EQ(stored("Play_every_20min"), left20);
    EXPECT_EQ(stored("Play_every_30min"), UserBehaviorActive::instance()->thirtyCountdown());
    // Both countdowns run together, so thirty minutes stay 1800 - 1200 = 600 s ahead of twenty.
    EXPECT_EQ(stored("Play_every_30min"), left20 + 600);
    // The visit is measured from the stored opening time, which is kStartTime for this launch.
    const int visit = static_cast<int>(eng::WallClock::get().nowSeconds() - kStartTime);
    EXPECT_EQ(stored("Qv_BackTime"), visit);
    EXPECT_FALSE(eng::Settings::getInstance().getStringForKey("DiceInfo").empty())
        << "saveToFile reached the hall";
    EXPECT_EQ(eventCount("back_in_lead"), 0);

    // In the background nothing counts.
    advance(5);
    // The wall clock alone jumps here, while the advance before it also tries to run frames.
    // Neither may lower the countdown.
    clock().advance(100);
    EXPECT_EQ(UserBehaviorActive::instance()->twentyCountdown(), left20);

    app.willEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    const int64_t back = eng::WallClock::get().nowSeconds();
    // The opening time is set anew, so the time away is left out when the next visit is added up.
    EXPECT_EQ(stored("Qv_OpenTime"), back);
    EXPECT_EQ(lastReplayStep(), "{\"Active\":true}]}");

    // The next visit adds only its own foreground seconds.
    clock().advance(7);
    app.didEnterBackground();
    // The stored value is a running total: with 11 s before and 7 s now it would be 18. The time
    // spent in the background must not appear in it.
    EXPECT_EQ(stored("Qv_BackTime"), visit + 7);
}

TEST_F(StartedGameTest, BackgroundDuringTheTutorialSendsBackInLeadAndBothHandlersReapplyTheSoundSwitch) {
    // Step 0 is the edge: it still counts as being in the tutorial, while -1 means the tutorial is
    // over and sends nothing.
    const struct {
        int tutorialStep;
        bool soundOff;
        int backInLead;
    } cases[] = {{4, true, 1}, {0, false, 1}, {-1, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tutorialStep);
        host.events.clear();
        state()->tutorialStep = c.tutorialStep;
        // The setting stores "off", so true silences the game. That is why the checks compare the
        // audio switches with its opposite.
        eng::Settings::getInstance().setBoolForKey("effect", c.soundOff);
        app.didEnterBackground();
        EXPECT_EQ(AudioCtrl::isEffectOn, !c.soundOff);
        EXPECT_EQ(AudioCtrl::getMusicOn(), !c.soundOff);
        ASSERT_EQ(eventCount("back_in_lead"), c.backInLead);
        if (c.backInLead) {
            // The event is expected to be the last one sent. Its keys sit at 1, 3 and 5, and the
            // time of the report at 6.
            const Strings& e = host.events.back();
            ASSERT_EQ(e.size(), 7u);
            EXPECT_EQ((Strings{e[1], e[3], e[5]}), (Strings{"google_id", "fb_instance_id", "report_time"}));
            EXPECT_EQ(e[6], UserBehaviorActive::getNowTime());
        }
        // The setting is flipped while the game is away, so the foreground handler passes only if
        // it reads the setting again and does not keep what the background handler applied.
        eng::Settings::getInstance().setBoolForKey("effect", !c.soundOff);
        app.willEnterForeground();
        EXPECT_EQ(AudioCtrl::isEffectOn, c.soundOff);
    }
    state()->tutorialStep = -1;
}

}  // namespace
