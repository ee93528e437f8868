// The end of a game played through the binary: a prepared board fills up, the continue offer runs
// out, the game-over screen leads to a new game with its coin bonus; quitting at any moment of that
// never brings the lost board back; and a game left in the middle comes back as it was.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class EndGameByScript : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }

    // A fresh data folder with this settings file; later runs keep using it.
    void prepare(const std::string& settings) {
        data = temp.path() / ("data" + std::to_string(++folders));
        fs::create_directories(data);
        std::ofstream(data / "settings.json") << settings;
    }
    RunResult play(const std::string& script) const {
        RunRequest request;
        request.args = {"--no-render", "--ads",      "off",      "--data-dir", data.string(),
                        "--now",       "1700000000", "--script", "-"};
        request.input = script;
        return runDicejar(request);
    }
    std::string dumpTo(const std::string& name) const {
        return "dump " + (temp.path() / name).string() + "\n";
    }
    rapidjson::Document dumped(const std::string& name) const { return readJsonFile(temp.path() / name); }
    rapidjson::Document settings() const { return readJsonFile(data / "settings.json"); }

    static std::vector<std::string> popups(const rapidjson::Document& dump) {
        std::vector<std::string> names;
        for (const auto& p : dump["popups"].GetArray()) names.emplace_back(p.GetString());
        return names;
    }
    static bool shows(const rapidjson::Document& dump, const std::string& popup) {
        for (const std::string& name : popups(dump))
            if (name == popup) return true;
        return false;
    }
    static std::map<int, std::pair<int, bool>> board(const rapidjson::Document& dump) {
        std::map<int, std::pair<int, bool>> dice;
        for (const auto& die : dump["board"].GetArray())
            dice[die["tag"].GetInt()] = {die["value"].GetInt(), die["coin"].GetBool()};
        return dice;
    }

    TempDir temp{"dicejar-endgame"};
    fs::path data;
    int folders = 0;
};

// Script lines from the start up to the drop that fills the board.
const std::string kFillTheBoard = kIntoTheHall + "place 44\n";

TEST_F(EndGameByScript, LostGameRunsOutTheOfferShowsTheEndAndRestartsWithTheBonus) {
    prepare(fullBoardSettings());
    const std::string script = kFillTheBoard + "wait 1.5\n" + dumpTo("offer.json") + "wait 10\n" +
                               dumpTo("end.json") +
                               // the screen's restart button, once its busy time is over
                               "wait 3\npress Restart1\nwait 4.5\n" + dumpTo("new.json");
    RunResult run = play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    rapidjson::Document offer = dumped("offer.json");
    ASSERT_TRUE(offer.IsObject());
    EXPECT_TRUE(shows(offer, "countDownLayer")) << run.err;
    EXPECT_TRUE(offer["inputLocked"].GetBool());
    EXPECT_EQ(offer["board"].Size(), 25u);
    EXPECT_EQ(offer["score"].GetInt(), 120);

    rapidjson::Document end = dumped("end.json");
    ASSERT_TRUE(end.IsObject());
    EXPECT_FALSE(shows(end, "countDownLayer"));
    EXPECT_TRUE(shows(end, "gameOverLayer")) << run.err;
    EXPECT_EQ(end["board"].Size(), 0u);

    rapidjson::Document fresh = dumped("new.json");
    ASSERT_TRUE(fresh.IsObject());
    EXPECT_TRUE(popups(fresh).empty());
    EXPECT_EQ(fresh["score"].GetInt(), 0);
    EXPECT_EQ(fresh["coins"].GetInt(), 35 + 20);
    EXPECT_EQ(fresh["board"].Size(), 0u);
    EXPECT_FALSE(fresh["tray"].IsNull());
    EXPECT_FALSE(fresh["inputLocked"].GetBool());
    for (const auto& s : fresh["stations"].GetArray()) EXPECT_FALSE(s["occupied"].GetBool());

    // The new game was saved when the script ended.
    rapidjson::Document stored = settings();
    ASSERT_TRUE(stored.IsObject());
    const std::string record = stored["DiceInfo"].GetString();
    EXPECT_NE(record.find("\"Score\": 0"), std::string::npos) << record;
    EXPECT_NE(record.find("\"DiceArray\": []"), std::string::npos) << record;
}

TEST_F(EndGameByScript, QuittingAnywhereInTheEndNeverBringsTheLostBoardBack) {
    // Seconds after the drop that fills the board: just lost, the offer, the shake, the end screen,
    // the new game's coin flight.
    const std::vector<std::pair<const char*, std::string>> cuts = {
        {"just lost", "wait 0.5\n"},
        {"offer open", "wait 3\n"},
        {"shaking", "wait 9\n"},
        {"end screen", "wait 12\n"},
        {"coin bonus on its way", "wait 14.5\npress Restart1\nwait 1\n"},
    };
    for (const auto& [name, rest] : cuts) {
        SCOPED_TRACE(name);
        prepare(fullBoardSettings());
        RunResult run = play(kFillTheBoard + rest + "quit\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        rapidjson::Document stored = settings();
        ASSERT_TRUE(stored.IsObject()) << "the settings file no longer reads";
        EXPECT_FALSE(fs::exists(data / "settings.json.bad"));
        const std::string record = stored["DiceInfo"].GetString();
        EXPECT_EQ(record.find("\"pos\""), std::string::npos) << record;

        run = play(kIntoTheHall + dumpTo("again.json"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        rapidjson::Document again = dumped("again.json");
        ASSERT_TRUE(again.IsObject());
        EXPECT_EQ(again["board"].Size(), 0u);
        EXPECT_EQ(again["score"].GetInt(), 0);
        EXPECT_TRUE(popups(again).empty());
    }
}

TEST_F(EndGameByScript, GameLeftInTheMiddleComesBackWithItsBoardAndTray) {
    prepare(savedGameSettings("", 40, 3, 5, {{"00", 6, true}, {"31", 2}}));
    // A moment at which the fixed clock deals a pair next.
    RunResult run = play("wait 2.5\nplace 22\nwait 1\n" + dumpTo("before.json") + "background\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = play(kIntoTheHall + dumpTo("after.json"));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    rapidjson::Document before = dumped("before.json"), after = dumped("after.json");
    ASSERT_TRUE(before.IsObject());
    ASSERT_TRUE(after.IsObject());
    EXPECT_EQ(board(before).size(), 4u);
    EXPECT_EQ(board(after), board(before));
    EXPECT_EQ(after["score"].GetInt(), before["score"].GetInt());
    ASSERT_FALSE(before["tray"].IsNull());
    ASSERT_FALSE(after["tray"].IsNull());
    EXPECT_EQ(before["tray"]["kind"].GetInt(), 2);
    EXPECT_EQ(after["tray"]["kind"].GetInt(), 2);
    EXPECT_EQ(after["tray"]["top"].GetInt(), before["tray"]["top"].GetInt());
    EXPECT_EQ(after["tray"]["down"].GetInt(), before["tray"]["down"].GetInt());
}

}  // namespace
