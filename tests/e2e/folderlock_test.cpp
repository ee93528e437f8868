// One game per data folder: a second start on a held folder says so and leaves the folder alone;
// a game that was killed holds nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

class FolderLock : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        data = temp.path() / "data";
        fs::create_directories(data);
        std::ofstream(data / "settings.json") << R"({"wanguo": true})";
    }
    RunResult start() {
        return runDicejar({"--no-render", "--data-dir", data.string(), "--script", script()});
    }
    std::string script() {
        const fs::path file = temp.path() / "play.txt";
        std::ofstream(file) << kIntoTheHall << "place 22\nwait 1\n";
        return file.string();
    }
    // Whether some process holds the folder's lock now.
    bool held() {
        const int fd = ::open((data / "dicejar.lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return busy;
    }
    TempDir temp{"dicejar-lock"};
    fs::path data;
};

TEST_F(FolderLock, ASecondStartOnAHeldFolderSaysSoAndLeavesItAlone) {
    // Held as a running game holds it.
    const int fd = ::open((data / "dicejar.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const RunResult second = start();
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("is in use by another running game"), std::string::npos) << second.err;
    EXPECT_FALSE(fs::exists(data / "analytics.jsonl")) << "the second game wrote into the folder";
    std::ifstream settings(data / "settings.json");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(settings)), {}), R"({"wanguo": true})");
    ::close(fd);

    const RunResult later = start();
    EXPECT_EQ(later.exitCode, 0) << later.err;
}

TEST_F(FolderLock, AKilledGameHoldsNothing) {
    // A game that plays for a long while, killed as soon as it holds the folder.
    const fs::path endless = temp.path() / "endless.txt";
    std::ofstream(endless) << "wait 86400\n";
    std::vector<std::string> args = {DJ_BINARY,     "--no-render", "--data-dir",
                                     data.string(), "--script",    endless.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, DJ_BINARY, nullptr, nullptr, argv.data(), environ), 0);
    // Waits for the lock to be taken (an event), giving up only if the child ends first.
    int status = 0;
    while (!held()) {
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game ended before it held the folder";
        usleep(10000);
    }
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(held());
    const RunResult next = start();
    EXPECT_EQ(next.exitCode, 0) << next.err;
}

}  // namespace
