#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/FakeDisk.h"
#include "support/TempDir.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/FileWriter.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Utf8.h"
#include "rapidjson/document.h"

namespace fs = std::filesystem;
using eng::Settings;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.ok());
        dir_ = temp_.path().string() + "/";
        file_ = dir_ + "settings.json";
    }
    void TearDown() override {
        Settings::getInstance().waitUntilWritten();  // nothing on its way into a folder about to go
        eng::Log::setFile("");
    }

    Settings& reopen() {
        Settings::getInstance().open(dir_);
        return Settings::getInstance();
    }

    TempDir temp_{"settings-test"};
    std::string dir_, file_;
};

TEST_F(SettingsTest, EveryTypeSurvivesReopening) {
    const std::string savedGame = R"({"Score": 120, "DiceArray": [{"pos": "04", "color": "3"}]})";
    const std::string unicode = "骰子 🎲 \"quoted\"\n\ttab \\ back";
    const std::string withNul("a\0b", 3);
    Settings& s = reopen();
    s.setBoolForKey("effect", true);
    s.setBoolForKey("wanguo", false);
    s.setIntegerForKey("coinNum", 1234);
    s.setIntegerForKey("min", INT_MIN);
    s.setIntegerForKey("max", INT_MAX);
    s.setFloatForKey("DuckPercent", 0.1f);
    s.setDoubleForKey("tiny", 1e-300);
    s.setStringForKey("DiceInfo", savedGame);
    s.setStringForKey("unicode", unicode);
    s.setStringForKey("nul", withNul);
    s.setStringForKey("empty", "");

    reopen();
    EXPECT_TRUE(s.getBoolForKey("effect"));
    EXPECT_FALSE(s.getBoolForKey("wanguo", true));
    EXPECT_EQ(s.getIntegerForKey("coinNum"), 1234);
    EXPECT_EQ(s.getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(s.getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(s.getFloatForKey("DuckPercent"), 0.1f);
    EXPECT_EQ(s.getDoubleForKey("tiny"), 1e-300);
    EXPECT_EQ(s.getStringForKey("DiceInfo"), savedGame);
    EXPECT_EQ(s.getStringForKey("unicode"), unicode);
    EXPECT_EQ(s.getStringForKey("nul"), withNul);
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_EQ(s.getStringForKey("empty", "default"), "");

    s.deleteValueForKey("coinNum");
    reopen();
    EXPECT_FALSE(s.hasKey("coinNum"));
    EXPECT_EQ(s.getIntegerForKey("coinNum", 7), 7);
}

TEST_F(SettingsTest, FileIsOneSortedObjectOfNativeJsonTypes) {
    Settings& s = reopen();
    s.setStringForKey("zeta", "{\"a\": 1}");
    s.setIntegerForKey("alpha", 3);
    s.setFloatForKey("mid", 0.5f);
    s.setBoolForKey("beta", true);
    s.flush();

    const std::string text = readFile(file_);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject()) << text;
    std::vector<std::string> keys;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) keys.push_back(it->name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "beta", "mid", "zeta"}));
    EXPECT_TRUE(doc["alpha"].IsInt());
    EXPECT_TRUE(doc["beta"].IsBool());
    EXPECT_TRUE(doc["mid"].IsDouble());
    EXPECT_TRUE(doc["zeta"].IsString());
    // The store reads what it writes and nothing is left behind in the folder.
    EXPECT_NE(text.find("\"mid\": 0.5"), std::string::npos) << text;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Members unchanged since the last write are written from their text of then: every write still
// shows each key's latest value, after changes, deletions and a reopen, in the same layout.
TEST_F(SettingsTest, EveryWriteShowsTheLatestValuesInOneLayout) {
    Settings& s = reopen();
    s.setStringForKey("month", "{\"days\": [1, 2]}\n\"quoted\"");
    s.setIntegerForKey("coins", 5);
    s.setBoolForKey("sound", true);
    s.flush();
    EXPECT_EQ(readFile(file_),
              "{\n    \"coins\": 5,\n    \"month\": \"{\\\"days\\\": [1, 2]}\\n\\\"quoted\\\"\",\n    "
              "\"sound\": true\n}\n");

    s.setIntegerForKey("coins", 6);
    s.deleteValueForKey("sound");
    s.setDoubleForKey("volume", 0.25);
    s.flush();
    const std::string second = readFile(file_);
    EXPECT_EQ(second,
              "{\n    \"coins\": 6,\n    \"month\": \"{\\\"days\\\": [1, 2]}\\n\\\"quoted\\\"\",\n    "
              "\"volume\": 0.25\n}\n");

    Settings& again = reopen();
    again.setIntegerForKey("coins", 7);
    again.flush();
    EXPECT_EQ(readFile(file_), std::string(second).replace(second.find("6"), 1, "7"));
}

// Coins credited one by one within a frame cost one write, at the frame's end.
TEST_F(SettingsTest, ChangesReachTheFileAtTheEndOfTheFrame) {
    Settings& s = reopen();
    for (int coins = 1; coins <= 5; ++coins) s.setIntegerForKey("coinNum", coins);
    EXPECT_FALSE(fs::exists(file_));
    eng::Director::getInstance()->tick(1.0f / 60);
    s.waitUntilWritten();
    EXPECT_NE(readFile(file_).find("\"coinNum\": 5"), std::string::npos);

    // Nothing changed, nothing written: a file replaced behind the store's back stays.
    writeFile(file_, "{\"coinNum\": 9}");
    s.setIntegerForKey("coinNum", 5);
    eng::Director::getInstance()->tick(1.0f / 60);
    s.waitUntilWritten();
    EXPECT_EQ(readFile(file_), "{\"coinNum\": 9}");
    s.deleteValueForKey("coinNum");
    s.flush();
    EXPECT_EQ(readFile(file_), "{}\n");
}

TEST_F(SettingsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    writeFile(file_, R"({"b": false, "i": 5, "d": 2.5, "s": "9", "big": 9999999999, "n": null, "arr": [1]})");
    Settings& s = reopen();
    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        double asDouble;
        std::string asString;
    };
    // Defaults used below: false-ish reads use true/-1/-1.0/"dflt" so a fallback is visible.
    const Case cases[] = {
        {"missing", true, -1, -1.0, "dflt"},
        {"b", false, 0, -1.0, "dflt"},            // a bool reads as 0/1 through the integer getter
        {"i", true, 5, 5.0, "dflt"},              // an integer converts to a number, never to bool or text
        {"d", true, -1, 2.5, "dflt"},             // a number does not truncate into an integer
        {"s", true, -1, -1.0, "9"},               // text never converts
        {"big", true, -1, 9999999999.0, "dflt"},  // beyond int: the default
        {"n", true, -1, -1.0, "dflt"},            // JSON null and arrays are dropped on load
        {"arr", true, -1, -1.0, "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.getBoolForKey(c.key, true), c.asBool);
        EXPECT_EQ(s.getIntegerForKey(c.key, -1), c.asInt);
        EXPECT_EQ(s.getDoubleForKey(c.key, -1.0), c.asDouble);
        EXPECT_EQ(s.getStringForKey(c.key, "dflt"), c.asString);
    }
    EXPECT_EQ(s.getFloatForKey("d", -1.f), 2.5f);
    EXPECT_FALSE(s.hasKey("n"));
}

TEST_F(SettingsTest, NonFiniteNumbersAreRefusedSoTheFileStaysJson) {
    Settings& s = reopen();
    s.setDoubleForKey("x", 1.5);
    s.setDoubleForKey("x", std::numeric_limits<double>::quiet_NaN());
    s.setFloatForKey("y", std::numeric_limits<float>::infinity());
    reopen();
    EXPECT_EQ(s.getDoubleForKey("x"), 1.5);
    EXPECT_FALSE(s.hasKey("y"));
}

TEST_F(SettingsTest, DamagedFileIsSetAsideAndStoreStartsEmpty) {
    const std::string damaged[] = {"not json at all", "[1, 2, 3]", "\"just text\"", "{\"a\": 1", "",
                                   "{\"a\": 1} x",
                                   // nested far too deep to parse recursively
                                   "{\"a\": " + std::string(200'000, '[') + std::string(200'000, ']') + "}"};
    const std::string log = dir_ + "log.txt";
    for (const auto& text : damaged) {
        SCOPED_TRACE(text);
        writeFile(file_, text);
        eng::Log::setFile(log);
        Settings& s = reopen();
        eng::Log::setFile("");
        EXPECT_FALSE(s.hasKey("a"));
        EXPECT_EQ(readFile(file_ + ".bad"), text);
        EXPECT_FALSE(fs::exists(file_));
        EXPECT_NE(readFile(log).find("settings.json.bad"), std::string::npos);
        fs::remove(log);

        // The store works normally afterwards.
        s.setIntegerForKey("a", 2);
        EXPECT_EQ(reopen().getIntegerForKey("a"), 2);
        fs::remove(file_);
        fs::remove(file_ + ".bad");
    }
}

// Version n of the one value that changes: its number, then filler whose length and bytes depend
// on n, so a torn or mixed file cannot pass for a whole version.
std::string bigValue(int n) {
    std::string out = std::to_string(n) + ":";
    const size_t length = 150'000 + static_cast<size_t>(n % 7) * 20'000;
    // The alphabet from the n-th letter on, over and over: whole blocks, as a sanitizer build
    // would take long over 150,000 single letters at each of the many versions.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
    const std::string block = letters.substr(static_cast<size_t>(n % 26), 26);
    while (out.size() < length) out += block;
    out.resize(length);
    return out;
}

TEST_F(SettingsTest, KillAtAnyMomentLeavesAWholeWrittenVersion) {
    // The child hands a new version over at every frame and reports every third, once it is on
    // disk, through a pipe; the parent waits for the first report, then kills after a random number
    // of further reports and a random pause, so a slow machine cannot make a round end before
    // anything was written, and the kill finds texts waiting, being written or renamed.
    // The parent's own writer has just been handed a text when it forks: the child must write with
    // a writer of its own.
    Settings& parent = reopen();
    parent.setStringForKey("big", bigValue(0));
    parent.writeIfChanged();
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> moreReports(0, 7);
    std::uniform_int_distribution<int> pauseUs(0, 3'000);
    int lastSeen = 0;
    for (int round = 0; round < 40; ++round) {
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            // Carries on from whatever the previous (killed) writer left.
            Settings& s = Settings::getInstance();
            s.open(dir_);
            s.setIntegerForKey("fixedInt", 7);
            s.setStringForKey("fixedText", "ünïcødé");
            int n = std::atoi(s.getStringForKey("big", "0").c_str());
            for (int i = 0; i < 100'000; ++i) {
                s.setStringForKey("big", bigValue(++n));
                s.writeIfChanged();  // as at the end of each frame
                if (i % 3 != 2) continue;
                s.waitUntilWritten();
                if (write(reports[1], &n, sizeof n) != sizeof n) _exit(1);
            }
            _exit(0);
        }
        close(reports[1]);
        int finished = 0;
        auto readReport = [&] { return read(reports[0], &finished, sizeof finished) == sizeof finished; };
        ASSERT_TRUE(readReport()) << "the writer died before its first write";
        for (int more = moreReports(rng); more > 0 && readReport(); --more) {
        }
        usleep(static_cast<useconds_t>(pauseUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (readReport()) {  // writes that finished before the kill
        }
        close(reports[0]);

        SCOPED_TRACE("round " + std::to_string(round));
        if (!fs::exists(file_)) {
            ASSERT_EQ(lastSeen, 0) << "the file vanished after a version was written";
            continue;
        }
        const std::string text = readFile(file_);
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        ASSERT_FALSE(doc.HasParseError()) << "torn file of " << text.size() << " bytes";
        ASSERT_TRUE(doc.IsObject());
        if (doc.HasMember("fixedText")) {
            ASSERT_STREQ(doc["fixedText"].GetString(), "ünïcødé");
        }
        if (doc.HasMember("fixedInt")) {
            ASSERT_EQ(doc["fixedInt"].GetInt(), 7);
        }
        if (!doc.HasMember("big")) {
            ASSERT_EQ(lastSeen, 0);
            continue;
        }
        const std::string big(doc["big"].GetString(), doc["big"].GetStringLength());
        const int n = std::atoi(big.c_str());
        ASSERT_EQ(big, bigValue(n));
        ASSERT_GE(n, lastSeen) << "an older version came back";
        ASSERT_GE(n, finished) << "a finished write was lost";
        lastSeen = n;
    }
    EXPECT_GT(lastSeen, 0) << "no write finished in any round";
    // The parent's own store loads the survivor, ignoring any half-written temp file.
    EXPECT_EQ(reopen().getStringForKey("big"), bigValue(lastSeen));
}

// What lstat(2) finds at a path: 'f' file, 'd' folder, 'l' link, 'p' FIFO, '-' nothing.
char kindAt(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return '-';
    return S_ISLNK(st.st_mode) ? 'l' : S_ISDIR(st.st_mode) ? 'd' : S_ISFIFO(st.st_mode) ? 'p' : 'f';
}

// The version a settings file's text holds under "big": 0 for no file or no such key, nothing when
// the text is torn, mixed or not JSON.
std::optional<int> versionIn(const std::string& text) {
    if (text.empty()) return 0;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
    if (!doc.HasMember("big")) return 0;
    const std::string big(doc["big"].GetString(), doc["big"].GetStringLength());
    const int n = std::atoi(big.c_str());
    if (big != bigValue(n)) return std::nullopt;
    return n;
}

// A throwaway folder's durable points write and wait but sync nothing, and write the file over in
// place (the same file, no rename); the next folder opened is synced and replaced again.
TEST_F(SettingsTest, OnlyAThrowawayFolderSkipsTheSyncsAndTheRename) {
    FakeDisk disk;
    Settings& s = Settings::getInstance();
    s.setFiles(&disk);
    auto inode = [&] {
        struct stat st {};
        return ::stat(file_.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    auto flushed = [&](int n) {
        s.setIntegerForKey("n", n + 1000000);  // each text longer or shorter than the one before
        s.setStringForKey("pad", std::string(n % 2 ? 40 : 4, 'x'));
        s.flush();
        EXPECT_NE(readFile(file_).find("\"n\": " + std::to_string(n + 1000000)), std::string::npos);
        EXPECT_EQ(readFile(file_).back(), '\n');
        return disk.durableAttempts.load();
    };
    reopen();
    EXPECT_EQ(flushed(1), 1);
    s.useAsThrowawayFolder();
    const auto before = inode();
    EXPECT_EQ(flushed(2), 1);
    EXPECT_EQ(flushed(3), 1);
    EXPECT_EQ(inode(), before);
    EXPECT_FALSE(std::filesystem::exists(file_ + ".tmp"));
    reopen();
    EXPECT_EQ(flushed(4), 2);
    EXPECT_NE(inode(), before);
    s.setFiles(nullptr);
}

// The frame never waits on the disk: while the writer is stuck (a FIFO stands where its temp file
// goes, and nobody reads it yet) the next versions are handed over at once. Every file seen is a
// whole version, never older than one seen before; a flush returns with the newest in the file.
TEST_F(SettingsTest, HandOversNeverWaitForTheDiskAndAFlushWaitsForTheNewest) {
    FakeDisk disk;
    Settings& s = Settings::getInstance();
    s.setFiles(&disk);
    reopen();
    disk.hold();
    auto handOver = [&](int n) {
        s.setStringForKey("big", bigValue(n));
        s.writeIfChanged();
    };
    for (int n = 1; n <= 40; ++n) handOver(n);
    // The writer is held in its first write, of whichever version it took first.
    const std::optional<int> held = versionIn(disk.waitForHeldWrite());
    ASSERT_TRUE(held && *held >= 1 && *held <= 40) << (held ? *held : -1);
    disk.letGo();
    // As the frames do, each look hands over what changed: if the writer took its first text only after
    // the second was handed over, nothing else waits, and the later changes go only with a later call.
    while (kindAt(file_) != 'f') {
        s.writeIfChanged();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int seen = 0;
    for (int n = 41; n <= 140; ++n) {
        handOver(n);
        if (n % 10) continue;
        const std::optional<int> version = versionIn(readFile(file_));
        ASSERT_TRUE(version) << "a torn file after version " << n;
        ASSERT_GE(*version, seen) << "an older version came back";
        seen = *version;
    }
    s.setStringForKey("big", bigValue(141));
    s.flush();
    EXPECT_EQ(versionIn(readFile(file_)), 141);
    EXPECT_EQ(kindAt(file_), 'f');
    EXPECT_EQ(kindAt(file_ + ".tmp"), '-');
    s.setFiles(nullptr);
}

// A write that fails (a folder stands where the temp file goes) is logged and the values stay in
// memory; the next flush writes them all.
TEST_F(SettingsTest, AFailedWriteIsLoggedAndTheNextFlushWritesEverything) {
    Settings& s = reopen();
    s.setIntegerForKey("coinNum", 1);
    s.flush();
    fs::create_directory(file_ + ".tmp");
    const std::string log = dir_ + "log.txt";
    eng::Log::setFile(log);
    s.setIntegerForKey("coinNum", 2);
    s.writeIfChanged();
    s.waitUntilWritten();
    eng::Log::setFile("");
    EXPECT_NE(readFile(log).find("cannot write " + file_ + ".tmp"), std::string::npos) << readFile(log);
    EXPECT_EQ(readFile(file_), "{\n    \"coinNum\": 1\n}\n");

    fs::remove(file_ + ".tmp");
    s.flush();
    EXPECT_EQ(readFile(file_), "{\n    \"coinNum\": 2\n}\n");
}

// A disk that fails every write (full, read-only) keeps the last good file; the cause is logged
// once however many writes fail, the listener hears of it, and the first change after the disk is
// back writes everything.
TEST_F(SettingsTest, AFailingDiskKeepsTheLastGoodFileAndIsLoggedOncePerCause) {
    struct Case {
        const char* what;
        int error;
        const char* reason;
    };
    const Case cases[] = {{"a full disk", ENOSPC, "No space left on device"},
                          {"a read-only disk", EROFS, "Read-only file system"}};
    FakeDisk disk;
    Settings& s = Settings::getInstance();
    s.setFiles(&disk);
    std::vector<std::string> heard;
    s.setSaveFailureListener([&](const std::string& why) { heard.push_back(why); });
    const std::string log = dir_ + "log.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        s.setIntegerForKey("coinNum", 1);
        s.flush();
        heard.clear();
        eng::Log::setFile(log);
        disk.failWith = c.error;
        for (int n = 2; n <= 30; ++n) {
            s.setIntegerForKey("coinNum", n);
            s.writeIfChanged();
            s.waitUntilWritten();
        }
        s.flush();
        s.writeIfChanged();  // the end of the frame tells the listener
        EXPECT_EQ(readFile(file_), "{\n    \"coinNum\": 1\n}\n");
        EXPECT_NE(s.saveFailure().find(c.reason), std::string::npos) << s.saveFailure();
        ASSERT_FALSE(heard.empty());
        EXPECT_NE(heard.back().find(c.reason), std::string::npos);

        disk.failWith = 0;
        s.setIntegerForKey("coinNum", 31);
        s.writeIfChanged();
        s.waitUntilWritten();
        eng::Log::setFile("");
        EXPECT_EQ(readFile(file_), "{\n    \"coinNum\": 31\n}\n");
        EXPECT_EQ(s.saveFailure(), "");
        const std::string logged = readFile(log);
        const size_t first = logged.find(c.reason);
        EXPECT_NE(first, std::string::npos) << logged;
        EXPECT_EQ(logged.find(c.reason, first + 1), std::string::npos) << "logged at every attempt\n"
                                                                       << logged;
        EXPECT_NE(logged.find("written again"), std::string::npos) << logged;
        fs::remove(log);
    }
    s.setSaveFailureListener(nullptr);
    s.setFiles(nullptr);
}

// The data folder taken away while the game runs is made again, with a log line, and the save goes on.
TEST_F(SettingsTest, AFolderThatWentIsMadeAgain) {
    Settings& s = reopen();
    s.setIntegerForKey("coinNum", 1);
    s.flush();
    fs::remove_all(dir_);
    const std::string log = temp_.path().string() + "-log.txt";
    eng::Log::setFile(log);
    s.setIntegerForKey("coinNum", 2);
    s.writeIfChanged();
    s.waitUntilWritten();
    eng::Log::setFile("");
    EXPECT_EQ(readFile(file_), "{\n    \"coinNum\": 2\n}\n");
    EXPECT_EQ(s.saveFailure(), "");
    EXPECT_NE(readFile(log).find("was gone; made again"), std::string::npos) << readFile(log);
    fs::remove(log);
}

// Nothing is written through a link planted at the temp file's name.
TEST_F(SettingsTest, ALinkAtTheTempNameIsNotWrittenThrough) {
    const std::string outside = temp_.path().string() + "-outside";
    writeFile(outside, "not the game's");
    Settings& s = reopen();
    fs::create_symlink(outside, file_ + ".tmp");
    s.setIntegerForKey("coinNum", 3);
    s.flush();
    EXPECT_EQ(readFile(outside), "not the game's");
    EXPECT_EQ(readFile(file_), "{\n    \"coinNum\": 3\n}\n");
    EXPECT_EQ(kindAt(file_ + ".tmp"), '-');
    fs::remove(outside);
}

// The store never writes a file its next start would refuse as too large: the change that would
// cross the limit is refused, and the last good file stays.
TEST_F(SettingsTest, AChangeThatWouldCrossTheSizeLimitIsRefused) {
    Settings& s = reopen();
    const size_t room = Settings::kMaxFileBytes - 64;
    s.setStringForKey("DiceInfo", std::string(room, 'x'));
    s.setIntegerForKey("coinNum", 5);
    s.flush();
    const auto before = fs::file_size(file_);
    EXPECT_LE(before, Settings::kMaxFileBytes);
    const std::string log = dir_ + "log.txt";
    eng::Log::setFile(log);
    s.setStringForKey("Task20271", std::string(100, 'y'));  // would cross
    s.setIntegerForKey("coinNum", 6);                       // still fits
    s.flush();
    eng::Log::setFile("");
    EXPECT_NE(readFile(log).find("\"Task20271\" not stored"), std::string::npos) << readFile(log);
    EXPECT_FALSE(s.hasKey("Task20271"));
    EXPECT_EQ(reopen().getIntegerForKey("coinNum"), 6);
    EXPECT_EQ(s.getStringForKey("DiceInfo").size(), room);
}

// With every aside name taken, a value of the wrong kind is not written over: nothing is written
// and the run ends as one that cannot start.
TEST_F(SettingsTest, AWrongValueWithNoFreeAsideNameStopsTheRunAndWritesNothing) {
    const std::string original = R"({"coinNum": "140", "BestScore": 2310})";
    writeFile(file_, original);
    writeFile(file_ + ".bad", "older");
    for (int n = 1; n < 100; ++n) writeFile(file_ + ".bad." + std::to_string(n), "older");
    eng::Director::getInstance()->reset();
    Settings& s = reopen();
    EXPECT_EQ(s.getIntegerForKey("coinNum"), 0);
    s.setIntegerForKey("coinNum", 150);
    s.writeIfChanged();
    s.flush();
    EXPECT_EQ(readFile(file_), original);
    EXPECT_EQ(eng::Director::getInstance()->getEndStatus(), std::optional<int>(1));
    eng::Director::getInstance()->reset();
}

// A writer that goes away (the end of the process) writes what is still waiting first.
TEST(FileWriterTest, WhatIsWaitingIsWrittenBeforeTheWriterStops) {
    TempDir temp{"filewriter-test"};
    const std::string path = (temp.path() / "file.txt").string();
    {
        eng::FileWriter writer{std::chrono::hours(1)};  // stopping cuts its quiet gap short
        for (int n = 1; n <= 50; ++n) writer.write(path, bigValue(n), false);
    }
    EXPECT_EQ(readFile(path), bigValue(50));
}

// Texts handed over in a burst fold into one write after the quiet gap, and a caller that waits for
// a text is served at once rather than after the gap; so is a store's flush.
TEST(FileWriterTest, ABurstFoldsIntoOneWriteAndAWaitingCallerCutsTheGapShort) {
    TempDir temp{"filewriter-test"};
    const std::string path = (temp.path() / "file.txt").string();
    eng::FileWriter writer{std::chrono::hours(1)};
    writer.waitFor(writer.write(path, "first", false));  // nothing written before: no gap to wait out
    uint64_t last = 0;
    for (int n = 1; n <= 20; ++n) last = writer.write(path, std::to_string(n), false);
    EXPECT_TRUE(writer.hasWaiting());
    writer.waitFor(last);
    EXPECT_EQ(readFile(path), "20");
    EXPECT_EQ(writer.writes(), 2u);
    writer.waitFor(writer.write(path, "durable", true));
    EXPECT_EQ(readFile(path), "durable");
}

TEST_F(SettingsTest, WhatCannotBeReadIsMovedToAFreeNameBeforeAnythingIsWritten) {
    const std::string saved = R"({"coinNum": 140, "BestScore": 2310})";
    struct Case {
        const char* what;
        std::function<void()> make;  // puts the unreadable thing in place of the file
        char kept;                   // what ends up under the aside name
        const char* logged;
    };
    const std::string outside = dir_ + "elsewhere";
    const Case cases[] = {
        {"a FIFO (must not hang the start)", [&] { ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0); }, 'p',
         "is not a regular file"},
        {"a folder", [&] { fs::create_directory(file_); }, 'd', "is not a regular file"},
        {"a dangling link", [&] { fs::create_symlink(outside, file_); }, 'l', "is a link"},
        {"a link loop", [&] { fs::create_symlink(file_, file_); }, 'l', "is a link"},
        {"a link to a good file elsewhere",
         [&] {
             writeFile(outside, saved);
             fs::create_symlink(outside, file_);
         },
         'l', "is a link"},
        {"a second text after a NUL byte",
         [&] { writeFile(file_, std::string("{\"coinNum\": 140}\0{\"coinNum\": 1}", 32)); }, 'f',
         "bytes after the JSON text at offset 16"},
        {"text nested too deep",
         [&] { writeFile(file_, std::string(200'000, '[') + std::string(200'000, ']')); }, 'f',
         "nesting deeper"},
    };
    const std::string log = dir_ + "log.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        writeFile(file_ + ".bad", saved);  // an earlier damaged file keeps its name
        eng::Log::setFile(log);
        Settings& s = reopen();
        eng::Log::setFile("");
        EXPECT_FALSE(s.hasKey("coinNum"));
        EXPECT_EQ(kindAt(file_), '-');
        EXPECT_EQ(kindAt(file_ + ".bad.1"), c.kept);
        EXPECT_EQ(readFile(file_ + ".bad"), saved);
        const std::string logged = readFile(log);
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        EXPECT_NE(logged.find("kept as " + file_ + ".bad.1"), std::string::npos) << logged;

        s.setIntegerForKey("coinNum", 5);
        s.writeIfChanged();  // the frame's end
        s.waitUntilWritten();
        EXPECT_EQ(kindAt(file_), 'f');
        EXPECT_EQ(kindAt(file_ + ".bad.1"), c.kept);
        if (fs::exists(outside)) {
            EXPECT_EQ(readFile(outside), saved) << "written through the link";
        }
        fs::remove_all(file_ + ".bad.1");
        fs::remove(file_);
        fs::remove(log);
    }
}

TEST_F(SettingsTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    const std::string saved = R"({"coinNum": 140, "DiceInfo": "{\"Score\": 9)";  // cut short
    writeFile(file_, saved);
    writeFile(file_ + ".bad", "older");
    for (int n = 1; n < 100; ++n) writeFile(file_ + ".bad." + std::to_string(n), "older");
    const std::string log = dir_ + "log.txt";
    eng::Log::setFile(log);
    EXPECT_FALSE(Settings::getInstance().open(dir_));
    eng::Log::setFile("");
    EXPECT_NE(readFile(log).find("cannot be moved aside"), std::string::npos) << readFile(log);

    Settings& s = Settings::getInstance();
    s.setIntegerForKey("coinNum", 0);
    s.flush();
    EXPECT_EQ(readFile(file_), saved);
    EXPECT_EQ(readFile(file_ + ".bad"), "older");
    EXPECT_FALSE(fs::exists(file_ + ".bad.100"));
}

TEST_F(SettingsTest, ValuesOfTheWrongKindAreLoggedOnceAndTheFileIsKeptBeforeItChanges) {
    const std::string original =
        R"({"coinNum": "140", "item1Num": 1.5, "item2Num": 99999999999, "BestScore": "2310", "effect": 1})";
    writeFile(file_, original);
    const std::string log = dir_ + "log.txt";
    eng::Log::setFile(log);
    Settings& s = reopen();
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(s.getIntegerForKey("coinNum"), 0);  // a number written as text is not guessed at
        EXPECT_EQ(s.getIntegerForKey("item1Num", 3), 3);
        EXPECT_EQ(s.getIntegerForKey("item2Num", 3), 3);
        EXPECT_EQ(s.getIntegerForKey("BestScore"), 0);
        EXPECT_FALSE(s.getBoolForKey("effect"));
    }
    EXPECT_FALSE(fs::exists(file_ + ".bad")) << "reading alone changes nothing on disk";
    s.setIntegerForKey("coinNum", 150);
    s.setIntegerForKey("item1Num", 4);
    s.writeIfChanged();  // the frame's end
    eng::Log::setFile("");

    const std::string logged = readFile(log);
    for (const char* key : {"coinNum", "item1Num", "item2Num", "BestScore", "effect"}) {
        const std::string quoted = "\"" + std::string(key) + "\"";
        const size_t first = logged.find(quoted);
        EXPECT_NE(first, std::string::npos) << key << "\n" << logged;
        EXPECT_EQ(logged.find(quoted, first + 1), std::string::npos) << key << " logged twice\n" << logged;
    }
    EXPECT_NE(logged.find("holds a string, not an integer"), std::string::npos) << logged;
    EXPECT_NE(logged.find("99999999999, out of range"), std::string::npos) << logged;
    EXPECT_EQ(readFile(file_ + ".bad"), original);
    EXPECT_FALSE(fs::exists(file_ + ".bad.1")) << "kept once, not at every write";
    // What was not replaced is still stored as it was.
    EXPECT_EQ(reopen().getStringForKey("BestScore"), "2310");
}

TEST_F(SettingsTest, DoublesAndTextRoundTripAndTheFileStaysUtf8) {
    std::mt19937_64 rng(99);
    Settings& s = reopen();
    std::vector<double> doubles;
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        doubles.push_back(std::isfinite(d) ? d : 0.1 * i);
        std::string text(rng() % 12, '\0');
        for (char& c : text) c = static_cast<char>(rng() % 4 ? 'a' + rng() % 26 : rng());  // a mix of bytes
        texts.push_back(text);
        s.setDoubleForKey("d" + std::to_string(i), doubles.back());
        s.setStringForKey("s" + std::to_string(i), text);
    }
    s.flush();
    EXPECT_TRUE(eng::isValidUtf8(readFile(file_)));
    reopen();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(s.getDoubleForKey("d" + std::to_string(i)), doubles[i]) << i;
        ASSERT_EQ(s.getStringForKey("s" + std::to_string(i)), eng::toValidUtf8(texts[i])) << i;
    }

    // Invalid bytes already in the file read as U+FFFD; the file as read is kept before it changes.
    const std::string raw = "{\"name\": \"ab\xff\xc0\xafz\", \"\xed\xa0\x80k\": 1}";
    writeFile(file_, raw);
    reopen();
    EXPECT_EQ(s.getStringForKey("name"), "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
    s.setIntegerForKey("other", 1);
    s.writeIfChanged();
    s.waitUntilWritten();
    EXPECT_EQ(readFile(file_ + ".bad"), raw);
    EXPECT_TRUE(eng::isValidUtf8(readFile(file_)));
}

TEST(Utf8Test, MalformedSequencesAreFoundAndReplaced) {
    struct Case {
        std::string text;
        bool valid;
        std::string replaced;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain ascii", true, "plain ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2"},  // é € 🎲
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {"\x80", false, fffd},                                   // stray continuation
        {"\xC3", false, fffd},                                   // cut short
        {"\xC0\xAF", false, fffd + fffd},                        // overlong '/'
        {"\xE0\x80\xAF", false, fffd + fffd + fffd},             // overlong, three bytes
        {"\xED\xA0\x80", false, fffd + fffd + fffd},             // a surrogate
        {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\xFFok", false, fffd + "ok"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::isValidUtf8(c.text), c.valid) << c.replaced;
        EXPECT_EQ(eng::toValidUtf8(c.text), c.replaced);
    }
}

// Long ASCII runs are checked a word at a time: a bad byte or a good sequence is found wherever it
// falls in or after such a run.
TEST(Utf8Test, ABadByteIsFoundAtEveryPlaceInALongText) {
    for (size_t at = 0; at < 40; ++at) {
        std::string text(40, 'x');
        text[at] = '\xFF';
        EXPECT_FALSE(eng::isValidUtf8(text)) << at;
        text.replace(at, 1, "\xC3\xA9");
        EXPECT_TRUE(eng::isValidUtf8(text)) << at;
        text.resize(at + 1);  // the sequence cut short at the end
        EXPECT_FALSE(eng::isValidUtf8(text)) << at;
    }
}

}  // namespace
