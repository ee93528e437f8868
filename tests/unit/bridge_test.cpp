/*
 * Drives the bridge between game and host in both directions against a recording host. Outgoing
 * calls are compared as strings: host.calls holds ordinary calls and host.events the analytics
 * ones, and whole lists are compared, so order and number count as much as content. Incoming
 * native callbacks are called directly and must show their effect in the game's singletons, an
 * event listener or the house-ad receiver. The singletons are shared, so the remote-value test
 * puts the fields it changed back at its end.
 */
#include <fstream>
#include <sstream>

#include "Classes/GameHallLayer.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "recording_host.h"

using Method = HostInterface::Method;
using Strings = std::vector<std::string>;

class BridgeTest : public HostFixture {};

TEST_F(BridgeTest, EveryFormOfTheAnalyticsSenderPassesItsStringsInOrder) {
    UserBehaviorReport* report = UserBehaviorReport::getInstance();
    report->FirebaseLogS("e0");
    report->FirebaseLogS("e1", "k1", "v1");
    report->FirebaseLogS("e3", "k1", "v1", "k2", "v2", "k3", "v3");
    report->FirebaseLogS("e4", "k1", "v1", "k2", "v2", "k3", "v3", "k4", "v4");
    report->FirebaseLogS("e7", "k1", "v1", "k2", "v2", "k3", "v3", "k4", "v4", "k5", "v5", "k6", "v6", "k7",
                         "v7");
    // Fatal on a wrong count, because the loop below indexes five entries.
    ASSERT_EQ(host.events.size(), 5u);
    // The digit in each event name is its number of pairs, so the expected list can be built from
    // it: 3 gives e3, k1, v1, k2, v2, k3, v3, seven strings in all.
    const size_t pairs[5] = {0, 1, 3, 4, 7};
    for (size_t e = 0; e < 5; ++e) {
        Strings expected{"e" + std::to_string(pairs[e])};
        for (size_t p = 1; p <= pairs[e]; ++p) {
            expected.push_back("k" + std::to_string(p));
            expected.push_back("v" + std::to_string(p));
        }
        EXPECT_EQ(host.events[e], expected);
    }
}

TEST_F(BridgeTest, CallsReachTheHostWithTheirArguments) {
    openUrl("https://a.test/x");
    // Arrives as the same host method as openUrl, so the host records both under one name.
    jumpGp("https://b.test/y");
    doVibrate(200);
    getGgId();
    // The record shows the host's method name, which can differ from the game's function: this one
    // is getlocalInfo, getUdid becomes getRandomUdidAndPackName and getPackNameFromHttp becomes
    // getFromhttp.
    getLocalInfo();
    getUdid();
    getPackNameFromHttp("qvInter", "(640,1388)", "US", "en", "g", "u", "12", "0");
    EXPECT_TRUE(getZipIsComplete("/w/0.zip", "abc"));
    EXPECT_EQ(host.calls,
              (Strings{"openUrl https://a.test/x", "openUrl https://b.test/y", "vibrate 200", "getGgId",
                       "getlocalInfo", "getRandomUdidAndPackName",
                       "getFromhttp qvInter (640,1388) US en g u 12 0", "getZipIsComplete /w/0.zip abc"}));
}

TEST_F(BridgeTest, AMethodTheHostLacksIsSkippedAndTheOthersStillRun) {
    host.missing = {Method::vibrate, Method::getRomoteCfg, Method::getZipIsComplete,
                    Method::loggerStringEvent};
    // Called twice so that a skip on the first try is shown to leave the second harmless too.
    doVibrate(200);
    doVibrate(200);
    // A skipped call with a result must still return something: 0 for a number, false for a yes or
    // no.
    EXPECT_EQ(getRomoteCfg("CoinPercent"), 0);
    EXPECT_FALSE(getZipIsComplete("/w/0.zip", "abc"));
    UserBehaviorReport::getInstance()->FirebaseLogS("game_start");
    openUrl("https://a.test/");
    // Only the call made after all the skipped ones is on record, so a skip neither leaves an
    // entry nor stops later calls.
    EXPECT_EQ(host.calls, (Strings{"openUrl https://a.test/"}));

    // Skipped without a warning: a desktop without a house-ad feed lacks the query on every start.
    const std::string log = dataDir() + "log.txt";
    // The log file is set only now, so the check for warnings covers the getFromhttp call alone
    // and not the skips above.
    eng::Log::setFile(log);
    host.missing.insert(Method::getFromhttp);
    getPackNameFromHttp("qvInter", "(640,1388)", "US", "en", "g", "u", "12", "0");
    eng::Log::setFile("");
    std::ifstream logged(log);
    const std::string text((std::istreambuf_iterator<char>(logged)), {});
    EXPECT_EQ(text.find("[warn]"), std::string::npos) << text;

    // Without any host every call is skipped the same way.
    HostBridge::getInstance()->setHost(nullptr);
    openUrl("https://a.test/");
    loadVideo();
    // The one entry is the openUrl from before the host was taken away; the two calls since have
    // added none.
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(BridgeTest, RemoteValuesAreReadInOrderStoredWhenSaneAndLogged) {
    const std::string logPath = dataDir() + "log.txt";
    // The log level is global, so it is kept here and restored after the first read.
    const eng::LogLevel level = eng::Log::level();
    eng::Log::setLevel(eng::LogLevel::Info);
    eng::Log::setFile(logPath);
    // Three usable values and one bad one. Zero is usable for ShowGradeScore, while BuyItemNum
    // must lie in 1..99.
    host.remote = {{"CoinPercent", 7}, {"ShowGradeScore", 0}, {"BuyItemNum", -3}, {"RwdAddCoinNum", 250}};
    GameHallLayer::getRoCfg();
    eng::Log::setFile("");
    eng::Log::setLevel(level);

    EXPECT_EQ(host.calls, (Strings{"getRomoteCfg CoinPercent", "getRomoteCfg ShowGradeScore",
                                   "getRomoteCfg BuyItemNum", "getRomoteCfg RwdAddCoinNum"}));
    GameState* state = GameState::getInstance();
    EXPECT_EQ(state->coinChance, 7);
    EXPECT_EQ(state->gradeScoreThreshold, 0);
    EXPECT_EQ(state->buyItemNum, 1) << "out of range: the default";
    EXPECT_EQ(state->rewardAddCoinNum, 250);

    // A negative video reward would take coins; past the coin cap it means nothing.
    host.remote = {
        {"CoinPercent", 101}, {"ShowGradeScore", -1}, {"BuyItemNum", 100}, {"RwdAddCoinNum", -1000}};
    // The same path is opened a second time, and the checks below look for lines from both reads,
    // so reopening must append to the file and not empty it.
    eng::Log::setFile(logPath);
    GameHallLayer::getRoCfg();
    eng::Log::setFile("");
    // The first read left 7 here. A bad value brings back the default 10 and does not keep the
    // last good one; likewise the threshold goes from 0 to 1000 and the reward from 250 to 1000.
    EXPECT_EQ(state->coinChance, 10);
    EXPECT_EQ(state->gradeScoreThreshold, 1000);
    EXPECT_EQ(state->buyItemNum, 1);
    EXPECT_EQ(state->rewardAddCoinNum, 1000);
    // One past the upper end of 0..99999.
    host.remote["RwdAddCoinNum"] = 100000;
    GameHallLayer::getRoCfg();
    EXPECT_EQ(state->rewardAddCoinNum, 1000);

    std::ifstream in(logPath);
    std::stringstream log;
    log << in.rdbuf();
    // The value is logged as received: -3 appears in the log although 1 was stored.
    for (const char* line : {"Rcf的返回值是7", "Rcf的返回值是0", "Rcf的返回值是-3", "Rcf的返回值是250",
                             "remote value BuyItemNum = -3 is outside 1..99; 1 serves",
                             "remote value RwdAddCoinNum = -1000 is outside 0..99999; 1000 serves"})
        EXPECT_NE(log.str().find(line), std::string::npos) << line;
    // GameState is a singleton, so the defaults go back in for whoever reads it next.
    state->coinChance = 10;
    state->gradeScoreThreshold = 1000;
    state->buyItemNum = 1;
    state->rewardAddCoinNum = 1000;
}

TEST_F(BridgeTest, CallbacksActAtOnce) {
    int rewards = 0;
    eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        "getReward", [&](eng::EventCustom*) { ++rewards; });
    // No time is advanced before the check, so the event must be dispatched inside the call
    // itself.
    nativeGiveReward();
    EXPECT_EQ(rewards, 1);

    // Unequal numbers, two and one, so that a callback counting into the wrong field would show.
    nativeInterLoaded();
    nativeInterLoaded();
    nativeVideoLoaded();
    EXPECT_EQ(AdUtil::getInstance()->interReadyCount, 2);
    EXPECT_EQ(AdUtil::getInstance()->videoReadyCount, 1);

    nativeGetGoogleId("g-1");
    nativeGetInstanceId("i-1");
    EXPECT_EQ(UserBehaviorActive::instance()->getGoogleId(), "g-1");
    EXPECT_EQ(UserBehaviorActive::instance()->getInstanceId(), "i-1");
}

TEST_F(BridgeTest, HouseAdAnswersGoToTheirReceiverAndAreDroppedWithoutOne) {
    nativebackToc({"l"}, {"c"}, {"n"}, {"1"}, 1, 2, 3);  // nobody listens yet
    // Filled only by the receivers set below. The final list has one backToc entry, which shows
    // that the earlier answer was dropped and not kept for later delivery.
    Strings got;
    HouseAdReceiver& receiver = HostBridge::getInstance()->houseAds;
    receiver.backToc = [&](const Strings& links, const Strings& checks, const Strings& names,
                           const Strings& ids, int a, int b, int c) {
        // Folds all seven arguments into one string: l, c, n and 1, then the sum 1 + 2 + 3 = 6,
        // giving lcn16.
        got.push_back(links[0] + checks[0] + names[0] + ids[0] + std::to_string(a + b + c));
    };
    receiver.placeInfo = [&](const std::string& lang, const std::string& country, const std::string& user,
                             const std::string& pack) { got.push_back(lang + country + user + pack); };
    receiver.ggId = [&](const std::string& id) { got.push_back("gg " + id); };
    receiver.udid = [&](const std::string& sign) { got.push_back("udid " + sign); };
    nativebackToc({"l"}, {"c"}, {"n"}, {"1"}, 1, 2, 3);
    placeInfoCallBack("en", "US", "u", "p");
    GgIdCallBack("g");
    udidCallBack("s");
    EXPECT_EQ(got, (Strings{"lcn16", "enUSup", "gg g", "udid s"}));
}
