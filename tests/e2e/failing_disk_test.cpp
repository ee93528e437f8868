// A data folder that fails while the game runs - taken away, made read-only, filled - never loses the
// last good save, is mended where it can be, and is told to the player once; a run whose last save
// failed ends with status 4.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kNow = 1700000000;

std::string popupsOf(const rapidjson::Document& dump) {
    std::string names;
    for (const auto& popup : dump["popups"].GetArray()) names += std::string(popup.GetString()) + " ";
    return names;
}

// The saved game as the next start finds it: its board as dumped.
std::string boardText(const rapidjson::Document& dump) {
    std::string text;
    for (const auto& die : dump["board"].GetArray())
        text += std::to_string(die["tag"].GetInt()) + ":" + std::to_string(die["value"].GetInt()) + " ";
    return text + "score " + std::to_string(dump["score"].GetInt());
}

size_t linesWith(const std::string& text, const std::string& one, const std::string& other) {
    size_t n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(one) != std::string::npos && line.find(other) != std::string::npos) ++n;
    return n;
}

// Reads the FIFO the game writes a dump to: true once the game has opened it and written, false
// when the game ended without getting there (the reader is then let go, so no test hangs).
bool gameReached(const fs::path& fifo, std::future<RunResult>& run) {
    std::future<std::string> reading = std::async(std::launch::async, [fifo] { return readFile(fifo); });
    bool ended = false;
    while (reading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (run.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        ended = true;
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return !reading.get().empty() || !ended;
}

class FailingDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        data = temp.path() / "data";
        fs::create_directories(data);
    }
    void TearDown() override {
        // Every mount laid over the folder (a read-only view left by a failed case, then the disk).
        while (mounted && ::umount2(data.c_str(), MNT_DETACH) == 0) {
        }
    }
    // A small file system of its own under the data folder, where this machine lets the test mount one.
    bool mountSmallDisk(std::string& why) {
        if (::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=4m") != 0) {
            why = std::strerror(errno);
            return false;
        }
        mounted = true;
        return true;
    }
    void writeSettings() {
        std::ofstream(data / "settings.json") << "{" + seenToday(kNow) + R"("wanguo": true})";
    }
    fs::path at(const char* name) const { return temp.path() / name; }
    RunRequest request(const std::string& script) const {
        RunRequest r;
        r.args = {"--headless", "--data-dir", data.string(), "--now", std::to_string(kNow),
                  "--seed",     "7",          "--script",    "-"};
        r.input = script;
        return r;
    }

    TempDir temp{"dicejar-disk"};
    fs::path data;
    bool mounted = false;
};

// The run plays a move and makes it durable, waits at a FIFO while the test breaks the disk, then
// plays on: the failure shows a notice, a tap closes it, the next failure shows none.
TEST_F(FailingDiskTest, TheLastGoodSaveSurvivesAndTheFailureIsToldOnce) {
    struct Case {
        const char* what;
        bool needsMount;
        std::function<void(const fs::path&data)> breakIt, mendIt;
        int status;          // of the run that met the failure
        bool laterMoveKept;  // the move after the failure is in the store at the next start
    };
    const Case cases[] = {
        {"the data folder taken away", false, [](const fs::path& data) { fs::remove_all(data); },
         [](const fs::path&) {}, 0, true},
        // A read-only view of the folder laid over it: the game's open lock keeps a remount of the
        // disk itself from going read-only.
        {"the disk made read-only", true,
         [](const fs::path& data) {
             ASSERT_EQ(::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr), 0)
                 << std::strerror(errno);
             ASSERT_EQ(::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
                 << std::strerror(errno);
         },
         [](const fs::path& data) { ASSERT_EQ(::umount2(data.c_str(), 0), 0) << std::strerror(errno); }, 4,
         false},
        {"the disk filled", true,
         [](const fs::path& data) {
             std::ofstream filler(data / "filler", std::ios::binary);
             const std::string block(64 << 10, 'x');
             while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
             }
         },
         [](const fs::path& data) { fs::remove(data / "filler"); }, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsMount) {
            std::string why;
            if (!mounted && !mountSmallDisk(why)) {
                std::cout << "[  SKIPPED ] " << c.what << ": cannot mount a small tmpfs here (" << why
                          << ")\n";
                continue;
            }
        }
        fs::create_directories(data);
        for (const auto& entry : fs::directory_iterator(data)) fs::remove_all(entry.path());
        writeSettings();
        const fs::path reached = at("reached.fifo"), goOn = at("go-on.fifo");
        fs::remove(reached);
        fs::remove(goOn);
        ASSERT_EQ(::mkfifo(reached.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(goOn.c_str(), 0600), 0);
        const std::string script = kIntoTheHall + "place 11\nwait 2\nbackground\nforeground\ndump " +
                                   at("before.json").string() + "\ndump " + reached.string() + "\ndump " +
                                   goOn.string() + "\nplace 33\nwait 2\nbackground\nforeground\ndump " +
                                   at("told.json").string() + "\ntap 320 700\nwait 0.2\nplace 14\nwait 2\n" +
                                   "background\nforeground\ndump " + at("after.json").string() + "\nquit\n";
        std::future<RunResult> run =
            std::async(std::launch::async, [&] { return runDicejar(request(script)); });
        // The game is past its durable save and waits to open the second FIFO.
        const bool reachedIt = gameReached(reached, run);
        if (reachedIt) c.breakIt(data);
        const bool wentOn = reachedIt && gameReached(goOn, run);
        const RunResult r = run.get();
        ASSERT_TRUE(wentOn) << r.err;
        c.mendIt(data);
        EXPECT_EQ(r.exitCode, c.status) << r.err;

        const rapidjson::Document before = readJsonFile(at("before.json"));
        const rapidjson::Document told = readJsonFile(at("told.json"));
        const rapidjson::Document after = readJsonFile(at("after.json"));
        ASSERT_TRUE(before.IsObject() && told.IsObject() && after.IsObject());
        if (c.status == 4) {
            EXPECT_NE(popupsOf(told).find("saveNotice"), std::string::npos) << popupsOf(told);
            EXPECT_EQ(popupsOf(after).find("saveNotice"), std::string::npos)
                << "told twice: " << popupsOf(after);
            EXPECT_NE(r.err.find("progress could not be saved"), std::string::npos) << r.err;
            // Logged once, not at every failed write.
            const char* reason = c.what == std::string("the disk filled") ? "No space left on device"
                                                                          : "Read-only file system";
            EXPECT_EQ(linesWith(r.err, "settings.json", reason), 1u) << r.err;
            EXPECT_LE(linesWith(r.err, "analytics.jsonl", reason), 1u) << r.err;
        } else {
            EXPECT_EQ(popupsOf(told).find("saveNotice"), std::string::npos) << popupsOf(told);
            EXPECT_NE(r.err.find("was gone; made again"), std::string::npos) << r.err;
        }

        // The next start finds the last good save: the move before the failure, or the latest one
        // where the folder could be mended.
        const RunResult again =
            runDicejar(request(kIntoTheHall + "dump " + at("again.json").string() + "\nquit\n"));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        const rapidjson::Document restarted = readJsonFile(at("again.json"));
        ASSERT_TRUE(restarted.IsObject());
        EXPECT_EQ(boardText(restarted), boardText(c.laterMoveKept ? after : before));
    }
}

// A link planted at any name the game writes leads nowhere: the file it points at, outside the data
// folder, stays as it was.
TEST_F(FailingDiskTest, NoWriteFollowsALinkPlantedAtItsName) {
    struct Case {
        const char* name;
        int status;  // the lock refuses to be taken through a link: the run cannot use the folder
    };
    const Case cases[] = {{"settings.json", 0},   {"settings.json.tmp", 0},   {"analytics.jsonl", 0},
                          {"installation-id", 0}, {"installation-id.tmp", 0}, {"dicejar.lock", 2}};
    const fs::path outside = at("outside.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        writeSettings();
        std::ofstream(outside) << "not the game's";
        if (std::string(c.name) == "settings.json") fs::rename(data / "settings.json", outside);
        const std::string before = readFile(outside);
        fs::create_symlink(outside, data / c.name);
        const RunResult r = runDicejar(request(kIntoTheHall + "place 11\nwait 2\nquit\n"));
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_EQ(readFile(outside), before);
    }
}

}  // namespace
