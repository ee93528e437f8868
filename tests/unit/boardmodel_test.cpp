// The board model's rules on small drawn boards: the group search, merges and their cascade, a
// pair's two checks, the magic box's blast, and where a pair fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/BoardModel.h"

namespace {

// Five rows, the top row (row 4) first: '.' is an empty station, 1..7 a die, a..g a die of value
// 1..7 carrying a coin.
BoardModel drawn(const std::vector<std::string>& rows) {
    BoardModel board;
    for (int r = 0; r < BoardModel::kSize; ++r)
        for (int c = 0; c < BoardModel::kSize; ++c) {
            const char cell = rows[r][c];
            const int tag = (BoardModel::kSize - 1 - r) * 10 + c;
            if (cell >= '1' && cell <= '7') board.set(tag, cell - '0');
            if (cell >= 'a' && cell <= 'g') board.set(tag, cell - 'a' + 1, true);
        }
    return board;
}

TEST(BoardModelTest, GroupIsTheConnectedDiceOfOneValueDepthFirstLeftRightAboveBelow) {
    const BoardModel board = drawn({
        ".....", "..2..",
        "22222",  // row 2
        "..2.3",
        "2...2",  // row 0: the 2 on 4 does not reach the row above's column 0
    });
    // From 22: left 21, its left 20; back, right 23, 24; above 32; below 12.
    EXPECT_EQ(board.group(22), (std::vector<int>{22, 21, 20, 23, 24, 32, 12}));
    EXPECT_EQ(board.group(0), (std::vector<int>{0}));
    EXPECT_EQ(board.group(4), (std::vector<int>{4}));  // 14 is a 3; 5 and 10 are not beside it
    EXPECT_TRUE(board.group(33).empty());
}

TEST(BoardModelTest, NumbersOffTheGridAreNoStations) {
    for (int tag : {-1, 5, 9, 15, 45, 50, 54}) EXPECT_FALSE(BoardModel::isStation(tag)) << tag;
    for (int tag : {0, 4, 10, 44}) EXPECT_TRUE(BoardModel::isStation(tag)) << tag;
    EXPECT_EQ(BoardModel::tags().front(), 0);
    EXPECT_EQ(BoardModel::tags()[5], 10);
    EXPECT_EQ(BoardModel::tags().back(), 44);
    EXPECT_EQ(BoardModel::nextValue(3), 4);
    EXPECT_EQ(BoardModel::nextValue(BoardModel::kMagicBox), 0);
}

struct LandingCase {
    const char* name;
    std::vector<std::string> before;
    int tag, value;
    std::vector<std::string> after;
    int points, chainCount, merges;
};

class LandingTest : public ::testing::TestWithParam<LandingCase> {};

TEST_P(LandingTest, MergesAndCascadesOnTheLandingStation) {
    const LandingCase& c = GetParam();
    BoardModel board = drawn(c.before);
    const BoardModel::Outcome outcome = board.placeSingle(c.tag, c.value);
    EXPECT_EQ(board, drawn(c.after));
    EXPECT_EQ(outcome.points, c.points);
    EXPECT_EQ(outcome.chainCount, c.chainCount);
    EXPECT_EQ(static_cast<int>(outcome.merges.size()), c.merges);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LandingTest,
    ::testing::Values(LandingCase{"LShape",
                                  {".....", ".....", ".....", "2....", "2...."},
                                  1,
                                  2,
                                  {".....", ".....", ".....", ".....", ".3..."},
                                  6,
                                  1,
                                  1},
                      LandingCase{"TwoGroupsAtOnce",
                                  {".....", ".....", "4.4..", "4.4..", "....."},
                                  11,
                                  4,
                                  {".....", ".....", ".....", ".5...", "....."},
                                  20,
                                  3,
                                  1},
                      LandingCase{"Cascade",
                                  {".....", ".....", ".....", "..33.", "22..."},
                                  2,
                                  2,
                                  {".....", ".....", ".....", ".....", "..4.."},
                                  15,
                                  2,
                                  2},
                      LandingCase{"TwoAreNoGroup",
                                  {".....", ".....", ".....", ".....", "4...."},
                                  1,
                                  4,
                                  {".....", ".....", ".....", ".....", "44..."},
                                  0,
                                  0,
                                  0},
                      LandingCase{"SixMakesAMagicBox",
                                  {".....", ".....", ".....", ".....", "66..."},
                                  2,
                                  6,
                                  {".....", ".....", ".....", ".....", "..7.."},
                                  18,
                                  1,
                                  1},
                      // Four 7s: the box goes with the dice of its 3 x 3 block; what lies beyond stays.
                      LandingCase{"MagicBoxBlast",
                                  {".....", "123..", "47.55", "77...", "..6.."},
                                  12,
                                  7,
                                  {".....", "123..", "4...5", ".....", "....."},
                                  28,
                                  3,
                                  1}),
    [](const ::testing::TestParamInfo<LandingCase>& info) { return std::string(info.param.name); });

TEST(BoardModelTest, MergedCoinsPayButBlastedCoinsDoNot) {
    BoardModel coins = drawn({".....", ".....", ".....", ".....", "ab.2."});
    EXPECT_EQ(coins.placeSingle(2, 2).dieCoins, 1);  // the 2 with a coin merges; the 1 stays
    EXPECT_EQ(coins.valueAt(0), 1);
    EXPECT_FALSE(coins.coinAt(2));  // the new die has none

    BoardModel blast = drawn({".....", ".....", ".....", "...a.", "77..."});
    const BoardModel::Outcome outcome = blast.placeSingle(2, 7);
    EXPECT_EQ(outcome.dieCoins, 0);
    EXPECT_EQ(outcome.blasted, (std::vector<int>{2, 13}));
    EXPECT_EQ(blast.emptyCount(), 25);
}

TEST(BoardModelTest, PairChecksTheSmallerValueFirstAndSkipsASwallowedDie) {
    // The 2 on 2 merges first; its 3 takes the pair's 3 on 3 and the 3s above into a 4.
    BoardModel swallowed = drawn({".....", ".....", ".....", "..33.", "22..."});
    BoardModel::Outcome outcome = swallowed.placePair(2, 1, 2, 3);
    EXPECT_EQ(swallowed, drawn({".....", ".....", ".....", ".....", "..4.."}));
    EXPECT_EQ(outcome.points, 2 * 3 + 3 * 4);
    EXPECT_EQ(outcome.chainCount, 1 + 3);

    // Each die completes a group of its own: the 1 (second) first, then the 5.
    BoardModel both = drawn({".....", ".....", ".....", "1.55.", "1...."});
    outcome = both.placePair(2, -1, 5, 1);
    EXPECT_EQ(both, drawn({".....", ".....", ".....", ".....", ".26.."}));
    ASSERT_EQ(outcome.merges.size(), 2u);
    EXPECT_EQ(outcome.merges[0].value, 1);
    EXPECT_EQ(outcome.merges[1].value, 5);
    EXPECT_EQ(outcome.chainCount, 2);

    // Equal values: the second die is checked first, so the merge lands on its station.
    BoardModel equal = drawn({".....", ".....", ".....", ".....", "..3.."});
    equal.placePair(0, 1, 3, 3);
    EXPECT_EQ(equal, drawn({".....", ".....", ".....", ".....", ".4..."}));
}

TEST(BoardModelTest, PairFitsOnTwoEmptyStationsOnTheBoard) {
    const BoardModel board = drawn({".....", ".....", ".....", ".....", "1...."});
    EXPECT_EQ(BoardModel::partnerOffset("Left"), 1);
    EXPECT_EQ(BoardModel::partnerOffset("Top"), -10);
    EXPECT_EQ(BoardModel::partnerOffset("Right"), -1);
    EXPECT_EQ(BoardModel::partnerOffset("Down"), 10);
    EXPECT_EQ(BoardModel::partnerOffset("Sideways"), 99);
    EXPECT_TRUE(board.fitsPair(1, 1));
    EXPECT_FALSE(board.fitsPair(1, -1));                               // 0 holds a die
    EXPECT_FALSE(board.fitsPair(4, 1));                                // 5 is no station
    EXPECT_FALSE(board.fitsPair(3, -10));                              // below row 0
    EXPECT_FALSE(board.fitsPair(40, BoardModel::partnerOffset("?")));  // 139
}

}  // namespace
