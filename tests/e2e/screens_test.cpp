// The end of a game by script, through the real screens: the continue offer declined, the game-over
// screen with a new best and its rating prompt, the restart, then the settings panel's restart.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

// The saved game: every station but 44 holds a die, no two equal side by side; a single 1 in the tray.
std::string nearlyFullBoard() {
    return savedGameSettings(R"("coinNum": 120, "BestScore": 500)", 1200, 1, 0,
                             unequalDice(stationsBut({44})));
}

TEST(ScreensByScript, DeclinedOfferNewBestRatingAndBothRestarts) {
    TempDir temp{"dicejar-screens"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << nearlyFullBoard();

    const Strings steps = {
        "place 44\nwait 1.6",                                     // full board: the offer after 0.8 s
        "press xjili\nwait 3.2",                                  // declined: the end screen 2.5 s later
        "wait 4",                                                 // a new best of 1200: the rating prompt
        "press closeitemchoose\nwait 1\npress Restart1\nwait 5",  // closed; restart after 5 s
        "press setbtn\nwait 1",                                   // the settings panel
        "press refresh\nwait 0.5\npress restartYes\nwait 2"};     // its restart, asked first
    std::string script = kIntoTheHall;
    for (size_t i = 0; i < steps.size(); ++i)
        script +=
            steps[i] + "\ndump " + (temp.path() / ("dump" + std::to_string(i) + ".json")).string() + "\n";
    RunRequest request;
    request.args = {"--no-render", "--data-dir", data.string(), "--now", "1700000000", "--script", "-"};
    request.input = script;
    RunResult run = runDicejar(request);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    struct Expected {
        Strings popups;
        bool locked;
        int score, best, coins;
    };
    const Expected expected[] = {
        {{"countDownLayer"}, true, 1200, 1200, 120},  // the new best is stored at the loss
        {{"gameOverLayer"}, true, 1200, 1200, 120},
        {{"gameOverLayer", "wuxing"}, true, 1200, 1200, 120},
        {{}, false, 0, 1200, 120 + 1200 / 50 * 10},
        {{"setup"}, true, 0, 1200, 360},
        {{}, false, 0, 1200, 360},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        rapidjson::Document d;
        const std::string text = readFile(temp.path() / ("dump" + std::to_string(i) + ".json"));
        d.Parse(text.c_str());
        ASSERT_TRUE(d.IsObject()) << text;
        Strings popups;
        for (const auto& name : d["popups"].GetArray()) popups.emplace_back(name.GetString());
        EXPECT_EQ(popups, expected[i].popups);
        EXPECT_EQ(d["inputLocked"].GetBool(), expected[i].locked);
        EXPECT_EQ(d["score"].GetInt(), expected[i].score);
        EXPECT_EQ(d["bestScore"].GetInt(), expected[i].best);
        EXPECT_EQ(d["coins"].GetInt(), expected[i].coins);
    }

    // The game was reported once at its end and once at the restart from the settings.
    Strings reports;
    std::istringstream lines(readFile(data / "analytics.jsonl"));
    for (std::string line; std::getline(lines, line);)
        for (const char* name : {"game_over", "grade_show", "game_restart"})
            if (line.find(std::string("\"event\": \"") + name + "\"") != std::string::npos)
                reports.emplace_back(name);
    EXPECT_EQ(reports, (Strings{"game_over", "grade_show", "game_restart"}));
}

}  // namespace
