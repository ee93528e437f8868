// Keyboard play by script: the cursor, drops, turns, the sound switch, Esc on each popup, the key
// card, keys ignored while input is held, and Ctrl+Q.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// A saved game whose board holds dice on `tags` (no two equal side by side), a single 1 in the tray.
std::string savedBoard(const std::vector<int>& tags) {
    std::string dice;
    for (int tag : tags) {
        if (!dice.empty()) dice += ",";
        dice += R"({\"hasCoin\": false, \"pos\": \")" + std::to_string(tag / 10) + std::to_string(tag % 10) +
                R"(\", \"color\": \")" + std::to_string(((tag / 10) * 2 + tag % 10) % 6 + 1) + R"(\"})";
    }
    return "{" + seenToday(1700000000) +
           R"("wanguo": true, "coinNum": 120, "BestScore": 500, "DiceInfo": "{\"Score\": 1200, \"Top\": 1,)"
           R"( \"DuckPercent\": 0.0, \"DiceArray\": [)" +
           dice + "]}\"}";
}

std::vector<int> allBut(std::vector<int> free) {
    std::vector<int> tags;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            if (std::find(free.begin(), free.end(), row * 10 + col) == free.end())
                tags.push_back(row * 10 + col);
    return tags;
}

class KeysByScript : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        data = temp.path() / "data";
        fs::create_directories(data);
    }
    // Runs the steps, each followed by a dump; the dumps in order.
    std::vector<rapidjson::Document> play(const std::string& settings, const Strings& steps,
                                          RunResult* out = nullptr) {
        std::ofstream(data / "settings.json") << settings;
        std::string script = kIntoTheHall;
        for (size_t i = 0; i < steps.size(); ++i)
            script +=
                steps[i] + "\ndump " + (temp.path() / ("dump" + std::to_string(i) + ".json")).string() + "\n";
        RunRequest request;
        request.args = {"--no-render", "--data-dir", data.string(), "--now", "1700000000", "--script", "-"};
        request.input = script;
        RunResult run = runDicejar(request);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (out) *out = run;
        std::vector<rapidjson::Document> dumps;
        for (size_t i = 0; i < steps.size(); ++i)
            dumps.push_back(readJsonFile(temp.path() / ("dump" + std::to_string(i) + ".json")));
        return dumps;
    }
    static Strings popups(const rapidjson::Document& d) {
        Strings names;
        if (d.IsObject())
            for (const auto& name : d["popups"].GetArray()) names.emplace_back(name.GetString());
        return names;
    }
    static std::vector<int> board(const rapidjson::Document& d) {
        std::vector<int> tags;
        if (d.IsObject())
            for (const auto& die : d["board"].GetArray()) tags.push_back(die["tag"].GetInt());
        std::sort(tags.begin(), tags.end());
        return tags;
    }
    TempDir temp{"dicejar-keys"};
    fs::path data;
};

// Into the board's last free station with the arrows alone, then through the end of the game with
// Esc on the continue offer and on the rating prompt.
TEST_F(KeysByScript, AGamePlayedToItsEndWithArrowsEnterAndEsc) {
    const auto dumps =
        play(savedBoard(allBut({44})),
             {"key Left\nkey Return\nwait 0.5",  // 21 is taken: refused
              "key Right\nkey Right\nkey Right\nkey Right\nkey Up\nkey Up\nkey Up\nkey Return\nwait 1.6",
              "key Escape\nwait 3.2",          // declined: the end screen
              "wait 4\nkey Escape\nwait 1"});  // the rating prompt closed
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_EQ(board(dumps[0]), allBut({44})) << "a refused drop flies back";
    EXPECT_EQ(board(dumps[1]), allBut({})) << "the cursor stopped at the right edge and the top";
    EXPECT_EQ(popups(dumps[1]), Strings{"countDownLayer"});
    EXPECT_EQ(popups(dumps[2]), Strings{"gameOverLayer"});
    EXPECT_EQ(popups(dumps[3]), Strings{"gameOverLayer"});
}

// The cursor starts on 22 and stays where it was after a drop (so two Downs reach 02); a pair that
// does not fit there by its turn is refused; Space turns the piece; nothing
// answers while the settings panel holds the input; Esc opens and closes the panel, F1 and Esc the
// key card; M switches the sound as the settings do.
TEST_F(KeysByScript, BindingsAndHeldInput) {
    const std::vector<int> taken = allBut({22, 32, 42, 0, 1, 2, 3, 4});
    RunResult run;
    const auto dumps = play(savedBoard(taken),
                            {"key Return\nwait 1",                      // a 1 on 22
                             "key Escape\nwait 1",                      // pause: the panel
                             "key Up\nkey Return\nkey M\nwait 1",       // all held
                             "key Escape\nwait 1",                      // the panel closed
                             "key F1\nwait 0.5",                        // the key card
                             "key Return\nkey Escape\nwait 0.5",        // held, then closed
                             "key Down\nkey Down\nkey Return\nwait 1",  // 02
                             "key Space\nwait 0.5",                     // a turn
                             "key M\nwait 0.1",                         // sound off
                             "key ctrl+Q\nkey Return"},                 // the end of the script
                            &run);
    ASSERT_EQ(dumps.size(), 10u);
    std::vector<int> expected = taken;
    expected.push_back(22);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(board(dumps[0]), expected);
    EXPECT_EQ(popups(dumps[1]), Strings{"setup"});
    EXPECT_EQ(board(dumps[2]), expected) << "no drop while the panel is up";
    EXPECT_EQ(popups(dumps[3]), Strings{});
    EXPECT_EQ(popups(dumps[4]), Strings{"keyHelp"});
    EXPECT_EQ(popups(dumps[5]), Strings{});
    EXPECT_EQ(board(dumps[5]), expected) << "no drop while the key card is up";
    const std::vector<int> dropped = board(dumps[6]);
    EXPECT_GT(dropped.size(), expected.size());
    EXPECT_TRUE(std::count(dropped.begin(), dropped.end(), 2)) << "the first die lands on the cursor";
    const auto& tray = dumps[6]["tray"];
    if (tray.IsObject() && tray["kind"].GetInt() == 2) {
        EXPECT_STRNE(dumps[7]["tray"]["orientation"].GetString(), tray["orientation"].GetString());
    }
    const rapidjson::Document settings = readJsonFile(data / "settings.json");
    ASSERT_TRUE(settings.IsObject());
    EXPECT_TRUE(settings["effect"].GetBool()) << "one M switched the sound off; the held one did nothing";
    EXPECT_FALSE(fs::exists(temp.path() / "dump9.json")) << "Ctrl+Q ends the run as closing the window";
}

TEST(KeyLines, AnUnknownKeyIsABadLine) {
    RunRequest request;
    request.args = {"--no-render", "--script", "-"};
    request.input = "wait 1\nkey ctrl+Nonsense\n";
    const RunResult run = runDicejar(request);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("script:2: key: 'ctrl+Nonsense' is not a key"), std::string::npos) << run.err;
}

}  // namespace
