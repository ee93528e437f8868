// Keyboard play by script: the cursor, drops, turns, the sound switch, Esc on each popup, the key
// card, keys ignored while input is held, and Ctrl+Q.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// A saved game whose board holds dice on `tags` (no two equal side by side), a single 1 in the tray.
std::string savedBoard(const std::vector<int>& tags, int coins = 120, int duckPercent = 0) {
    return savedGameSettings(R"("coinNum": )" + std::to_string(coins) + R"(, "BestScore": 500)", 1200, 1, 0,
                             unequalDice(tags), duckPercent);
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
    static std::string focus(const rapidjson::Document& d) {
        return d.IsObject() && d["focus"].IsString() ? d["focus"].GetString() : "(none)";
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
        play(savedBoard(stationsBut({44})),
             {"key Left\nkey Return\nwait 0.5",  // 21 is taken: refused
              "key Right\nkey Right\nkey Right\nkey Right\nkey Up\nkey Up\nkey Up\nkey Return\nwait 1.6",
              "key Escape\nwait 3.2",          // declined: the end screen
              "wait 4\nkey Escape\nwait 1"});  // the rating prompt closed
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_EQ(board(dumps[0]), stationsBut({44})) << "a refused drop flies back";
    EXPECT_EQ(board(dumps[1]), stationsBut({})) << "the cursor stopped at the right edge and the top";
    EXPECT_EQ(popups(dumps[1]), Strings{"countDownLayer"});
    EXPECT_EQ(popups(dumps[2]), Strings{"gameOverLayer"});
    EXPECT_EQ(popups(dumps[3]), Strings{"gameOverLayer"});
}

// The cursor starts on 22 and stays where it was after a drop (so two Downs reach 02); a pair that
// does not fit there by its turn is refused; Space turns the piece; keys that the settings panel
// does not answer reach nothing behind it; Esc opens and closes the panel, F1 opens the key card and
// Enter presses its close; M switches the sound as the settings do.
TEST_F(KeysByScript, BindingsAndHeldInput) {
    const std::vector<int> taken = stationsBut({22, 32, 42, 0, 1, 2, 3, 4});
    RunResult run;
    const auto dumps = play(savedBoard(taken),
                            {"key Return\nwait 1",                      // a 1 on 22
                             "key Escape\nwait 1",                      // pause: the panel
                             "key M\nkey R\nkey 1\nkey F1\nwait 1",     // the panel's: nothing
                             "key Escape\nwait 1",                      // the panel closed
                             "key F1\nwait 0.5",                        // the key card
                             "key Return\nwait 0.5",                    // its close pressed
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
    EXPECT_EQ(board(dumps[5]), expected) << "Enter went to the key card, not the board";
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

// Every screen by the keyboard alone: what each key does on it and what follows. A step is a few
// script lines; after it the dump shows the screens up, the focused button ("(none)") and, where a
// press shows in the game, one number of it. Keys while a screen goes away reach nothing: neither
// its buttons nor the board behind it (which would take the tray's 1 on the cursor's station).
TEST_F(KeysByScript, EveryScreenAnswersTheKeysOnItsFocus) {
    struct Seen {
        Strings popups;
        std::string focus;
        const char* field = nullptr;  // "coins", "board" (dice on it), "tray" (its kind)
        int value = 0;
    };
    struct Step {
        const char* script;
        Seen seen;
    };
    struct Screen {
        const char* name;
        std::string settings;
        std::vector<Step> steps;
    };
    const std::string empty = savedBoard({});
    const Screen screens[] = {
        {"sign-in",
         R"({"wanguo": true})",
         {{"wait 0.1", {{"signLayer"}, "okBtn"}},
          {"key Tab", {{"signLayer"}, "xBtn"}},
          {"key shift+Tab", {{"signLayer"}, "okBtn"}},
          {"key Return\nwait 0.2\nkey Down\nkey Return\nkey Escape", {{"signLayer"}, "(none)", "board", 0}},
          {"wait 6", {{}, "(none)", "board", 0}}}},
        {"settings panel",
         empty,
         {{"key Escape\nwait 1", {{"setup"}, "close"}},
          {"key Tab", {{"setup"}, "volume"}},
          {"key Right", {{"setup"}, "refresh"}},
          {"key Up", {{"setup"}, "close"}},
          {"key Escape\nwait 0.2\nkey Return", {{"setup"}, "(none)", "board", 0}},
          {"wait 1", {{}, "(none)", "board", 0}}}},
        {"the settings' restart question",
         empty,
         {{"key Escape\nwait 1\nkey Tab\nkey Tab", {{"setup"}, "refresh"}},
          {"key Return\nwait 0.5", {{"setup", "restartAsk"}, "restartNo"}},
          {"key Escape\nwait 0.2", {{"setup"}, "close", "score", 1200}},
          {"key Tab\nkey Tab\nkey Space\nwait 0.5\nkey Left", {{"setup", "restartAsk"}, "restartYes"}},
          {"key Return\nwait 3", {{}, "(none)", "bestScore", 1200}}}},
        {"item shop",
         savedBoard({}, 5000),
         {{"key 1\nwait 0.5", {{"tipLayer"}, "ybtn"}},
          {"key Tab", {{"tipLayer"}, "xbtn"}},
          {"key Escape\nwait 0.5", {{}, "(none)", "coins", 5000}},
          {"key 2\nwait 0.5\nkey Space\nkey Return", {{"tipLayer"}, "(none)", "coins", 3800}},
          {"wait 2", {{}, "(none)", "board", 0}}}},
        {"item picker",
         savedBoard({}, 120, 100),
         {{"key D\nwait 1", {{"itemsLayer"}, "itemchoose"}},
          {"key Tab", {{"itemsLayer"}, "closeitemchoose"}},
          {"key shift+Tab\nkey Left\nkey Space\nwait 0.2\nkey Down\nkey Return",
           {{"itemsLayer"}, "(none)", "board", 0}},
          {"wait 1", {{"MagicBoxHelp"}, "xbtn", "tray", 101}},  // the first magic box: its help
          {"key Return\nwait 0.5", {{}, "(none)", "tray", 101}}}},
        {"continue offer, end screen, rating prompt",
         savedBoard(stationsBut({44})),
         {{"key Right\nkey Right\nkey Up\nkey Up\nkey Return\nwait 1.6", {{"countDownLayer"}, "jili"}},
          {"key Tab", {{"countDownLayer"}, "xjili"}},
          {"key Return\nwait 3.2", {{"gameOverLayer"}, "Restart1"}},
          {"wait 4", {{"gameOverLayer", "wuxing"}, "jumpToGG"}},
          {"key Tab", {{"gameOverLayer", "wuxing"}, "closeitemchoose"}},
          {"key Escape\nwait 1.5", {{"gameOverLayer"}, "Restart1"}},
          {"key Space\nwait 1", {{}, "(none)", "board", 0}}}},
        {"coin offer",
         empty,
         {{"press addbtn\nwait 1", {{"RewardCoinLayer"}, "ybtn"}},
          {"key Tab", {{"RewardCoinLayer"}, "xbtn"}},
          {"key Tab\nkey Return\nwait 1.5", {{}, "(none)", "coins", 1120}}}},
        {"task calendar",
         empty,
         {{"press calendarbtn\nwait 1.5", {{"taskLayer"}, "btn1btn"}},
          {"key Right", {{"taskLayer"}, "btn2btn"}},
          {"key Escape\nkey Down\nkey Return\nwait 1", {{}, "(none)", "board", 0}}}},
        {"key card",
         empty,
         {{"key F1\nwait 0.3", {{"keyHelp"}, "closeKeyHelp"}},
          {"key Tab\nkey Down", {{"keyHelp"}, "closeKeyHelp"}},
          {"key Space", {{}, "(none)", "board", 0}}}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        Strings steps;
        for (const Step& step : screen.steps) steps.emplace_back(step.script);
        const auto dumps = play(screen.settings, steps);
        ASSERT_EQ(dumps.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i]);
            const Seen& seen = screen.steps[i].seen;
            EXPECT_EQ(popups(dumps[i]), seen.popups);
            EXPECT_EQ(focus(dumps[i]), seen.focus);
            if (!seen.field) continue;
            const std::string field = seen.field;
            const int value = field == "board"  ? static_cast<int>(board(dumps[i]).size())
                              : field == "tray" ? dumps[i]["tray"]["kind"].GetInt()
                                                : dumps[i][seen.field].GetInt();
            EXPECT_EQ(value, seen.value) << field;
        }
    }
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
