#include "engine/platform/Random.h"

#include <cmath>
#include <optional>
#include <random>

namespace eng {

MersenneTwister& Random::engine() {
    static MersenneTwister mt{std::random_device{}()};
    return mt;
}

namespace {
// Set by seed(): the stream freshSeed() draws from instead of the random device.
std::optional<MersenneTwister>& seedStream() {
    static std::optional<MersenneTwister> stream;
    return stream;
}

MersenneTwister& lookStream() {
    static MersenneTwister mt{std::random_device{}()};
    return mt;
}

// The draws are made here, not by the standard library's distributions, whose algorithms differ
// from one library to another: a seed plays the same game on the desktop and in the browser. They
// are the algorithms the desktop's library uses, so the seeds and replays kept so far keep their games.

// [0, range) without bias (Lemire's multiply-and-reject); range 0 stands for all 2^32 values.
uint32_t reduce(MersenneTwister& g, uint32_t range) {
    if (range == 0) return g();
    uint64_t product = uint64_t{g()} * range;
    if (static_cast<uint32_t>(product) < range) {
        const uint32_t threshold = -range % range;
        while (static_cast<uint32_t>(product) < threshold) product = uint64_t{g()} * range;
    }
    return static_cast<uint32_t>(product >> 32);
}

// [0, 1) from two draws, the first the low part.
double canonical(MersenneTwister& g) {
    constexpr double kDrawRange = 4294967296.0;
    const double low = g();
    const double sum = low + static_cast<double>(g()) * kDrawRange;
    const double value = sum / (kDrawRange * kDrawRange);
    return value < 1 ? value : std::nextafter(1.0, 0.0);
}

double between(MersenneTwister& g, double min, double max) {
    return canonical(g) * (max - min) + min;
}
}  // namespace

void Random::seed(uint32_t seed) {
    engine().seed(seed);
    seedStream().emplace(seed);
    lookStream().seed(~seed);
}

double Random::lookReal(double min, double max) {
    return between(lookStream(), min, max);
}

uint32_t Random::freshSeed() {
    if (std::optional<MersenneTwister>& stream = seedStream()) return (*stream)();
    return std::random_device{}();
}

int Random::uniformInt(int min, int max) {
    const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1;
    return static_cast<int>(static_cast<uint32_t>(min) + reduce(engine(), span));
}

uint32_t Random::below(MersenneTwister& generator, uint32_t n) {
    return reduce(generator, n);
}

double Random::uniformReal(double min, double max) {
    return between(engine(), min, max);
}

}  // namespace eng
