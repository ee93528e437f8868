// The statistics through the binary: a game lost and finished, then one lost and left during the
// continue countdown; both are counted, and the panel opens from the settings and closes by Esc.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Both the clock handed to the binary and the lower bound for the dates of the counted games.
constexpr long long kNow = 1700000000;

// The parameter has to stay a std::string: it makes the comparison one of text, not of pointers.
bool shows(const rapidjson::Document& dump, const std::string& popup) {
    for (const auto& p : dump["popups"].GetArray())
        if (p.GetString() == popup) return true;
    return false;
}

// The runs of a test share one data folder, which is how the games of earlier runs reach the
// statistics read in the last one. SetUp() writes the full settings only once, before the first
// run.
class StatsByScript : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        data = temp.path() / "data";
        fs::create_directories(data);
        std::ofstream(data / "settings.json") << fullBoardSettings();
    }
    RunResult run(const std::string& script) {
        RunRequest request;
        request.args = {"--no-render", "--data-dir", data.string(), "--now", std::to_string(kNow),
                        "--script",    "-"};
        request.input = script;
        return runDicejar(request);
    }
    // The stored settings with the nearly full board of fullBoardSettings() saved again.
    void saveFullBoardAgain() {
        // Starts from the file the last run left and replaces only DiceInfo, so the statistics
        // stored so far survive. Writing fullBoardSettings() whole would drop everything else in
        // the file. Call it between runs, when the binary has exited.
        rapidjson::Document settings = readJsonFile(data / "settings.json"), board;
        board.Parse(fullBoardSettings().c_str());
        ASSERT_TRUE(settings.IsObject() && board.IsObject());
        // Passing the allocator makes rapidjson copy the text into settings, so it does not depend
        // on board's memory.
        settings["DiceInfo"].SetString(board["DiceInfo"].GetString(), settings.GetAllocator());
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> w(text);
        settings.Accept(w);
        std::ofstream(data / "settings.json", std::ios::trunc) << text.GetString();
    }
    TempDir temp{"dicejar-stats"};
    fs::path data;
};

TEST_F(StatsByScript, AFinishedGameAndOneLeftDuringTheCountdownAreBothCounted) {
    // Lost with 120, the offer declined, the end screen, a new game.
    RunResult first =
        run(kIntoTheHall + "place 44\nwait 1.6\npress xjili\nwait 8.5\npress Restart1\nwait 1\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Lost again with 120, and the game closed while the continue offer counts down.
    saveFullBoardAgain();
    const fs::path during = temp.path() / "during.json";
    // After 1.6 s the continue offer is up and still counting, and quit leaves the game there. The
    // dump just before it proves that the offer was showing, so the test cannot pass on a game
    // that ended some other way.
    RunResult second = run(kIntoTheHall + "place 44\nwait 1.6\ndump " + during.string() + "\nquit\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_TRUE(shows(readJsonFile(during), "countDownLayer"));

    const fs::path counted = temp.path() / "counted.json", panel = temp.path() / "panel.json",
                   closed = temp.path() / "closed.json";
    // A third run only reads the results. Its first dump is taken in the hall before any panel
    // opens, and the other two show the popups before and after Esc.
    RunResult third = run(kIntoTheHall + "dump " + counted.string() +
                          "\npress setbtn\nwait 1\npress stats\nwait 0.5\ndump " + panel.string() +
                          "\nkey Escape\nwait 0.2\ndump " + closed.string() + "\n");
    ASSERT_EQ(third.exitCode, 0) << third.err;
    const rapidjson::Document d = readJsonFile(counted);
    // Checked first because rapidjson's operator[] must not be used on a const document for a
    // member that is absent.
    ASSERT_TRUE(d.HasMember("stats")) << readFile(counted);
    EXPECT_TRUE(d["board"].GetArray().Empty()) << "the game left during the offer is over";
    const auto& stats = d["stats"];
    EXPECT_EQ(stats["played"].GetInt(), 2);
    // Both games ended with 120, so the average is (120 + 120) / 2 = 120 and both best entries
    // show 120.
    EXPECT_EQ(stats["average"].GetInt(), 120);
    ASSERT_EQ(stats["best"].Size(), 2u);
    for (const auto& best : stats["best"].GetArray()) {
        EXPECT_EQ(best["score"].GetInt(), 120);
        // Each run's clock starts at kNow and moves on as the script plays, so a date falls a
        // little after it; 60 s leaves room for the waits of about 11 s in the longest run.
        EXPECT_GE(best["date"].GetInt64(), kNow);
        EXPECT_LT(best["date"].GetInt64(), kNow + 60);
    }
    EXPECT_TRUE(shows(readJsonFile(panel), "statsLayer"));
    EXPECT_FALSE(shows(readJsonFile(closed), "statsLayer"));
    EXPECT_TRUE(shows(readJsonFile(closed), "setup")) << "Esc closes the panel on top only";
}

}  // namespace
