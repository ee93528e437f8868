// An item played by script: the bomb armed from a stored stock and placed on a saved board clears
// the block around it, and the dump shows the stock, the board and the input free again.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(ItemsByScript, ArmedBombClearsTheBlockAroundItsStation) {
    TempDir temp{"dicejar-items"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data";
    fs::create_directories(data);
    // One bomb in stock; dice all round station 22 (the coin die on 23 pays 10), and on 44 and 00.
    std::ofstream(data / "settings.json")
        << savedGameSettings(R"("coinNum": 5, "item2Num": 1, "item3Num": 2)", 0, 1, 0,
                             {{"11", 1},
                              {"12", 2},
                              {"13", 3},
                              {"21", 4},
                              {"23", 5, true},
                              {"31", 6},
                              {"32", 1},
                              {"33", 2},
                              {"44", 3},
                              {"00", 4}});
    const fs::path armed = temp.path() / "armed.json", after = temp.path() / "after.json";
    RunRequest request;
    request.args = {"--no-render", "--data-dir", data.string(), "--now", "1700000000", "--script", "-"};
    request.input = kIntoTheHall + "press ItemUse2\nwait 0.3\ndump " + armed.string() +
                    "\nplace 22\nwait 3\ndump " + after.string() + "\n";
    RunResult run = runDicejar(request);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    rapidjson::Document a = readJsonFile(armed);
    ASSERT_TRUE(a.IsObject()) << readFile(armed);
    EXPECT_EQ(a["tray"]["kind"].GetInt(), 104);
    EXPECT_EQ(a["items"][1].GetInt(), 0);

    rapidjson::Document d = readJsonFile(after);
    ASSERT_TRUE(d.IsObject()) << readFile(after);
    EXPECT_EQ(d["items"][0].GetInt(), 0);
    EXPECT_EQ(d["items"][1].GetInt(), 0);
    EXPECT_EQ(d["items"][2].GetInt(), 2);
    EXPECT_EQ(d["coins"].GetInt(), 5 + 10);
    EXPECT_EQ(d["score"].GetInt(), 0) << "items score nothing";
    EXPECT_FALSE(d["inputLocked"].GetBool());
    std::set<int> board;
    for (const auto& die : d["board"].GetArray()) board.insert(die["tag"].GetInt());
    EXPECT_EQ(board, (std::set<int>{44, 0}));
    EXPECT_EQ(readJsonFile(data / "settings.json")["item2Num"].GetInt(), 0);
}

}  // namespace
