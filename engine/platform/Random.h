#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The engine's shared Mersenne Twister (seedable for repeatable runs) with uniform draws.
class Random {
public:
    static std::mt19937& engine();
    static void seed(uint32_t seed);
    // Inclusive on both ends.
    static int uniformInt(int min, int max);
    // [min, max)
    static double uniformReal(double min, double max);
};

}  // namespace eng
