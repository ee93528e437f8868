// Starts from damaged data must not end in an erased saved game.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Two dice and a score of 120, the numbers the first test looks for after loading. The second test
// compares this text character for character.
const std::string kSaved =
    R"({"Score": 120, "Top": 3, "Down": 0, "DiceArray": [{"pos": "04", "color": "3"}, {"pos": "22", "color": "5"}]})";

// `text` as a JSON string, quotes and escapes included.
std::string quoted(const std::string& text) {
    // The game is stored as a string inside the settings JSON, not as a nested object, so its own
    // quotes need escaping: {"Score" becomes {\"Score\" there.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

class DamagedStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        data = temp.path() / "data";
        fs::create_directories(data);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program is started.
    void writeSettings(const std::string& json) { std::ofstream(data / "settings.json") << json; }
    // An empty result stands for a lost save: settings that do not parse, are not an object or
    // have no DiceInfo all give it.
    std::string savedGame() const {
        rapidjson::Document settings;
        settings.Parse(readFile(data / "settings.json").c_str());
        return settings.IsObject() && settings.HasMember("DiceInfo") ? settings["DiceInfo"].GetString() : "";
    }
    // The clock is fixed, and a test that writes settings for "today" must use the same
    // 1700000000.
    RunResult run(const std::string& script, std::vector<std::string> extra = {}) {
        RunRequest request;
        request.args = {"--headless", "--data-dir", data.string(), "--now", "1700000000", "--script", "-"};
        request.args.insert(request.args.end(), extra.begin(), extra.end());
        request.input = script;
        return runDicejar(request);
    }

    TempDir temp{"dicejar-damaged"};
    fs::path data;
};

TEST_F(DamagedStartTest, ASavedGameWithoutTheFirstRunMarkerIsPlayedOnNotTaughtOver) {
    // Coins and a game are present, but not the "wanguo" entry that the other test writes.
    writeSettings(R"({"coinNum": 40, "DiceInfo": )" + quoted(kSaved) + "}");
    const fs::path dumped = data / "hall.json";
    RunResult r = run(kIntoTheHall + "dump " + dumped.string() + "\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    rapidjson::Document hall = readJsonFile(dumped);
    ASSERT_TRUE(hall.IsObject());
    // This step and the two dice belong together: the run must show the old board and not a
    // lesson's.
    EXPECT_EQ(hall["tutorialStep"].GetInt(), -1);
    EXPECT_EQ(hall["board"].Size(), 2u) << "the saved dice are back";
    EXPECT_EQ(hall["score"].GetInt(), 120);
    // Only presence is checked, because a game that was resumed may be written again in a
    // different form.
    EXPECT_NE(savedGame(), "") << "still saved after the run";
}

TEST_F(DamagedStartTest, AStationLayoutThatCannotBeReadStopsTheStartAndKeepsTheSave) {
    // The game's resources, with the station layout left out.
    const fs::path resources = temp.path() / "resources";
    // "res" has to be a real folder here. Linked as a whole it would bring the layout file along,
    // so its entries are linked singly with that one skipped, and everything beside it is linked
    // directly. Links leave the real resources unchanged.
    fs::create_directories(resources / "res");
    for (const auto& entry : fs::directory_iterator(DJ_RESOURCES)) {
        if (entry.path().filename() != "res") {
            fs::create_symlink(entry.path(), resources / entry.path().filename());
            continue;
        }
        for (const auto& inner : fs::directory_iterator(entry.path()))
            if (inner.path().filename() != "stationPoints.plist")
                fs::create_symlink(inner.path(), resources / "res" / inner.path().filename());
    }
    writeSettings("{" + seenToday(1700000000) + R"("wanguo": true, "DiceInfo": )" + quoted(kSaved) + "}");

    // The script goes on with a wait and a switch to the background, which gives a game that
    // wrongly started the chance to write over the save. Exit code 1 and the file's name in the
    // message show that the start was stopped for this reason.
    RunResult r = run(kIntoTheHall + "wait 5\nbackground\nquit\n", {"--resources", resources.string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("stationPoints.plist"), std::string::npos) << r.err;
    // Equality is asked for here, unlike in the test above, since a game that never started has no
    // cause to rewrite its save.
    EXPECT_EQ(savedGame(), kSaved);
}

}  // namespace
