// Kept replays: the file reads back what was written, a bare record and an analytics log read as
// games too, and the shelf keeps the last 50 games and the ten best of the older ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Classes/ReplayFile.h"
#include "Classes/ReplayShelf.h"
#include "Classes/UserReplayTool.h"
#include "engine/platform/Settings.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each step sets the members of a single kind, and the record then writes that kind's members and
// no others: step 2 becomes just {"InActive":true}. The tests rely on the order, since they cut
// the list with resize(2) or resize(3) and expect the board step first and the move second.
std::vector<OneStepData> everyKindOfStep() {
    std::vector<OneStepData> steps(7);
    steps[0].startCoinNum = "35";
    steps[0].bestScore = "500";
    steps[0].propInfo = "1,0,2";
    steps[0].BoardIf = {{true, "04", "3"}, {false, "23", "7"}};
    steps[1].FstType = "2";
    steps[1].SndType = "5";
    steps[1].FstPos = "12";
    steps[1].SndPos = "13";
    steps[1].RoteType = "Left";
    steps[1].SndCoin = true;
    steps[2].InActive = true;
    steps[3].Active = true;
    // SndType and SndPos stay unset here, and the record writes them as "-1"; step 1 likewise
    // leaves BrokenArr empty and gets it written as an empty list.
    steps[4].FstType = "105";
    steps[4].FstPos = "22";
    steps[4].BrokenArr = {"04", "23"};
    steps[5].SpdCoinNum = "1200";
    steps[5].PropType = "BuyTNT";
    steps[6].IsRescue = true;
    steps[6].RescueType = "4";
    return steps;
}

// A task game of every kind of step, as a kept replay holds it.
ReplayFile taskGame() {
    // facts and taskInfo stay unset, so each test adds the ones it needs.
    ReplayFile file;
    file.build = "1.2.3";
    file.date = 1700000000;
    file.task = true;
    file.score = 321;
    file.steps = everyKindOfStep();
    return file;
}

TEST(ReplayFileTest, AKeptReplayReadsBackAsWritten) {
    ReplayFile file = taskGame();
    // One entry of facts per step, with values that follow from the index: step 3 gets time 1.5
    // and score 30, so an entry that slipped to another step would show.
    for (size_t i = 0; i < file.steps.size(); ++i) {
        ReplayFacts facts;
        facts.time = 0.5 * static_cast<double>(i);
        facts.score = static_cast<int>(10 * i);
        // A single entry has a board, so the read must bring back both a present and an absent
        // one.
        if (i == 1) facts.board = std::vector<BoardDiceInfo>{{true, "04", "3"}};
        file.facts.push_back(facts);
    }
    // Filled by position: number 2, index 1, goal 5, the values 3 and 0, startScore 250, then the
    // board as pairs of tag and value. The second pair, 40 and 7, is read back below through
    // diceType.
    file.taskInfo = ReplayFile::Task{2, 1, 5, 3, 0, 250, {{12, 3}, {40, 7}}};

    std::string error;
    const std::optional<ReplayFile> back = ReplayFile::read(file.toJson(), error);
    // Stops the test here if the read failed, as the lines below dereference the optional; the
    // reason is printed from error.
    ASSERT_TRUE(back) << error;
    // Comparing the record text covers every written member of all seven steps at once.
    EXPECT_EQ(back->recordText(), file.recordText());
    EXPECT_EQ(back->build, "1.2.3");
    EXPECT_EQ(back->date, 1700000000);
    EXPECT_TRUE(back->task);
    EXPECT_EQ(back->score, 321);
    ASSERT_EQ(back->facts.size(), file.facts.size());
    EXPECT_DOUBLE_EQ(back->facts[3].time, 1.5);
    EXPECT_EQ(back->facts[3].score, 30);
    ASSERT_TRUE(back->facts[1].board);
    EXPECT_EQ(back->facts[1].board->at(0).pos, "04");
    EXPECT_FALSE(back->facts[2].board);
    ASSERT_TRUE(back->taskInfo);
    EXPECT_EQ(back->taskInfo->startScore, 250);
    EXPECT_EQ(back->taskInfo->board.size(), 2u);
    EXPECT_EQ(back->taskInfo->board[1].diceType, 7);
}

// The bytes of the record and of a kept replay stay as they were: old replays and the servers that
// receive records read them.
TEST(ReplayFileTest, TheRecordAndTheKeptReplayKeepTheirBytes) {
    // The record goes out on one line without spaces, unlike the kept replay below, which is
    // indented by four. The kind of a step decides its members: the prop step has PropType and
    // SpdCoinNum but none of the move's members.
    EXPECT_EQ(
        UserReplayTool::recordText(everyKindOfStep()),
        R"({"OneGameDataArray":[{"startCoinNum":"35","bestScore":"500","propInfo":"1,0,2","BoardIf":[{"hasCoin":true,"pos":"04","color":"3"},{"hasCoin":false,"pos":"23","color":"7"}]},{"FstType":"2","SndType":"5","FstPos":"12","SndPos":"13","FstCoin":false,"SndCoin":true,"RoteType":"Left","BrokenArr":[]},{"InActive":true},{"Active":true},{"FstType":"105","SndType":"-1","FstPos":"22","SndPos":"-1","FstCoin":false,"SndCoin":false,"RoteType":"-1","BrokenArr":[{"DeletePos":"04"},{"DeletePos":"23"}]},{"PropType":"BuyTNT","SpdCoinNum":"1200"},{"IsRescue":true,"RescueType":"4"}]})");
    ReplayFile file = taskGame();
    // Three steps, a board, a move and an inactive one, keep the expected text short; the three
    // facts set below match them one to one.
    file.steps.resize(3);
    ReplayFacts placed;
    placed.time = 0.5;
    placed.score = 10;
    // 12.5 is exact in binary, so the float prints without stray digits.
    placed.duckPercent = 12.5f;
    placed.piece = 2;
    placed.seed = 7u;
    placed.board = std::vector<BoardDiceInfo>{{true, "04", "3"}};
    // The first and last facts keep their defaults: time, score and duckPercent are written as -1
    // even so, while piece, seed and board are left out when unset.
    file.facts = {ReplayFacts{}, placed, ReplayFacts{}};
    file.taskInfo = ReplayFile::Task{2, 1, 5, 3, 0, 250, {{12, 3}}};
    // The expected text ends with a line break after the last brace, which is part of the bytes
    // compared.
    EXPECT_EQ(file.toJson(), R"({
    "replay": 1,
    "build": "1.2.3",
    "date": 1700000000,
    "mode": "task",
    "score": 321,
    "record": {
        "OneGameDataArray": [
            {
                "startCoinNum": "35",
                "bestScore": "500",
                "propInfo": "1,0,2",
                "BoardIf": [
                    {
                        "hasCoin": true,
                        "pos": "04",
                        "color": "3"
                    },
                    {
                        "hasCoin": false,
                        "pos": "23",
                        "color": "7"
                    }
                ]
            },
            {
                "FstType": "2",
                "SndType": "5",
                "FstPos": "12",
                "SndPos": "13",
                "FstCoin": false,
                "SndCoin": true,
                "RoteType": "Left",
                "BrokenArr": []
            },
            {
                "InActive": true
            }
        ]
    },
    "facts": [
        {
            "time": -1.0,
            "score": -1,
            "duckPercent": -1.0
        },
        {
            "time": 0.5,
            "score": 10,
            "duckPercent": 12.5,
            "piece": 2,
            "seed": 7,
            "board": [
                {
                    "hasCoin": true,
                    "pos": "04",
                    "color": "3"
                }
            ]
        },
        {
            "time": -1.0,
            "score": -1,
            "duckPercent": -1.0
        }
    ],
    "task": {
        "number": 2,
        "index": 1,
        "goal": 5,
        "values": [
            3,
            0
        ],
        "startScore": 250,
        "board": [
            {
                "tag": 12,
                "value": 3
            }
        ]
    }
}
)");
}

TEST(ReplayFileTest, ARecordAndAnAnalyticsLogReadAsTheirGame) {
    const std::string record = UserReplayTool::recordText(everyKindOfStep());
    std::string error;
    // A bare record has no envelope around it, so the facts come back empty and the score as -1,
    // the same value that unset facts have.
    std::optional<ReplayFile> bare = ReplayFile::read(record, error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->recordText(), record);
    EXPECT_TRUE(bare->facts.empty());
    EXPECT_EQ(bare->score, -1);

    // The log's last finished game, whatever follows it.
    auto line = [](int64_t t, const std::string& event, const std::string& steps) {
        std::string escaped;
        // The steps are JSON text inside a JSON string, so their quotes need a backslash: "pos"
        // becomes \"pos\". Quotes are enough here, since the sample steps hold no backslash or
        // control character.
        for (char c : steps) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        return "{\"t\": " + std::to_string(t) + ", \"event\": \"" + event +
               "\", \"params\": [[\"coin_num\", \"1\"], " + "[\"game_step\", \"" + escaped + "\"]]}\n";
    };
    std::vector<OneStepData> first = everyKindOfStep();
    // Cutting the earlier game to two steps gives it another record text, so picking the wrong
    // game fails the comparison below.
    first.resize(2);
    // Three events: a finished game at 100, a restarted one at 200 that carries the full record,
    // and a start at 300 without steps. The reader has to pass over the last line and take the
    // game of 200, whose time becomes the date.
    const std::string log = line(100, "game_over", UserReplayTool::recordText(first)) +
                            line(200, "game_restart", record) +
                            "{\"t\": 300, \"event\": \"game_start\", \"params\": []}\n";
    std::optional<ReplayFile> fromLog = ReplayFile::read(log, error);
    ASSERT_TRUE(fromLog) << error;
    EXPECT_EQ(fromLog->recordText(), record);
    EXPECT_EQ(fromLog->date, 200);

    // A log without a finished game, a record with an empty step list and a JSON array that is
    // neither: each must give no game and a reason.
    for (const std::string& none : {std::string("{\"t\": 1, \"event\": \"game_start\", \"params\": []}\n"),
                                    std::string("{\"OneGameDataArray\": []}"), std::string("[1, 2]")}) {
        // Without this the text left by the round before would satisfy the check that this read
        // gave a reason.
        error.clear();
        EXPECT_FALSE(ReplayFile::read(none, error)) << none;
        EXPECT_FALSE(error.empty()) << none;
    }
}

TEST(ReplayShelfTest, KeepsTheLastFiftyAndTheTenBestOfTheOlderOnes) {
    TempDir temp("dicejar-shelf");
    ASSERT_TRUE(temp.ok());
    const std::string folder = (temp.path() / "replays").string();
    ReplayFile file;
    file.steps = everyKindOfStep();
    // 80 games a minute apart; the older 30 score 0..29 in a shuffled order.
    for (int game = 0; game < 80; ++game) {
        // Dates 60 s apart give each game a name of its own and a clear order in time.
        file.date = 1700000000 + 60 * game;
        // 7 and 30 share no factor, so the older games take each score from 0 to 29 exactly once:
        // game 1 scores 7, game 5 scores 5. Exactly ten of them thus reach 20. The newer fifty
        // score 1030 to 1079.
        file.score = game < 30 ? (game * 7) % 30 : 1000 + game;
        ASSERT_FALSE(ReplayShelf::keep(folder, file).empty());
    }
    // The size proves how many files remain, and the names, rebuilt with nameFor from date and
    // score, prove which ones.
    const std::vector<std::string> kept = ReplayShelf::list(folder);
    ASSERT_EQ(kept.size(), ReplayShelf::kLast + ReplayShelf::kBest);
    std::set<std::string> names;
    for (const std::string& path : kept) names.insert(fs::path(path).filename().string());
    for (int game = 30; game < 80; ++game)
        EXPECT_TRUE(names.count(ReplayShelf::nameFor(1700000000 + 60 * game, 1000 + game))) << game;
    // Any older game still there must score at least 20, and counting ten of them shows that none
    // of the best is missing.
    int best = 0;
    for (int game = 0; game < 30; ++game)
        if (names.count(ReplayShelf::nameFor(1700000000 + 60 * game, (game * 7) % 30))) {
            EXPECT_GE((game * 7) % 30, 20) << game;
            ++best;
        }
    EXPECT_EQ(best, 10);
    // A second game in the same second keeps both, in order.
    file.date = 1700000000 + 60 * 79;
    // Date and score equal those of game 79, so the plain file name is already taken.
    file.score = 1079;
    const std::string again = ReplayShelf::keep(folder, file);
    // The date is 1700004740, which is 23:32:20 UTC on 14 November 2023. The "_1" after the time
    // tells the second game of that second from the first, and the list must sort it behind that
    // one.
    EXPECT_EQ(fs::path(again).filename().string(), "20231114T233220Z_1-1079.json");
    EXPECT_EQ(ReplayShelf::list(folder).back(), again);
}

// The bot checks every game's replay after its run, so its throwaway folders lose none to the shelf.
TEST(ReplayShelfTest, AThrowawayFolderKeepsEveryGame) {
    TempDir temp("dicejar-shelf-throwaway");
    ASSERT_TRUE(temp.ok());
    // keep() gets just a folder and a game, so whether it may drop files is set on this shared
    // store and not passed in the call.
    eng::Settings& store = eng::Settings::getInstance();
    ASSERT_TRUE(store.open(temp.path().string()));
    store.useAsThrowawayFolder();
    const std::string folder = (temp.path() / "replays").string();
    ReplayFile file;
    file.steps = everyKindOfStep();
    // 65 games, five more than the shelf holds. The scores rise with the dates, so trimming would
    // keep games 15 to 64 as the last, 5 to 14 as the best, and drop 0 to 4.
    const size_t games = ReplayShelf::kLast + ReplayShelf::kBest + 5;
    for (size_t game = 0; game < games; ++game) {
        file.date = 1700000000 + 60 * static_cast<int64_t>(game);
        file.score = static_cast<int>(game);
        ASSERT_FALSE(ReplayShelf::keep(folder, file).empty());
    }
    EXPECT_EQ(ReplayShelf::list(folder).size(), games);
}

}  // namespace
