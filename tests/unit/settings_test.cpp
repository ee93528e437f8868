#include <gtest/gtest.h>

#include "support/TempDir.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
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
    }
}

// Version n of the one value that changes: its number, then filler whose length and bytes depend
// on n, so a torn or mixed file cannot pass for a whole version.
std::string bigValue(int n) {
    std::string out = std::to_string(n) + ":";
    const size_t length = 150'000 + static_cast<size_t>(n % 7) * 20'000;
    for (size_t i = 0; out.size() < length; ++i) out += static_cast<char>('a' + (n + i) % 26);
    return out;
}

TEST_F(SettingsTest, KillAtAnyMomentLeavesAWholeWrittenVersion) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 30'000);
    int lastSeen = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Carries on from whatever the previous (killed) writer left.
            Settings& s = Settings::getInstance();
            s.open(dir_);
            s.setIntegerForKey("fixedInt", 7);
            s.setStringForKey("fixedText", "ünïcødé");
            int n = std::atoi(s.getStringForKey("big", "0").c_str());
            for (int i = 0; i < 100'000; ++i) s.setStringForKey("big", bigValue(++n));
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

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
        lastSeen = n;
    }
    EXPECT_GT(lastSeen, 0) << "no write finished in any round";
    // The parent's own store loads the survivor, ignoring any half-written temp file.
    EXPECT_EQ(reopen().getStringForKey("big"), bigValue(lastSeen));
}

}  // namespace
