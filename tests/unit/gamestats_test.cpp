// The statistics over a table of played games: counts, the recent average, the ten best with their
// dates, a continued game counted once, and the stored text read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameStats.h"

namespace {

using Best = GameStats::Best;

TEST(GameStats, ATableOfGamesGivesItsCountsAverageAndBestList) {
    const struct Step {
        enum Kind { End, Continue, Merge } kind;
        int value;  // the score at an end, the die made by a merge (0: magic boxes)
    } steps[] = {
        {Step::Merge, 2},
        {Step::Merge, 3},
        {Step::End, 120},
        {Step::Merge, 7},
        {Step::End, 900},
        // Lost, continued, lost again higher: one game, with its final score.
        {Step::End, 400},
        {Step::Continue, 0},
        {Step::Merge, 0},
        {Step::End, 650},
        {Step::End, 0},
    };
    GameStats stats;
    int64_t now = 1767600000;
    for (const Step& step : steps) {
        now += 100;
        if (step.kind == Step::End) stats.gameEnded(step.value, now);
        if (step.kind == Step::Continue) stats.gameResumed();
        if (step.kind == Step::Merge) stats.merged(step.value);
    }
    EXPECT_EQ(stats.played, 4);
    EXPECT_EQ(stats.recent, (std::vector<int>{120, 900, 650, 0}));
    EXPECT_EQ(stats.average(), 418);  // 1670 / 4, rounded
    EXPECT_EQ(stats.highestDie, 7);
    EXPECT_EQ(stats.merges, 4);
    EXPECT_EQ(stats.magicBoxes, 1);
    // The continued game keeps the date it was first lost on.
    EXPECT_EQ(stats.best,
              (std::vector<Best>{{900, 1767600500}, {650, 1767600600}, {120, 1767600300}, {0, 1767601000}}));
    EXPECT_FALSE(stats.ongoing);

    EXPECT_EQ(GameStats::read(stats.write()).write(), stats.write());
}

TEST(GameStats, KeepsTheLastTwentyAndTheTenBestEarlierFirstAmongEquals) {
    GameStats stats;
    for (int i = 0; i < 25; ++i) stats.gameEnded(i % 3 == 0 ? 500 : i * 10, 1000 + i);
    EXPECT_EQ(stats.played, 25);
    ASSERT_EQ(stats.recent.size(), 20u);
    EXPECT_EQ(stats.recent.front(), 50);  // the sixth game, i = 5
    EXPECT_EQ(stats.recent.back(), 500);  // i = 24
    ASSERT_EQ(stats.best.size(), 10u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(stats.best[i].score, 500) << i;  // i = 0, 3, …, 24
    EXPECT_EQ(stats.best[0].date, 1000);
    EXPECT_EQ(stats.best[8].date, 1024);
    EXPECT_EQ(stats.best[9], (Best{230, 1023}));
}

TEST(GameStats, DamagedTextStartsFromNothingOrLeavesOutWrongMembers) {
    EXPECT_EQ(GameStats::read("").played, 0);
    EXPECT_EQ(GameStats::read("not json").played, 0);
    const GameStats partly = GameStats::read(
        R"({"played": 3, "recent": [10, "x", 30], "highestDie": 12, "merges": -4,
            "best": [{"score": 30, "date": 5}, {"score": "lots"}, {"score": 40, "date": 6}], "ongoing": true})");
    EXPECT_EQ(partly.played, 3);
    EXPECT_EQ(partly.recent, (std::vector<int>{10, 30}));
    EXPECT_EQ(partly.highestDie, 7);
    EXPECT_EQ(partly.merges, 0);
    EXPECT_EQ(partly.best, (std::vector<Best>{{40, 6}, {30, 5}}));
    EXPECT_TRUE(partly.ongoing);
}

TEST(GameStats, DaysAreUtcDates) {
    EXPECT_EQ(GameStats::dayOf(1767600000), "2026-01-05");
    EXPECT_EQ(GameStats::dayOf(0), "1970-01-01");
}

}  // namespace
