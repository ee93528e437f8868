#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/platform/Random.h"

using namespace eng;

namespace {

uint64_t bitsOf(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    return bits;
}

}  // namespace

// Particles, the deal and the effects draw from the shared engine: a seeded run must keep drawing
// exactly what the standard distribution gives, to the last bit, or a recorded game plays differently.
TEST(RandomTest, RealDrawsAreTheStandardDistributionsBitForBit) {
    struct Range {
        double min, max;
    };
    const Range ranges[] = {{0, 1}, {-1, 1}, {-360, 360}, {0.25, 0.5}, {1e-9, 3e9}, {5, 5}};
    for (const Range& r : ranges) {
        Random::seed(2024);
        std::mt19937 reference(2024);
        std::uniform_real_distribution<double> standard(r.min, r.max);
        for (int i = 0; i < 20000; ++i) {
            const double expected = standard(reference);
            const double drawn = Random::uniformReal(r.min, r.max);
            ASSERT_EQ(bitsOf(drawn), bitsOf(expected))
                << "range [" << r.min << ", " << r.max << ") draw " << i;
        }
        // Both streams stay in step: the next raw word is the same.
        EXPECT_EQ(Random::engine()(), reference());
    }
}
