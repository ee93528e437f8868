// The binary from a fresh data folder: through the loading scene into the hall, and what its
// analytics and settings say about the first run and the next one.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Kept as text because it is both a command-line argument and the expected report_time value.
constexpr const char* kNow = "1700000000";

// The parameters stay a list of pairs, not a map, so comparing them checks their order too.
struct Event {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
};

// Unlike a test that prepares settings.json, SetUp only names the data folder and does not create
// it, so the first run starts with nothing saved. The helpers read the files that the binary
// leaves there.
class StartupE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        data = (temp.path() / "data").string();
    }
    RunResult run(const std::string& script) {
        RunRequest request;
        request.args = {"--headless", "--data-dir", data, "--now", kNow, "--script", "-"};
        request.input = script;
        return runDicejar(request);
    }
    std::string read(const std::string& name) const { return readFile(fs::path(data) / name); }
    // Each line of the log is one JSON object whose "params" is an array of [name, value] pairs. A
    // line that does not parse fails the test but is skipped, so the remaining events can still be
    // compared.
    std::vector<Event> analytics() const {
        std::vector<Event> events;
        std::istringstream lines(read("analytics.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            rapidjson::Document d;
            d.Parse(line.c_str());
            if (!d.IsObject()) {
                ADD_FAILURE() << "not a JSON line: " << line;
                continue;
            }
            Event e{d["event"].GetString(), {}};
            for (const auto& pair : d["params"].GetArray())
                e.params.emplace_back(pair[0].GetString(), pair[1].GetString());
            events.push_back(std::move(e));
        }
        return events;
    }
    // The names of `events` that are among `wanted`, in sent order.
    static std::vector<std::string> only(const std::vector<Event>& events,
                                         const std::vector<std::string>& wanted) {
        // An event sent twice is kept twice, so comparing the result with an expected list catches
        // repeats as well as gaps and a wrong order.
        std::vector<std::string> names;
        for (const Event& e : events)
            for (const std::string& w : wanted)
                if (e.name == w) names.push_back(e.name);
        return names;
    }
    rapidjson::Document dump(const std::string& file) const {
        rapidjson::Document d;
        // Parse copies the strings it needs into the document, so the temporary text may go
        // afterwards.
        d.Parse(read(file).c_str());
        return d;
    }

    TempDir temp{"dicejar-startup"};
    std::string data;
};

TEST_F(StartupE2eTest, FirstRunLoadsIntoTheTutorialHallAndTheNextRunPlaysTheGame) {
    // In sent order. start_lead and back_in_lead belong to the tutorial, which is why the second
    // run's list below lacks them.
    const std::vector<std::string> story = {"start_loading", "start_imageloading", "start_audioloading",
                                            "end_loading",   "start_lead",         "game_start",
                                            "back_in_lead"};

    const std::string firstDump = (fs::path(data) / "first.json").string();
    // At 0.1 s loading is still going on; the second dump, at 1.5 s in all, must find the hall.
    // Its name is the first one's plus ".hall", so neither overwrites the other.
    RunResult first = run("wait 0.1\ndump " + firstDump + "\nwait 1.4\ndump " + firstDump + ".hall\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_FALSE(dump("first.json")["tray"].IsObject()) << "no hall yet after 0.1 s";
    rapidjson::Document hall = dump("first.json.hall");
    ASSERT_TRUE(hall.IsObject());
    EXPECT_GE(hall["tutorialStep"].GetInt(), 0) << "the first game is the tutorial";
    EXPECT_TRUE(hall["tray"].IsObject());
    EXPECT_EQ(hall["stations"].Size(), 25u);

    std::vector<Event> events = analytics();
    EXPECT_EQ(only(events, story), story);
    // The file may end in a line break, which is not part of the id that the events carry.
    std::string id = read("installation-id");
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    // The comparison with `story` above already demands exactly one game_start, so this loop can't
    // pass by finding none.
    for (const Event& e : events) {
        if (e.name != "game_start") continue;
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"google_id", id}, {"fb_instance_id", id}, {"report_time", kNow}, {"coin_num", "0"}};
        EXPECT_EQ(e.params, expected);
    }
    rapidjson::Document settings;
    settings.Parse(read("settings.json").c_str());
    ASSERT_TRUE(settings.IsObject());
    EXPECT_TRUE(settings["wanguo"].GetBool());
    // The time of the first opening comes from --now, not from the machine's clock.
    EXPECT_EQ(settings["Qv_FirstOpen"].GetInt(), 1700000000);

    // The second run: no tutorial, so no lesson events; loading still reports itself.
    fs::remove(fs::path(data) / "analytics.jsonl");
    // The settings file is left in place: the flag saved by the first run is what makes this one
    // skip the tutorial, reported as step -1.
    RunResult second = run(kIntoTheHall + "dump " + firstDump + ".again\nquit\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(dump("first.json.again")["tutorialStep"].GetInt(), -1);
    EXPECT_EQ(only(analytics(), story),
              (std::vector<std::string>{"start_loading", "start_imageloading", "start_audioloading",
                                        "end_loading", "game_start"}));
}

}  // namespace
