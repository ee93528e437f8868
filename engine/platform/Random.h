#pragma once
#include <cstdint>

#include "engine/platform/MersenneTwister.h"

namespace eng {

// The engine's shared Mersenne Twister (seedable for repeatable runs) with uniform draws.
class Random {
  public:
    static MersenneTwister& engine();
    // Seeds the shared engine, and from then on makes freshSeed() repeatable too.
    static void seed(uint32_t seed);
    // A seed for a generator of its own: one value from the system's random device, or, once seed()
    // was called, the next value of a stream of its own derived from that seed (the shared engine's
    // draws stay as they were).
    static uint32_t freshSeed();
    // Inclusive on both ends.
    static int uniformInt(int min, int max);
    // [0, n) from a generator of its own, drawn as uniformInt draws (the same on every build); n > 0.
    static uint32_t below(MersenneTwister& generator, uint32_t n);
    // [min, max)
    static double uniformReal(double min, double max);
    // [min, max), for what is only seen (particles): a stream of its own, seeded with the shared
    // engine, so what a run draws for its rules never depends on what happens to be on screen.
    static double lookReal(double min, double max);
};

}  // namespace eng
