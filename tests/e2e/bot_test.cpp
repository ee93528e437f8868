// The bot through the binary: a few whole games with a fixed seed finish, come out the same however
// many worker processes share them, and leave a report that parses; with its checks on they all hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// Whether some process holds the data folder's lock now.
bool held(const fs::path& folder) {
    const int fd = ::open((folder / "dicejar.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return busy;
}

int linesIn(const fs::path& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

class BotTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    // 27 games are two players (25 games each at most), so two workers can share them.
    RunResult play(const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--no-render",
                                         "--bot",
                                         "27",
                                         "--bot-policy",
                                         "random",
                                         "--seed",
                                         "5",
                                         "--data-dir",
                                         (temp.path() / name).string(),
                                         "--report",
                                         (temp.path() / (name + "-report")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runDicejar(args);
    }
    rapidjson::Document report(const std::string& name) {
        return readJsonFile((temp.path() / (name + "-report") / "report.json").string());
    }
    TempDir temp{"dicejar-bot"};
};

TEST_F(BotTest, GamesAreRepeatableWhateverTheWorkersAndTheReportParses) {
    const RunResult one = play("one", {"--bot-jobs", "1"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("bot: 27 games"), std::string::npos) << one.out;
    const RunResult two = play("two", {"--bot-jobs", "2"});
    ASSERT_EQ(two.exitCode, 0) << two.err;

    const rapidjson::Document first = report("one"), second = report("two");
    ASSERT_TRUE(first.IsObject());
    ASSERT_TRUE(first["games"].IsArray());
    ASSERT_EQ(first["games"].Size(), 27u);
    EXPECT_TRUE(first["games"] == second["games"]);
    for (rapidjson::SizeType i = 0; i < first["games"].Size(); ++i) {
        const rapidjson::Value& game = first["games"][i];
        EXPECT_EQ(game["game"].GetInt(), static_cast<int>(i));
        EXPECT_GT(game["moves"].GetInt(), 0);
        EXPECT_GE(game["highest"].GetInt(), 2);
        EXPECT_EQ(game["modelMisses"].GetInt(), 0) << "game " << i;
        EXPECT_EQ(game["continues"]["offered"].GetInt(), 1) << "game " << i;
        // The course of the game: a count of free stations per move, the move each value first came,
        // the piece that filled the board, and what the continue found.
        EXPECT_EQ(game["freeStations"].Size(), game["moves"].GetUint()) << "game " << i;
        EXPECT_TRUE(game["firstMove"].HasMember(std::to_string(game["highest"].GetInt()).c_str()))
            << "game " << i;
        EXPECT_TRUE(game["end"]["piece"].IsString()) << "game " << i;
        const rapidjson::Value& continues = game["continues"];
        ASSERT_EQ(continues["taken"].GetInt(), 1) << "game " << i;
        EXPECT_LE(continues["scoreBefore"].GetInt(), game["score"].GetInt()) << "game " << i;
        EXPECT_LT(continues["movesBefore"].GetInt(), game["moves"].GetInt()) << "game " << i;
        const rapidjson::Value& coins = game["coins"];
        EXPECT_EQ(coins["praise"].GetInt() + coins["items"].GetInt() + coins["continue"].GetInt(),
                  coins["chains"].GetInt())
            << "game " << i;
    }
    const rapidjson::Value& summary = first["summary"]["random"];
    EXPECT_EQ(summary["games"].GetInt(), 27);
    EXPECT_EQ(summary["stillGoing"][0].GetInt(), 27);
    int ended = 0;
    for (const auto& kind : summary["endedBy"].GetObject()) ended += kind.value.GetInt();
    EXPECT_EQ(ended, 27);
    EXPECT_EQ(summary["continue"]["taken"].GetInt(), 27);
    // Each player plays the day's first task at least, kept apart from the games.
    EXPECT_GE(first["tasks"]["played"].GetInt(), 2);
    EXPECT_TRUE(first["tasks"] == second["tasks"]);
    const std::string html = readFile((temp.path() / "one-report" / "report.html").string());
    for (const char* plot : {"score.png", "length.png", "survival.png", "difficulty.png", "ends.png",
                             "highest.png", "firstmove.png", "coins.png", "coinflow.png", "policies.png"}) {
        EXPECT_NE(html.find(plot), std::string::npos) << plot;
        EXPECT_EQ(readFile((temp.path() / "one-report" / plot).string()).substr(1, 3), "PNG") << plot;
    }
}

// The continue's video does not pay here, so each game ends at its first full board.
TEST_F(BotTest, ChecksHoldWhileEveryPolicyPlays) {
    const RunResult checked = runDicejar({"--no-render", "--bot", "3", "--bot-check", "--seed", "9", "--ads",
                                          "noreward", "--data-dir", (temp.path() / "checked").string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("lookahead: 1 games"), std::string::npos) << checked.out;
}

// On 2026-03-15 this player wins the day's first task and loses the second, which ends the day's tasks;
// the normal game waits meanwhile and goes on to its end. The checks hold throughout, the stored game
// among them.
TEST_F(BotTest, PlaysTheDaysTasksToTheirEndAndComesBack) {
    const RunResult run =
        runDicejar({"--no-render", "--bot", "1", "--bot-policy", "lookahead", "--seed", "1", "--now",
                    "1773576000", "--bot-check", "--data-dir", (temp.path() / "tasks").string(), "--report",
                    (temp.path() / "tasks-report").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const rapidjson::Document played = report("tasks");
    ASSERT_TRUE(played.IsObject());
    ASSERT_EQ(played["games"].Size(), 1u);
    EXPECT_GT(played["games"][0]["moves"].GetInt(), 0);
    EXPECT_FALSE(played["games"][0].HasMember("task"));
    const rapidjson::Value& tasks = played["tasks"];
    EXPECT_EQ(tasks["played"].GetInt(), 2);
    EXPECT_EQ(tasks["won"].GetInt(), 1);
    EXPECT_EQ(tasks["lost"].GetInt(), 1);
    EXPECT_EQ(tasks["byNumber"]["2"]["lost"].GetInt(), 1);
    EXPECT_EQ(tasks["byPolicy"]["lookahead"]["played"].GetInt(), 2);
    constexpr int kReward[] = {200, 300, 500};
    for (rapidjson::SizeType i = 0; i < tasks["games"].Size(); ++i) {
        const rapidjson::Value& game = tasks["games"][i];
        const rapidjson::Value& task = game["task"];
        EXPECT_STREQ(task["day"].GetString(), "2026-03-15");
        EXPECT_EQ(task["number"].GetInt(), static_cast<int>(i) + 1);
        EXPECT_EQ(task["won"].GetBool(), i == 0);
        EXPECT_GT(game["moves"].GetInt(), 0);
        EXPECT_EQ(game["coins"]["gameEnd"].GetInt(), task["won"].GetBool() ? kReward[i] : 0);
    }
    EXPECT_NE(readFile((temp.path() / "tasks-report" / "report.html").string()).find("Task levels"),
              std::string::npos);
}

// A run that is killed takes its workers with it: they stop at once instead of playing their 25
// games each for nobody.
TEST_F(BotTest, WorkersStopWhenTheRunIsKilled) {
    const fs::path data = temp.path() / "killed";
    std::vector<std::string> args = {DJ_BINARY, "--no-render",  "--bot",     "50",         "--bot-jobs",
                                     "2",       "--bot-policy", "lookahead", "--data-dir", data.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t run = 0;
    ASSERT_EQ(posix_spawn(&run, DJ_BINARY, nullptr, nullptr, argv.data(), environ), 0);
    const fs::path players[] = {data / "bot-0", data / "bot-1"};
    int status = 0;
    while (!held(players[0]) || !held(players[1])) {
        ASSERT_EQ(waitpid(run, &status, WNOHANG), 0) << "the run ended before both workers started";
        usleep(10000);
    }
    ASSERT_EQ(kill(run, SIGKILL), 0);
    ASSERT_EQ(waitpid(run, &status, 0), run);
    for (const fs::path& player : players) {
        while (held(player)) usleep(10000);
        EXPECT_LT(linesIn(player / "games.jsonl"), 25) << player << " played on";
    }
}

}  // namespace
