// A saved board and one drop by script: the merges, their cascade and the pair's second die show
// in the dumped board, score and coins.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(MergeByScript, SavedBoardAndOnePairGiveThreeMergesAndTheirCoins) {
    TempDir temp{"dicejar-merge"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data";
    fs::create_directories(data);
    // The tray holds a 2 and a 5 lying left to right. The 2 lands on 12 beside the 2s on 11 (with a
    // coin) and 21: a 3, which joins the 3s on 22 and 32: a 4. Then the 5 on 13 joins 14 and 24: a 6.
    std::ofstream(data / "settings.json") << savedGameSettings(
        R"("coinNum": 35)", 60, 2, 5,
        {{"11", 2, true}, {"21", 2}, {"22", 3}, {"32", 3}, {"14", 5}, {"24", 5}, {"40", 1}});
    const fs::path dump = temp.path() / "merged.json";
    RunRequest request;
    // A fixed seed: the restored pair draws its coin from the shared engine.
    request.args = {"--no-render", "--data-dir", data.string(), "--now", "1700000000",
                    "--seed",      "7",          "--script",    "-"};
    request.input = kIntoTheHall + "place 12\nwait 3\ndump " + dump.string() + "\n";
    RunResult run = runDicejar(request);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    rapidjson::Document d = readJsonFile(dump);
    ASSERT_TRUE(d.IsObject()) << readFile(dump);
    EXPECT_EQ(d["score"].GetInt(), 60 + 6 + 9 + 15);
    // The coin die's 10 and the chain of three merges' 20.
    EXPECT_EQ(d["coins"].GetInt(), 35 + 10 + 20);
    EXPECT_FALSE(d["inputLocked"].GetBool());

    std::map<int, int> board;
    for (const auto& die : d["board"].GetArray()) board[die["tag"].GetInt()] = die["value"].GetInt();
    EXPECT_EQ(board, (std::map<int, int>{{12, 4}, {13, 6}, {40, 1}}));
    for (const auto& s : d["stations"].GetArray())
        EXPECT_EQ(s["occupied"].GetBool(), board.count(s["tag"].GetInt()) == 1) << s["tag"].GetInt();
}

}  // namespace
