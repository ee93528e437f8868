// A seed draws the same numbers on every build: the desktop's and the browser's (run as wasm under
// node) must both give these, or a seed and a kept replay would play another game there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

#include "engine/platform/MersenneTwister.h"
#include "engine/platform/Random.h"

TEST(Random, SeededDrawsAreTheSameOnEveryBuild) {
    eng::Random::seed(7);
    int dice[4];
    for (int& d : dice) d = eng::Random::uniformInt(1, 6);
    EXPECT_EQ(std::vector<int>(std::begin(dice), std::end(dice)), (std::vector<int>{1, 2, 5, 2}));
    // A span wider than half the draw's range, where a biased reduction would show.
    EXPECT_EQ(eng::Random::uniformInt(-1000000000, 2000000000), 315227674);
    EXPECT_EQ(eng::Random::uniformInt(-1000000000, 2000000000), 1934668689);
    EXPECT_DOUBLE_EQ(eng::Random::uniformReal(-2.5, 4), 0.46130190095923007);
    EXPECT_DOUBLE_EQ(eng::Random::uniformReal(-2.5, 4), -0.49791701304332081);
    EXPECT_EQ(eng::Random::uniformInt(5, 5), 5);
    // A generator of its own (the missile's targets) draws as the shared engine does.
    eng::MersenneTwister own(7);
    EXPECT_EQ(eng::Random::below(own, 6) + 1, 1u);
    EXPECT_EQ(eng::Random::below(own, 6) + 1, 2u);
}

// The game deals its pieces with the C library's rand().
TEST(Random, TheCLibrarysRandIsTheSameOnEveryBuild) {
    const struct {
        unsigned seed;
        int first[3];
    } kCases[] = {{1, {1804289383, 846930886, 1681692777}},
                  {0, {1804289383, 846930886, 1681692777}},  // 0 seeds as 1
                  {1700000000, {280491303, 626398474, 65378190}}};
    for (const auto& c : kCases) {
        std::srand(c.seed);
        for (int expected : c.first) EXPECT_EQ(std::rand(), expected) << "seed " << c.seed;
    }
}

// Replays hold the seeds of the shared engine: its draws must stay those of std::mt19937, also
// across the blocks of 624 words and after reseeding part way through one.
TEST(MersenneTwister, DrawsAsTheStandardEngine) {
    for (uint32_t seed : {0u, 1u, 5489u, 0x80000000u, 0xffffffffu, 2026u}) {
        eng::MersenneTwister ours(seed);
        std::mt19937 theirs(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours(), theirs()) << "seed " << seed << ", draw " << i;
        ours.seed(seed + 1);
        theirs.seed(seed + 1);
        ours.discard(3);
        theirs.discard(3);
        std::uniform_int_distribution<int> die(1, 6);
        std::uniform_real_distribution<double> real(-1, 1);
        for (int i = 0; i < 700; ++i) {
            ASSERT_EQ(die(ours), die(theirs)) << "seed " << seed + 1 << ", draw " << i;
            ASSERT_EQ(real(ours), real(theirs)) << "seed " << seed + 1 << ", draw " << i;
        }
    }
    EXPECT_EQ(eng::MersenneTwister()(), std::mt19937()());
}
