/*
 * The built program is run as a separate process and judged from outside, by its exit code, its
 * output and the folder it leaves. Two failure codes are told apart: 2 when a run is turned down
 * before it begins, for its command line, script, display or resources folder, and 1 when the game
 * itself could not start. Runs that need data get a folder inside a temporary one that belongs to
 * the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The data folder is named here but not created. Tests depend on that: one expects the program to
// create it, others expect a refused run to leave it absent.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with an
        // unusable path.
        ASSERT_TRUE(temp.ok());
        root = temp.path();
        data = (root / "data").string();
    }
    // A logic-only run with its own data folder, reading the script from standard input.
    RunResult runScript(const std::string& script, std::vector<std::string> extra = {}) {
        RunRequest request;
        request.args = {"--no-render", "--data-dir", data, "--script", "-"};
        request.args.insert(request.args.end(), extra.begin(), extra.end());
        request.input = script;
        return runDicejar(request);
    }
    TempDir temp{"dicejar-e2e"};
    fs::path root;
    std::string data;
};

TEST_F(CliTest, HelpAndVersion) {
    RunResult help = runDicejar({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(contains(help.out, "usage: dicejar")) << help.out;
    EXPECT_TRUE(contains(help.out, "--ads reward|noreward|off"));
    RunResult version = runDicejar({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("dicejar ") + DJ_VERSION + "\n");
}

TEST_F(CliTest, BadCommandLinePrintsUsageAndExitsTwo) {
    // In order: an unknown option, three values that do not fit their option, two modes that work
    // singly but not together, and a headless run without a script.
    const std::vector<std::vector<std::string>> cases = {
        {"--nope"},
        {"--size", "wide"},
        {"--seed", "x"},
        {"--ads", "maybe"},
        {"--headless", "--no-render", "--script", "-"},
        {"--headless"},
    };
    for (const auto& args : cases) {
        RunResult r = runDicejar(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_TRUE(contains(r.err, "usage: dicejar")) << args[0] << ": " << r.err;
    }
    EXPECT_TRUE(contains(runDicejar({"--nope"}).err, "unknown option --nope"));
}

TEST_F(CliTest, ScriptRunsToQuit) {
    // At 60 frames a second, wait 1 gives 60 frames, the drag with 0.5 gives 30 and wait 0.25
    // gives 15. The drag without a duration accounts for the other 18, which is 0.3 s. Taps and
    // the single down, move and up steps add none.
    RunResult r = runScript(
        "# a whole session\n"
        "wait 1\n"
        "tap 320 694\n"
        "down 100 100\n"
        "move 120 130\n"
        "up 140 160\n"
        "drag 100 230 300 500\n"
        "drag 100 230 300 500 0.5\n"
        "background\n"
        "wait 3\n"
        "foreground\n"
        "wait 0.25\n"
        "quit\n",
        {"--log-level", "info", "--now", "1700000000", "--seed", "9", "--mute"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 60 + 18 + 30 + 15 frames; the 3 s in the background do not count.
    EXPECT_TRUE(contains(r.err, "(123 frames)")) << r.err;
    EXPECT_TRUE(fs::is_directory(data)) << "the data folder is created";
}

TEST_F(CliTest, ScriptFromFileEndsWithoutQuit) {
    // The end of the file ends the run with code 0 just as quit does. The half second makes 30
    // frames and the tap adds none.
    fs::path script = root / "play.txt";
    std::ofstream(script) << "wait 0.5\ntap 1 1\n";
    RunResult r =
        runDicejar({"--headless", "--data-dir", data, "--script", script.string(), "--log-level", "info"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "(30 frames)")) << r.err;
}

TEST_F(CliTest, BadScriptLineStopsBeforeAnythingRuns) {
    // The fault is on the third line, after two good ones, so the missing data folder shows that
    // the whole script is read before its first step is run. The exact match on the error text
    // also rules out other messages.
    RunResult r = runScript("wait 1\ntap 10 10\ntap ten 10\nquit\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "script:3: tap: 'ten' is not a number\n");
    EXPECT_FALSE(fs::exists(data)) << "a rejected script leaves no data behind";
}

TEST_F(CliTest, UnreadableScriptExitsTwo) {
    RunResult r =
        runDicejar({"--no-render", "--data-dir", data, "--script", (root / "missing.txt").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(contains(r.err, "cannot read the script")) << r.err;
}

TEST_F(CliTest, WindowWithoutDisplayNamesTheHeadlessFlag) {
    // Neither --headless nor --no-render is given, so this run wants a window. Both the X11 and
    // the Wayland variable are removed, otherwise the test would open one on a developer's
    // desktop.
    RunRequest request;
    request.args = {"--data-dir", data};
    request.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    RunResult r = runDicejar(request);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(contains(r.err, "no display")) << r.err;
    EXPECT_TRUE(contains(r.err, "--headless")) << r.err;
}

// Away from its resources (none there, or a folder without the game's files) a run must stop at once
// with a message, never wait for a game that cannot come: a script, the bot, and the bot's workers.
TEST_F(CliTest, WithoutItsResourcesARunStopsAtOnce) {
    const fs::path empty = root / "empty";
    fs::create_directories(empty);
    const std::vector<std::string> script = {"--script", "-"};
    const std::vector<std::string> bot = {"--bot", "1"};
    const std::vector<std::string> workers = {"--bot", "27", "--bot-jobs", "2"};
    // A missing folder is noticed before the start and gives 2; an existing but empty one is
    // noticed only when the game tries to start and gives 1. The workers' case must end the same
    // way although the failure happens in child processes.
    const struct {
        const char* name;
        std::vector<std::string> run;
        fs::path resources;
        int status;
        const char* says;
    } cases[] = {
        {"script, no folder", script, root / "missing", 2, "no resources folder at"},
        {"bot, no folder", bot, root / "missing", 2, "no resources folder at"},
        {"script, empty folder", script, empty, 1, "the game could not start"},
        {"bot, empty folder", bot, empty, 1, "the game could not start"},
        {"bot's workers, empty folder", workers, empty, 1, "the game could not start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins without a data folder, so the check at the end cannot be upset by one
        // left from the case before.
        fs::remove_all(data);
        RunRequest request;
        request.args = {"--no-render", "--data-dir", data, "--resources", c.resources.string()};
        request.args.insert(request.args.end(), c.run.begin(), c.run.end());
        request.input = "wait 3\nquit\n";
        RunResult r = runDicejar(request);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        // Only the refused runs promise to write nothing; a run that got as far as starting the
        // game may have made the folder.
        if (c.status == 2) {
            EXPECT_FALSE(fs::exists(data)) << "nothing is written before the start";
        }
    }
}

}  // namespace
