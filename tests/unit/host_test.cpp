/*
 * Drives a DesktopHost through the game's own calls, such as showVideo, openUrl and getUdid, and
 * checks what comes back: files in the data folder, callbacks, spawned commands and requests to a
 * local HTTP server. Most tests build the host with makeHost, which attaches a recording
 * application and puts the host behind HostBridge; those about settings or archive checks build
 * one directly. Answers reach the game on a later frame, so a test steps frames between asking and
 * expecting. Tests that need a host.json write it before they build the host.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/SettingsKeys.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/core/Director.h"
#include "host/DesktopHost.h"
#include "recording_host.h"
#include "support/HttpServer.h"

using Strings = std::vector<std::string>;
using RunConfig = eng::RunConfig;

namespace {

// A missing file reads as an empty string, the same as an empty one, because nothing is copied
// from a stream that did not open. On a named pipe the read goes on until the writer closes its
// end, which the spawn test uses to wait for its script.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed before the function returns and the next
// statement can read the whole file. Old content is replaced.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Fields other than these two keep RunConfig's defaults. An ads value of nullopt means the run
// gave no mode, and the host then chooses by the render mode: the tests expect a headless run to
// pay by itself and a window that draws cards to wait for the player.
RunConfig runWith(RunConfig::RenderMode mode, std::optional<RunConfig::Ads> ads) {
    RunConfig run;
    run.renderMode = mode;
    run.ads = ads;
    return run;
}

// Writes down the application's background and foreground handlers among the game's callbacks.
class RecordingApp : public eng::AppDelegate {
  public:
    // Keeps a reference, so callbacks in a test can push into the same list and the order between
    // them and the application's handlers can be compared.
    explicit RecordingApp(Strings& log) : log_(log) {}
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override { log_.push_back("background"); }
    void willEnterForeground() override { log_.push_back("foreground"); }

  private:
    Strings& log_;
};

}  // namespace

class DesktopHostTest : public HostFixture {
  protected:
    // The caller owns the host while HostBridge gets a plain pointer, so the result must be kept
    // for as long as the game's calls are made. A second call puts the new host behind the bridge
    // in place of the first. The default spawner starts real processes; a test that opens links
    // passes a recorder instead.
    std::unique_ptr<host::DesktopHost> makeHost(RunConfig run,
                                                host::LinkOpener::Spawner spawner = host::spawnDetached) {
        auto desktop = std::make_unique<host::DesktopHost>(dataDir(), run, std::move(spawner));
        desktop->setApp(&app);
        HostBridge::getInstance()->setHost(desktop.get());
        return desktop;
    }
    // Declared before app, which refers to it: members are destroyed in reverse order, so the log
    // outlives the application.
    Strings log;
    RecordingApp app{log};
};

TEST_F(DesktopHostTest, AnalyticsLinesCarryTimeNameAndPairsInSentOrder) {
    auto desktop = makeHost(runWith(RunConfig::RenderMode::NoRender, std::nullopt));
    UserBehaviorReport* report = UserBehaviorReport::getInstance();
    report->FirebaseLogS("start_loading");
    // Three seconds between the first event and the rest show that a line carries the time of its
    // own event and not that of the host's start.
    clock().advance(3);
    // After the event's name the arguments are read in twos, name then value. Values stay text, so
    // "12" is written in quotes, while the line's own time is a bare number.
    report->FirebaseLogS("game_start", "google_id", "unknow", "fb_instance_id", "unknow", "report_time",
                         "1700000003", "coin_num", "12");
    // A quote, a line break and a backslash must all be escaped, or the event would spread over
    // two lines and break a file that is read line by line.
    report->FirebaseLogS("odd \"text\"", "key", "line\nbreak\\");
    const std::string t0 = std::to_string(kStartTime), t3 = std::to_string(kStartTime + 3);
    EXPECT_EQ(
        readFile(dataDir() + "analytics.jsonl"),
        "{\"t\": " + t0 +
            ", \"event\": \"start_loading\", \"params\": []}\n"
            "{\"t\": " +
            t3 +
            ", \"event\": \"game_start\", \"params\": [[\"google_id\", \"unknow\"], "
            "[\"fb_instance_id\", \"unknow\"], [\"report_time\", \"1700000003\"], [\"coin_num\", \"12\"]]}\n"
            "{\"t\": " +
            t3 + ", \"event\": \"odd \\\"text\\\"\", \"params\": [[\"key\", \"line\\nbreak\\\\\"]]}\n");
}

// A field of the wrong type falls back to its own default and leaves its neighbours in force:
// "many" gives 1000 while CoinPercent stays 4. Text that can't be parsed, or whose top level is
// not an object, gives the defaults for everything.
TEST_F(DesktopHostTest, HostJsonDefaultsOverridesAndDamage) {
    struct Case {
        const char* text;  // nullptr: no file
        int coinPercent, rwdAddCoinNum;
        bool videoFill;
        std::string storeUrl;
    };
    // The brackets balance, so this is well-formed JSON; the depth is the trouble. A parser that
    // calls itself for each level could run out of stack here, and the host has to come through
    // with its defaults.
    const std::string deep = "{\"remote\": " + std::string(200'000, '[') + std::string(200'000, ']') + "}";
    const Case cases[] = {
        {nullptr, 10, 1000, true, ""},
        {R"({"remote": {"CoinPercent": 4}, "ads": {"video": false}, "storeUrl": "https://s.test/"})", 4, 1000,
         false, "https://s.test/"},
        {R"({"remote": {"CoinPercent": 4, "RwdAddCoinNum": "many"}})", 4, 1000, true, ""},  // one bad field
        {R"({"remote": {"CoinPercent": 4)", 10, 1000, true, ""},                            // cut short
        {"[1, 2]", 10, 1000, true, ""},
        {deep.c_str(), 10, 1000, true, ""},
    };
    for (const Case& c : cases) {
        // Without this the case with no file would read what an earlier case or test left.
        std::filesystem::remove(dataDir() + "host.json");
        if (c.text) writeFile(dataDir() + "host.json", c.text);
        host::DesktopHost desktop(dataDir(), RunConfig{});
        EXPECT_EQ(desktop.getRomoteCfg("CoinPercent"), c.coinPercent) << (c.text ? c.text : "absent");
        EXPECT_EQ(desktop.getRomoteCfg("RwdAddCoinNum"), c.rwdAddCoinNum);
        // No case sets these two keys, so their defaults must hold whatever the rest of the file
        // does.
        EXPECT_EQ(desktop.getRomoteCfg("ShowGradeScore"), 1000);
        EXPECT_EQ(desktop.getRomoteCfg("BuyItemNum"), 1);
        EXPECT_EQ(desktop.config().videoFill, c.videoFill);
        EXPECT_EQ(desktop.config().storeUrl, c.storeUrl);
    }
}

TEST_F(DesktopHostTest, TheInstallationIdStaysAndReachesTheGameOnTheNextFrame) {
    std::string id;
    {
        // The inner block destroys the first host before another is built on the same folder, so
        // the id compared at the end has to have outlived the object that made it.
        auto desktop = makeHost(runWith(RunConfig::RenderMode::NoRender, std::nullopt));
        id = desktop->installationId();
        desktop->start();
        // Right after start() the game still sees its placeholder; the id arrives with the next
        // frame, as both the Google id and the instance id.
        EXPECT_EQ(UserBehaviorActive::instance()->getGoogleId(), "unknow");
        frames(1);
        EXPECT_EQ(UserBehaviorActive::instance()->getGoogleId(), id);
        EXPECT_EQ(UserBehaviorActive::instance()->getInstanceId(), id);
    }
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(host::DesktopHost(dataDir(), RunConfig{}).installationId(), id);
}

TEST_F(DesktopHostTest, CardsAnswerByThemselvesByTheRunsAdsMode) {
    struct Case {
        std::optional<RunConfig::Ads> ads;
        RunConfig::RenderMode mode;
        Strings afterVideo;
        int rewards, noRewards;
    };
    // Reward pays even in a window, since the mode was given outright. NoReward still shows a
    // card, hence the background and foreground pair without a reward. Off shows no card, so the
    // application hears nothing, yet the game is still told there was no reward.
    const Case cases[] = {
        {RunConfig::Ads::Reward, RunConfig::RenderMode::Window, {"background", "reward", "foreground"}, 1, 0},
        {std::nullopt, RunConfig::RenderMode::Headless, {"background", "reward", "foreground"}, 1, 0},
        {RunConfig::Ads::NoReward, RunConfig::RenderMode::NoRender, {"background", "foreground"}, 0, 1},
        {RunConfig::Ads::Off, RunConfig::RenderMode::NoRender, {}, 0, 1},
    };
    for (const Case& c : cases) {
        log.clear();
        // Resets the ready count, which is expected to be 0 before the first frame of each case.
        AdUtil::clearGlobalData();
        auto desktop = makeHost(runWith(c.mode, c.ads));
        loadVideo();
        EXPECT_EQ(AdUtil::getInstance()->videoReadyCount, 0);  // answered on a later frame
        frames(1);
        EXPECT_EQ(AdUtil::getInstance()->videoReadyCount, c.ads == RunConfig::Ads::Off ? 0 : 1);
        int rewards = 0, noRewards = 0;
        showVideo(
            [&](eng::EventCustom*) {
                // Logging here, between the application's handlers, pins the order: the reward
                // comes while the game is still in the background, before it is told to return.
                ++rewards;
                log.push_back("reward");
            },
            [&] { ++noRewards; });
        frames(1);
        EXPECT_EQ(log, c.afterVideo);
        // The counts are read a second later so that a late or repeated callback would show as
        // well.
        advance(1);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(noRewards, c.noRewards);
    }
}

// A desktop game shows no placeholder banner unless the command line or host.json asks for one.
TEST_F(DesktopHostTest, TheBannerComesOnlyWhenAskedFor) {
    // Either the flag or a true in host.json is enough, and Ads::Off overrules both. The text
    // "yes" is not a boolean, so it counts as absent.
    const struct {
        bool flag;
        const char* hostJson;
        std::optional<RunConfig::Ads> ads;
        bool shown;
    } cases[] = {
        {false, nullptr, std::nullopt, false},
        {true, nullptr, std::nullopt, true},
        {false, R"({"banner": true})", std::nullopt, true},
        {false, R"({"banner": "yes"})", std::nullopt, false},  // logged; the default serves
        {true, nullptr, RunConfig::Ads::Off, false},
        {false, R"({"banner": true})", RunConfig::Ads::Off, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag ? "--banner " : "") + (c.hostJson ? c.hostJson : ""));
        std::filesystem::remove(dataDir() + "host.json");
        if (c.hostJson) writeFile(dataDir() + "host.json", c.hostJson);
        RunConfig run = runWith(RunConfig::RenderMode::Window, c.ads);
        run.banner = c.flag;
        auto desktop = makeHost(run);
        // The game's question and the result of its request must agree, so a banner that is not
        // offered doesn't appear when asked for anyway.
        EXPECT_EQ(hasBanner(), c.shown);
        createAndloadBanner();
        EXPECT_EQ(desktop->isBannerShown(), c.shown);
    }
}

TEST_F(DesktopHostTest, InterstitialCardRunsBackgroundThenForeground) {
    auto desktop = makeHost(runWith(RunConfig::RenderMode::Headless, RunConfig::Ads::Reward));
    // The empty log also shows that this request is dropped and not kept for later: after the load
    // below there is one pair of handlers, not two.
    showInter();  // nothing loaded: the host shows nothing
    frames(1);
    EXPECT_TRUE(log.empty());
    loadInter();
    frames(1);
    showInter();
    frames(1);
    EXPECT_EQ(log, (Strings{"background", "foreground"}));
}

TEST_F(DesktopHostTest, InAWindowTheCardWaitsForThePlayer) {
    auto desktop = makeHost(runWith(RunConfig::RenderMode::Window, std::nullopt));
    // Tells the host that something draws its cards. With that, and no ads mode given, a card
    // stays up until it is closed.
    desktop->setCardsDrawn(true);
    // The two values sit on either side of the five-second mark: 4.9 s is unpaid and exactly 5.0 s
    // is paid, so the limit itself counts as watched.
    for (double watched : {4.9, 5.0}) {
        log.clear();
        int rewards = 0, noRewards = 0;
        loadVideo();
        frames(1);
        showVideo([&](eng::EventCustom*) { ++rewards; }, [&] { ++noRewards; });
        frames(1);
        ASSERT_NE(desktop->adCard(), nullptr);
        EXPECT_EQ(desktop->adCard()->countdownShown(), 5);
        // Moves the card's own countdown and not the test clock, so the watched time is exact.
        desktop->adCard()->advance(watched);
        desktop->closeAdCard();
        EXPECT_EQ(desktop->adCard(), nullptr);
        // Closing removes the card at once, but the game's callbacks are counted only after time
        // has run.
        advance(1);
        EXPECT_EQ(rewards, watched >= 5 ? 1 : 0) << watched;
        EXPECT_EQ(noRewards, watched >= 5 ? 0 : 1) << watched;
        EXPECT_EQ(log, (Strings{"background", "foreground"}));
    }

    // Nothing draws the cards: the card closes unpaid at once.
    desktop->setCardsDrawn(false);
    // The video has to be loaded again, since each round of the loop loads one for each show.
    loadVideo();
    frames(1);
    int noRewards = 0;
    showVideo(nullptr, [&] { ++noRewards; });
    frames(1);
    EXPECT_EQ(desktop->adCard(), nullptr);
    advance(1);
    EXPECT_EQ(noRewards, 1);
}

TEST_F(DesktopHostTest, LinksOpenOnlyOverHttpAndOnlyInAWindow) {
    std::vector<Strings> spawned;
    // Returning true reports a successful start, so the host goes on as if the link had been
    // opened.
    auto record = [&](const Strings& argv) {
        spawned.push_back(argv);
        return true;
    };
    writeFile(dataDir() + "host.json", R"({"storeUrl": "https://store.test/dicejar"})");
    auto desktop = makeHost(runWith(RunConfig::RenderMode::Window, std::nullopt), record);
    // In turn: schemes other than HTTP, addresses without a host, a space, a line break, a bare
    // word and empty text. Each must be dropped before the spawner is called.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.test/", "http://",
                                "https:///x", "https://x.test/a b", "https://x.test/\n", "xdg-open", ""})
        openUrl(refused);
    EXPECT_TRUE(spawned.empty());
    // The scheme is matched without regard to case, and the characters a shell would act on stay
    // as they are in one argument.
    openUrl("HTTPS://x.test/a?b=1;c=$(id)");
    // The market link is not what opens: the host starts the storeUrl from host.json instead.
    jumpGp("market://details?id=org.dicejar");
    EXPECT_EQ(spawned, (std::vector<Strings>{{"xdg-open", "HTTPS://x.test/a?b=1;c=$(id)"},
                                             {"xdg-open", "https://store.test/dicejar"}}));

    // Shares the recorder with the window's host, so the count staying at 2 shows that a headless
    // run starts nothing.
    auto headless = makeHost(runWith(RunConfig::RenderMode::Headless, std::nullopt), record);
    openUrl("https://x.test/");
    EXPECT_EQ(spawned.size(), 2u);  // only logged
}

TEST_F(DesktopHostTest, TheRealSpawnHandsTheLinkOverLiterallyWithoutAShell) {
    // A stand-in xdg-open on PATH that writes down its arguments into a pipe: reading the pipe to
    // its end waits for the stand-in to have run.
    const std::string bin = dataDir() + "bin/";
    std::filesystem::create_directories(bin);
    // Writes the number of arguments and then the first one, each on its own line, to "args"
    // beside the script. A link split at a space or a semicolon would change the count.
    writeFile(bin + "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args\"\n");
    chmod((bin + "xdg-open").c_str(), 0755);
    // The pipe must exist before the script runs. Otherwise the script's redirection would create
    // an ordinary file, and the test could read it too early.
    ASSERT_EQ(mkfifo((bin + "args").c_str(), 0600), 0);
    const char* oldPath = std::getenv("PATH");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);

    // Were a shell to read this, the part after the semicolon would create the file "pwned", with
    // ${IFS} standing for the space. The test ends by checking that no such file exists.
    const std::string link = "https://x.test/?a=1;touch${IFS}" + dataDir() + "pwned&b=`id`|$(id)";
    const bool spawned = host::spawnDetached({"xdg-open", link});
    // Restored before the assertion, which leaves the test on failure and would pass the changed
    // PATH on to later tests.
    setenv("PATH", savedPath.c_str(), 1);
    // Must stop the test here: with no writer, opening the pipe for reading would block for good.
    ASSERT_TRUE(spawned);
    EXPECT_EQ(readFile(bin + "args"), "1\n" + link + "\n");
    EXPECT_FALSE(std::filesystem::exists(dataDir() + "pwned"));
    // A program that can't be found has to come back as false, so the start of the program itself
    // is reported and not just the attempt.
    EXPECT_FALSE(host::spawnDetached({"dicejar-no-such-program"}));
}

TEST_F(DesktopHostTest, ArchiveCheckIsTheSha256OfAFileInTheWritableFolder) {
    host::DesktopHost desktop(dataDir(), RunConfig{});
    writeFile(dataDir() + "0.zip", "zip body");
    const std::string sha = "43b563c5541b532a389c3cc927f421748f631752b561aff60d8a29f23a2479ff";
    std::string upper = sha;
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(desktop.getZipIsComplete(dataDir() + "0.zip", sha));
    EXPECT_TRUE(desktop.getZipIsComplete(dataDir() + "0.zip", upper));
    EXPECT_FALSE(desktop.getZipIsComplete(dataDir() + "0.zip", std::string(64, '0')));
    // The first 63 digits are right, so a comparison over the shorter length would wrongly accept
    // them.
    EXPECT_FALSE(desktop.getZipIsComplete(dataDir() + "0.zip", sha.substr(0, 63)));
    EXPECT_FALSE(desktop.getZipIsComplete(dataDir() + "1.zip", sha));  // missing
    EXPECT_FALSE(desktop.getZipIsComplete(dataDir() + "../0.zip", sha));
    EXPECT_FALSE(desktop.getZipIsComplete("/etc/hostname", sha));
}

TEST_F(DesktopHostTest, TheFeedIsAskedWithEncodedValuesAndAnsweredWithAbsoluteLinks) {
    // The server's handler reads this by reference at each request, so ask() can change the body
    // without a new server.
    std::string feed;
    HttpServer server([&](const HttpServer::Request&) { return HttpServer::response(200, feed); });
    // Only the form counts here, 64 hex digits: the feed's answer is checked, and no archive is
    // downloaded.
    const std::string sha(64, 'a');
    // The feed's address already has a query, so the game's values must be joined on with "&" and
    // not a second "?".
    writeFile(dataDir() + "host.json", "{\"houseAdFeed\": \"" + server.url("/ads/feed.json?v=2") + "\"}");
    auto desktop = makeHost(RunConfig{});
    std::vector<Strings> answers;
    // Flattens the lists and numbers into one in a fixed order, so that a single comparison covers
    // the whole answer.
    HostBridge::getInstance()->houseAds.backToc = [&](const Strings& links, const Strings& checks,
                                                      const Strings& names, const Strings& ids, int a, int b,
                                                      int c) {
        Strings all = links;
        all.insert(all.end(), checks.begin(), checks.end());
        all.insert(all.end(), names.begin(), names.end());
        all.insert(all.end(), ids.begin(), ids.end());
        for (int n : {a, b, c}) all.push_back(std::to_string(n));
        answers.push_back(all);
    };
    auto ask = [&](const std::string& body) {
        feed = body;
        // Cleared before each question, so an empty list afterwards means that this body gave no
        // answer.
        answers.clear();
        getPackNameFromHttp("qvInter", "(640.000000,1388.000000)", "A&T", "de", "g=1", "u 2", "5", "0");
        // An assertion in a lambda leaves only the lambda; the caller goes on to its own checks.
        ASSERT_TRUE(finishBackgroundWork());
    };

    // Covers three kinds of link: "a.zip" is taken from the feed's folder and becomes /ads/a.zip,
    // "/top/b.zip" from the server's root, and a full address stays as it is.
    ask(R"({"ads": [{"zip": "a.zip", "sha256": ")" + sha + R"(", "name": "one", "id": "1"},
                    {"zip": "/top/b.zip", "sha256": ")" +
        sha + R"(", "name": "two-2", "id": "22"},
                    {"zip": "https://cdn.test/c.zip", "sha256": ")" +
        sha + R"(", "name": "x_3", "id": "3"}],
           "numbers": [1, 2, 3]})");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0],
              (Strings{server.url("/ads/a.zip"), server.url("/top/b.zip"), "https://cdn.test/c.zip", sha, sha,
                       sha, "one", "two-2", "x_3", "1", "22", "3", "1", "2", "3"}));
    // Values are form-encoded: "A&T" becomes A%26T and "u 2" becomes u+2, so no value can add a
    // parameter of its own.
    EXPECT_EQ(server.requests().back().target,
              "/ads/feed.json?v=2&name=qvInter&screen=%28640.000000%2C1388.000000%29&country=A%26T&lang=de"
              "&google_id=g%3D1&user_id=u+2&life=5&level=0");

    // A faultless entry, used below beside a bad one to show that a single bad ad refuses the
    // whole feed.
    const std::string good = R"({"zip": "a.zip", "sha256": ")" + sha + R"(", "name": "one", "id": "1"})";
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"not JSON", "<html>"},
        {"an array", "[]"},
        {"no ads", R"({"numbers": [1, 2, 3]})"},
        {"two numbers", R"({"ads": [], "numbers": [1, 2]})"},
        {"a text number", R"({"ads": [], "numbers": [1, 2, "3"]})"},
        {"an ad that is text", R"({"ads": ["a.zip"], "numbers": [1, 2, 3]})"},
        {"a short check",
         R"({"ads": [{"zip": "a.zip", "sha256": "abc", "name": "one", "id": "1"}], "numbers": [1, 2, 3]})"},
        {"a name with a path", R"({"ads": [{"zip": "a.zip", "sha256": ")" + sha +
                                   R"(", "name": "../one", "id": "1"}], "numbers": [1, 2, 3]})"},
        {"a word id", R"({"ads": [{"zip": "a.zip", "sha256": ")" + sha +
                          R"(", "name": "one", "id": "x"}], "numbers": [1, 2, 3]})"},
        {"a file link", R"({"ads": [{"zip": "file:///etc/passwd", "sha256": ")" + sha +
                            R"(", "name": "one", "id": "1"}], "numbers": [1, 2, 3]})"},
        {"one good, one bad", R"({"ads": [)" + good + R"(, {"zip": "b.zip"}], "numbers": [1, 2, 3]})"},
        {"nested deep", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& [why, body] : refused) {
        SCOPED_TRACE(why);
        ask(body);
        EXPECT_TRUE(answers.empty());
    }
}

TEST_F(DesktopHostTest, TheFirstRunIsRecordedForTheHouseAdsOnce) {
    auto desktop = makeHost(RunConfig{});
    desktop->start();
    EXPECT_EQ(readSetting(SettingsKeys::firstUpTime), kStartTime);
    EXPECT_EQ(readSetting(SettingsKeys::firstUp), std::to_string(kStartTime));
    clock().advance(100);
    // A second start 100 s later must leave the stored time alone.
    desktop->start();
    EXPECT_EQ(readSetting(SettingsKeys::firstUpTime), kStartTime);
}

// Past 2038 the first run is kept whole, and a time an older build stored wrapped in 32 bits reads
// back as the time it meant when "firstUp" holds it.
TEST_F(DesktopHostTest, TheFirstRunTimeIsKeptIn64Bits) {
    // Three more than 2147483647, the largest signed 32-bit value. Cut to 32 bits it becomes
    // 2147483650 - 4294967296 = -2147483646, the stored value in the cases below.
    const long long after2038 = 2147483650LL;
    clock().set(after2038);
    auto desktop = makeHost(RunConfig{});
    desktop->start();
    EXPECT_EQ(readSetting(SettingsKeys::firstUpTime), after2038);
    EXPECT_EQ(readFirstUpTime(), after2038);

    // The text mends the number only if it wraps to that same number: 2147483651 would wrap to
    // -2147483645, so the stored value is returned as it is.
    struct Case {
        long long stored;
        const char* text;
        long long read;
    };
    const Case cases[] = {
        {-2147483646, "2147483650", after2038},    // wrapped by an older build
        {-2147483646, "", -2147483646},            // nothing to mend it from
        {-2147483646, "2147483651", -2147483646},  // not the same time
        {1700000000, "1700000000", 1700000000},   {after2038, "2147483650", after2038},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeSetting(SettingsKeys::firstUpTime, c.stored);
        writeSetting(SettingsKeys::firstUp, c.text);
        EXPECT_EQ(readFirstUpTime(), c.read);
    }
    // A wrapped value is a first run recorded, not one to record again.
    writeSetting(SettingsKeys::firstUpTime, -2147483646LL);
    writeSetting(SettingsKeys::firstUp, std::string("2147483650"));
    // If start() took the negative value for a missing one, it would record the later time and the
    // read below would be 100 s too high.
    clock().advance(100);
    desktop->start();
    EXPECT_EQ(readFirstUpTime(), after2038);
}

TEST_F(DesktopHostTest, DeviceAnswersAndHouseAdQueryAvailability) {
    auto desktop = makeHost(runWith(RunConfig::RenderMode::NoRender, std::nullopt));
    Strings got;
    HouseAdReceiver& receiver = HostBridge::getInstance()->houseAds;
    receiver.ggId = [&](const std::string& id) { got.push_back("gg " + id); };
    receiver.placeInfo = [&](const std::string&, const std::string&, const std::string& user,
                             const std::string& pack) { got.push_back("place " + user + " " + pack); };
    receiver.udid = [&](const std::string& sign) { got.push_back("udid " + std::to_string(sign.size())); };
    getGgId();
    getLocalInfo();
    getUdid();
    // The calls return before any receiver is called; all three answers come with the next frame,
    // in the order they were asked for.
    EXPECT_TRUE(got.empty());
    frames(1);
    const std::string id = desktop->installationId();
    EXPECT_EQ(got, (Strings{"gg " + id, "place " + id + " " + host::DesktopHost::kPackageName, "udid 32"}));
    EXPECT_FALSE(desktop->provides(HostInterface::Method::getFromhttp));  // no feed configured
    EXPECT_FALSE(desktop->provides(HostInterface::Method::houseAdReportUrl));
    EXPECT_TRUE(desktop->provides(HostInterface::Method::vibrate));
}
