// The duck played by script: a saved full meter brings the duck at the start, `tapnode DuckAlive`
// opens its picker, and the row breaker it offers first drops into the tray; a name no visible node
// has fails the run.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Compares whole names as text: the std::string made from each entry keeps == from comparing two
// char pointers. The value must be an array of strings; an empty array gives false.
bool listed(const rapidjson::Value& names, const char* name) {
    for (const auto& entry : names.GetArray())
        if (std::string(entry.GetString()) == name) return true;
    return false;
}

TEST(DuckByScript, ASavedFullMeterBringsTheDuckWhoseTapOpensThePicker) {
    TempDir temp{"dicejar-duck"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data";
    fs::create_directories(data);
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the game starts and reads it.
    std::ofstream(data / "settings.json") << savedGameSettings(R"("newOneDuck": true)", 300, 2, 0, {}, 100);
    const fs::path waiting = temp.path() / "waiting.json", open = temp.path() / "open.json",
                   dealt = temp.path() / "dealt.json";
    RunRequest request;
    request.args = {"--no-render", "--data-dir", data.string(), "--now", "1700000000", "--script", "-"};
    // One run writes all three dumps, each a snapshot of its moment in the script. The waits let
    // the picker open, and then the chosen piece reach the tray, before the next dump is taken.
    request.input = kIntoTheHall + "dump " + waiting.string() + "\ntapnode DuckAlive\nwait 0.2\ndump " +
                    open.string() + "\npress itemchoose\nwait 0.7\ndump " + dealt.string() + "\n";
    RunResult run = runDicejar(request);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    rapidjson::Document w = readJsonFile(waiting);
    // Has to stop the test here, since looking up a member by name is only valid on a JSON object.
    ASSERT_TRUE(w.IsObject()) << readFile(waiting);
    EXPECT_TRUE(w["duck"].GetBool());
    EXPECT_EQ(w["duckPercent"].GetDouble(), 100);

    rapidjson::Document o = readJsonFile(open);
    ASSERT_TRUE(o.IsObject()) << readFile(open);
    EXPECT_TRUE(listed(o["popups"], "itemsLayer"));
    EXPECT_TRUE(o["duck"].GetBool()) << "it waits for the choice";

    rapidjson::Document d = readJsonFile(dealt);
    ASSERT_TRUE(d.IsObject()) << readFile(dealt);
    EXPECT_FALSE(d["duck"].GetBool());
    EXPECT_FALSE(listed(d["popups"], "itemsLayer"));
    // Kind 102 is the row breaker, the choice that itemchoose confirms without another being
    // picked first.
    EXPECT_EQ(d["tray"]["kind"].GetInt(), 102);
    EXPECT_EQ(d["duckPercent"].GetDouble(), 0);
}

TEST(DuckByScript, TapnodeWithoutSuchAVisibleNodeFails) {
    TempDir temp{"dicejar-duck"};
    ASSERT_TRUE(temp.ok());
    RunRequest request;
    // No settings are written here, so there is no full meter to bring the duck.
    request.args = {"--no-render", "--data-dir", (temp.path() / "data").string(), "--script", "-"};
    request.input = kIntoTheHall + "tapnode DuckAlive\n";
    RunResult run = runDicejar(request);
    EXPECT_EQ(run.exitCode, 3);
    // The reported line is 2 because kIntoTheHall takes up exactly one script line.
    EXPECT_NE(run.err.find("script:2: tapnode: no visible node is named 'DuckAlive'"), std::string::npos)
        << run.err;
}

}  // namespace
