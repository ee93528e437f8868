// Finished games played again through the binary: the games the bot keeps (a task, continues,
// background trips, purchases, breakers, bombs, magic boxes) and a scripted one with the arm, the
// missile and the duck's magic box all verify; an edited record fails at the edited step; a replay
// touches no stored game.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "support/Boards.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kNow = 1700000000;
// From the top of the design: down to the tray's top, and left of the item bar.
constexpr int kAboveTray = 1100, kDesignHeight = 1388, kLeftOfBar = 540, kDesignWidth = 640;

std::vector<unsigned char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> keptIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "replays", error)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// What a kept replay shows of the game: "task", "background", "continue", "purchase", "item<kind>"
// for each item placed, "placed7" for a magic box placed, "seven" for a magic box on the board.
std::set<std::string> featuresOf(const rapidjson::Document& kept) {
    std::set<std::string> found;
    if (std::string(kept["mode"].GetString()) == "task") found.insert("task");
    for (const auto& step : kept["record"]["OneGameDataArray"].GetArray()) {
        if (step.HasMember("InActive")) found.insert("background");
        if (step.HasMember("IsRescue")) found.insert("continue");
        if (step.HasMember("SpdCoinNum")) found.insert("purchase");
        if (step.HasMember("FstPos") && std::string(step["FstPos"].GetString()) != "-1" &&
            std::stoi(step["FstType"].GetString()) >= 100)
            found.insert(std::string("item") + step["FstType"].GetString());
        // The duck's magic box lands as a 7, and is recorded so.
        if (step.HasMember("FstPos") && std::string(step["FstType"].GetString()) == "7")
            found.insert("placed7");
    }
    for (const auto& facts : kept["facts"].GetArray())
        if (facts.HasMember("board"))
            for (const auto& die : facts["board"].GetArray())
                if (std::string(die["color"].GetString()) == "7") found.insert("seven");
    return found;
}

RunResult verify(const fs::path& file) {
    return runDicejar({"--replay", file.string(), "--verify"});
}

class ReplayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        temp = new TempDir("dicejar-replay");
        // Six games of a player and the task it plays on the way, with background trips every 20 moves.
        bot = runDicejar({"--no-render", "--bot", "6", "--bot-jobs", "1", "--bot-check", "--seed", "5",
                          "--data-dir", (temp->path() / "bot").string()});
    }
    static void TearDownTestSuite() {
        delete temp;
        temp = nullptr;
    }
    static fs::path player() { return temp->path() / "bot" / "bot-0"; }

    static TempDir* temp;
    static RunResult bot;
};
TempDir* ReplayTest::temp = nullptr;
RunResult ReplayTest::bot;

TEST_F(ReplayTest, EveryGameTheBotKeptVerifies) {
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const std::vector<fs::path> kept = keptIn(player());
    ASSERT_EQ(kept.size(), 7u);  // six games and a task
    std::set<std::string> seen;
    for (const fs::path& file : kept) {
        RunResult run = verify(file);
        EXPECT_EQ(run.exitCode, 0) << file << "\n" << run.err;
        EXPECT_NE(run.out.find("steps agree"), std::string::npos) << run.out;
        const rapidjson::Document doc = readJsonFile(file);
        const std::set<std::string> features = featuresOf(doc);
        seen.insert(features.begin(), features.end());
    }
    for (const char* feature :
         {"task", "background", "continue", "purchase", "item100", "item102", "item104", "seven"})
        EXPECT_TRUE(seen.count(feature)) << "no kept game shows " << feature;
}

TEST_F(ReplayTest, AnEditedRecordFailsAtTheEditedStep) {
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const fs::path file = keptIn(player()).back();
    rapidjson::Document doc = readJsonFile(file);
    auto& steps = doc["record"]["OneGameDataArray"];
    const auto& facts = doc["facts"];
    // A single die in the middle of the game moved onto a station its board already holds.
    rapidjson::SizeType edited = steps.Size() / 2;
    while (edited < steps.Size() &&
           !(steps[edited].HasMember("FstPos") && std::string(steps[edited]["SndPos"].GetString()) == "-1" &&
             std::string(steps[edited]["FstPos"].GetString()) != "-1" && facts[edited].HasMember("board") &&
             !facts[edited]["board"].Empty()))
        ++edited;
    ASSERT_LT(edited, steps.Size());
    const std::string taken = std::to_string(std::stoi(facts[edited]["board"][0]["pos"].GetString()));
    steps[edited]["FstPos"].SetString(taken.c_str(), doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    doc.Accept(w);
    const fs::path changed = temp->path() / "edited.json";
    std::ofstream(changed) << buffer.GetString();

    RunResult run = verify(changed);
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_NE(run.err.find("step " + std::to_string(edited) + " "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("recorded board:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("replayed board:"), std::string::npos) << run.err;
}

// The arm, the missile and the duck's magic box, played by a script on a prepared board, then the
// game restarted from the settings: the kept game verifies, and watched headless its board, top bar,
// jar and duck look as the game's did at the same moments. Left out of the comparison: the strip at
// the bottom (the replay's mark and bar), the tray (the piece an item replaced is in no record) and
// the item bar (its idle animations start again when an item is armed, a moment no record keeps).
TEST_F(ReplayTest, AScriptedGameWithEveryItemVerifiesAndLooksTheSame) {
    const fs::path data = temp->path() / "items";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << savedGameSettings(
        R"("newOneMGC": true, "newOneDuck": true, "coinNum": 3000, "item1Num": 1, "item2Num": 1, "item3Num": 1)",
        50, 1, 0,
        {{"20", 3},
         {"22", 4},
         {"24", 5},
         {"40", 6},
         {"42", 2},
         {"02", 5},
         {"13", 6},
         {"31", 1},
         {"34", 2},
         {"03", 4}},
        100);
    auto shot = [&](const std::string& name) {
        return "screenshot " + (temp->path() / name).string() + "\n";
    };
    RunRequest request;
    // The same seed for both runs: the draws before the first piece lands are the same too.
    request.args = {"--headless", "--data-dir", data.string(), "--now", std::to_string(kNow),
                    "--seed",     "1",          "--script",    "-"};
    request.input = kIntoTheHall +
                    "place 00\nwait 2\n"
                    "key 1\nwait 1\nplace 11\nwait 4\n" +
                    shot("game-arm.png") +  // the arm, at 9.1 s
                    "key 3\nwait 1\nplace 33\nwait 6\n" +
                    shot("game-missile.png") +                                      // the missile, at 16.4 s
                    "key D\nwait 2\nkey 2\nkey Return\nwait 3\nplace 44\nwait 4\n"  // the magic box
                    "press setbtn\nwait 1\npress refresh\nwait 0.5\npress restartYes\nwait 3\n";
    RunResult played = runDicejar(request);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::vector<fs::path> kept = keptIn(data);
    ASSERT_EQ(kept.size(), 1u);
    const rapidjson::Document doc = readJsonFile(kept[0]);
    const std::set<std::string> features = featuresOf(doc);
    for (const char* item : {"placed7", "item103", "item105"}) EXPECT_TRUE(features.count(item)) << item;
    RunResult run = verify(kept[0]);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    RunRequest watch;
    watch.args = {"--headless", "--now",          std::to_string(kNow), "--seed", "1",
                  "--replay",   kept[0].string(), "--script",           "-"};
    watch.input = "wait 9.1\n" + shot("replay-arm.png") + "wait 7.3\n" + shot("replay-missile.png");
    RunResult watched = runDicejar(watch);
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_NE(watched.out.find("replay: watched to step"), std::string::npos) << watched.out;
    for (const char* moment : {"arm", "missile"}) {
        auto game = eng::Image::decode(readBytes(temp->path() / (std::string("game-") + moment + ".png")));
        auto replay =
            eng::Image::decode(readBytes(temp->path() / (std::string("replay-") + moment + ".png")));
        ASSERT_TRUE(game && replay) << moment;
        ASSERT_EQ(game->width(), replay->width());
        ASSERT_EQ(game->height(), replay->height());
        // Rows from the top down to the tray; the columns left of the item bar.
        const int rows = game->height() * kAboveTray / kDesignHeight;
        const size_t row = static_cast<size_t>(game->width()) * 4;
        const size_t columns = static_cast<size_t>(game->width() * kLeftOfBar / kDesignWidth) * 4;
        int differing = 0;
        for (int y = 0; y < rows; ++y) {
            const unsigned char* a = game->data() + static_cast<size_t>(y) * row;
            differing += !std::equal(a, a + columns, replay->data() + static_cast<size_t>(y) * row);
        }
        EXPECT_EQ(differing, 0) << moment;
    }
}

TEST_F(ReplayTest, AReplayTouchesNoStoredGame) {
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const fs::path data = temp->path() / "player";
    fs::create_directories(data);
    const std::string settings = R"({"wanguo": true, "coinNum": 77, "DiceInfo": "{\"Score\": 12}"})";
    std::ofstream(data / "settings.json") << settings;
    RunResult run =
        runDicejar({"--data-dir", data.string(), "--replay", keptIn(player()).front().string(), "--verify"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(data / "settings.json"), settings);
    EXPECT_FALSE(fs::exists(data / "replays"));
}

// A best score in the statistics opens its game's kept replay (headless, the log names it).
TEST_F(ReplayTest, ABestScoreInTheStatisticsFindsItsReplay) {
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const fs::path data = temp->path() / "stats";
    fs::copy(player(), data, fs::copy_options::recursive);
    RunRequest request;
    // The bot's own day (its clock starts at 2026-01-01), so no new sign-in week comes up first.
    request.args = {"--no-render", "--log-level", "info",     "--data-dir", data.string(),
                    "--now",       "1767229000",  "--script", "-"};
    request.input = kIntoTheHall + "key S\nwait 1\ntapnode best1\nwait 0.5\n";
    RunResult run = runDicejar(request);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int best = -1;
    for (const fs::path& file : keptIn(data)) {
        const rapidjson::Document doc = readJsonFile(file);
        if (std::string(doc["mode"].GetString()) == "normal") best = std::max(best, doc["score"].GetInt());
    }
    ASSERT_GT(best, 0);
    EXPECT_NE(run.err.find("stats: the replay of the game with " + std::to_string(best) + " points is " +
                           (data / "replays").string()),
              std::string::npos)
        << run.err;
}

TEST_F(ReplayTest, AFileWithoutAGameIsRefused) {
    const fs::path bad = temp->path() / "bad.json";
    for (const std::string& text : {std::string("not json"), std::string(R"({"OneGameDataArray": []})"),
                                    std::string(R"({"event": "game_start", "params": []})")}) {
        std::ofstream(bad) << text;
        RunResult run = verify(bad);
        EXPECT_EQ(run.exitCode, 2) << text;
        EXPECT_NE(run.err.find("dicejar: "), std::string::npos) << run.err;
    }
    EXPECT_EQ(runDicejar({"--replay", (temp->path() / "none.json").string(), "--verify"}).exitCode, 2);
    EXPECT_EQ(runDicejar({"--verify"}).exitCode, 2);
}

}  // namespace
