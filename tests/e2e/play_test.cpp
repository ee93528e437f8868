// The game binary played by script: deal, turn, place and dump, and a saved game coming back.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees another's data folder.
// Within one test, though, repeated play() calls share the folder, and what one run stores is
// there for the next.
class PlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        root = temp.path();
        data = (root / "data").string();
        // Not a first run: the plain game, not the tutorial.
        fs::create_directories(data);
        // The time given to seenToday() is the one play() passes as --now; change both together or
        // the day no longer matches. The unnamed stream is destroyed at the end of the statement,
        // which flushes and closes the file before the binary reads it.
        std::ofstream(fs::path(data) / "settings.json") << "{" + seenToday(1700000000) + R"("wanguo": true})";
    }
    // The clock is fixed but no --seed is passed, so a test that starts from a fresh deal cannot
    // count on which piece it gets and has to accept a single or a pair.
    RunResult play(const std::string& script) {
        RunRequest request;
        request.args = {"--no-render", "--data-dir", data, "--now", "1700000000", "--script", "-"};
        request.input = script;
        return runDicejar(request);
    }
    std::string path(const char* name) const { return (root / name).string(); }
    // The result points into the dump, so it is valid only while that document lives unchanged. It
    // is null when no station has the tag.
    static const rapidjson::Value* stationOf(const rapidjson::Document& dump, int tag) {
        for (const auto& s : dump["stations"].GetArray())
            if (s["tag"].GetInt() == tag) return &s;
        return nullptr;
    }
    TempDir temp{"dicejar-play"};
    fs::path root;
    std::string data;
};

TEST_F(PlayTest, DealTurnPlaceAndDump) {
    // One run writes three dumps, since each shows only its own moment: after the deal, after the
    // turn and after the drop. The last wait of 0.5 s has to stay longer than the 0.4 s the next
    // piece takes, or the tray check at the end fails.
    const std::string script = kIntoTheHall + "dump " + path("dealt.json") + "\nrotate\nwait 0.2\ndump " +
                               path("turned.json") + "\nplace 22\nwait 0.5\ndump " + path("placed.json") +
                               "\n";
    RunResult run = play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    rapidjson::Document dealt = readJsonFile(path("dealt.json"));
    ASSERT_TRUE(dealt.IsObject());
    EXPECT_EQ(dealt["score"].GetInt(), 0);
    EXPECT_FALSE(dealt["inputLocked"].GetBool());
    EXPECT_EQ(dealt["board"].Size(), 0u);
    ASSERT_TRUE(dealt["tray"].IsObject());
    EXPECT_TRUE(dealt["tray"]["settled"].GetBool());
    // The later expectations branch on this: a pair shows 2 on top and 1 down, a single shows 1
    // and a down value of 0.
    const bool pair = dealt["tray"]["kind"].GetInt() == 2;
    // At score 0 a single is a 1 and a pair starts with a 2.
    EXPECT_EQ(dealt["tray"]["top"].GetInt(), pair ? 2 : 1);
    EXPECT_EQ(dealt["tray"]["down"].GetInt(), pair ? 1 : 0);
    // Five rows of five, listed from tag 0 to tag 44. The ones digit is the column, 98 units
    // apart, so the last station lies at 124 + 4 * 98 = 516. The tens digit is the row.
    ASSERT_EQ(dealt["stations"].Size(), 25u);
    EXPECT_EQ(dealt["stations"][0]["x"].GetDouble(), 124);
    EXPECT_EQ(dealt["stations"][0]["y"].GetDouble(), 405);
    EXPECT_EQ(dealt["stations"][24]["tag"].GetInt(), 44);
    EXPECT_EQ(dealt["stations"][24]["x"].GetDouble(), 124 + 4 * 98);

    rapidjson::Document turned = readJsonFile(path("turned.json"));
    EXPECT_STREQ(turned["tray"]["orientation"].GetString(), pair ? "Top" : "Left");

    rapidjson::Document placed = readJsonFile(path("placed.json"));
    const auto& board = placed["board"];
    // The two dice of a pair differ in value, 2 and 1, so nothing merges on the empty board and
    // both are still there to be counted.
    ASSERT_EQ(board.Size(), pair ? 2u : 1u);
    EXPECT_EQ(board[0]["tag"].GetInt(), 22);
    EXPECT_EQ(board[0]["value"].GetInt(), pair ? 2 : 1);
    EXPECT_TRUE((*stationOf(placed, 22))["occupied"].GetBool());
    if (pair) {
        EXPECT_EQ(board[1]["tag"].GetInt(), 12);  // turned upright: the second die below the first
        EXPECT_TRUE((*stationOf(placed, 12))["occupied"].GetBool());
    }
    EXPECT_TRUE(placed["tray"].IsObject());  // the next piece came 0.4 s after the drop

    // Leaving at the end saved the board.
    rapidjson::Document settings = readJsonFile((fs::path(data) / "settings.json").string());
    // DiceInfo is a string that itself holds JSON, so the settings are parsed first and then this
    // text a second time.
    rapidjson::Document saved;
    saved.Parse(settings["DiceInfo"].GetString());
    ASSERT_TRUE(saved.IsObject());
    // The script ends right after the last dump, so the saved board must hold as many dice as that
    // dump showed.
    EXPECT_EQ(saved["DiceArray"].Size(), board.Size());
}

TEST_F(PlayTest, SavedGameComesBackOnTheBoardAndInTheTray) {
    // Opening the file again truncates what SetUp() wrote, so the run sees only this saved game:
    // score 60, a pair of 3 and 5 in the tray, and the duck at 40 percent. The tag saved as the
    // text "04" is dumped as the number 4.
    std::ofstream(fs::path(data) / "settings.json")
        << savedGameSettings(R"("coinNum": 35)", 60, 3, 5, {{"04", 7, true}, {"31", 2}}, 40);
    RunResult run = play(kIntoTheHall + "dump " + path("restored.json") + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    rapidjson::Document d = readJsonFile(path("restored.json"));
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["score"].GetInt(), 60);
    EXPECT_EQ(d["coins"].GetInt(), 35);
    EXPECT_EQ(d["duckPercent"].GetDouble(), 40.0);
    const auto& board = d["board"];
    ASSERT_EQ(board.Size(), 2u);
    EXPECT_EQ(board[0]["tag"].GetInt(), 4);
    EXPECT_EQ(board[0]["value"].GetInt(), 7);
    EXPECT_TRUE(board[0]["coin"].GetBool());
    EXPECT_EQ(board[1]["tag"].GetInt(), 31);
    EXPECT_FALSE(board[1]["coin"].GetBool());
    EXPECT_TRUE((*stationOf(d, 4))["occupied"].GetBool());
    EXPECT_EQ(d["tray"]["kind"].GetInt(), 2);
    EXPECT_EQ(d["tray"]["top"].GetInt(), 3);
    EXPECT_EQ(d["tray"]["down"].GetInt(), 5);
}

TEST_F(PlayTest, PlaceNeedsAStationTag) {
    for (const char* tag : {"45", "-1", "7x", "50"}) {
        RunResult run = play(kIntoTheHall + "place " + tag + "\n");
        EXPECT_EQ(run.exitCode, 2) << tag;
        EXPECT_NE(run.err.find("script:2: place: '" + std::string(tag) + "' is not a station tag"),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(PlayTest, PressFindsTheButtonByItsSelectorOrStops) {
    RunResult run =
        play(kIntoTheHall + "press setbtn\nwait 0.5\ndump " + path("paused.json") + "\npress nothing\n");
    EXPECT_EQ(run.exitCode, 3);  // failed while running, after the dump
    EXPECT_NE(run.err.find("script:5: press: no visible button is bound to 'nothing'"), std::string::npos)
        << run.err;
    rapidjson::Document d = readJsonFile(path("paused.json"));
    ASSERT_TRUE(d.IsObject());
    const auto& popups = d["popups"].GetArray();
    // The std::string on the right makes == compare the text; two plain char pointers would
    // compare addresses.
    EXPECT_TRUE(std::any_of(popups.begin(), popups.end(),
                            [](const auto& p) { return p.GetString() == std::string("setup"); }));
}

}  // namespace
