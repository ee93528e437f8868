#include "engine/platform/Random.h"

#include <cmath>
#include <optional>

namespace eng {

std::mt19937& Random::engine() {
    static std::mt19937 mt{std::random_device{}()};
    return mt;
}

namespace {
// Set by seed(): the stream freshSeed() draws from instead of the random device.
std::optional<std::mt19937>& seedStream() {
    static std::optional<std::mt19937> stream;
    return stream;
}
}  // namespace

void Random::seed(uint32_t seed) {
    engine().seed(seed);
    seedStream().emplace(seed);
}

uint32_t Random::freshSeed() {
    if (std::optional<std::mt19937>& stream = seedStream()) return (*stream)();
    return std::random_device{}();
}

int Random::uniformInt(int min, int max) {
    return std::uniform_int_distribution<int>(min, max)(engine());
}

double Random::uniformReal(double min, double max) {
    // What std::uniform_real_distribution<double> gives with a 32-bit engine, operation for operation:
    // two draws make the 53-bit fraction, the first one the low word. The library's generic path works
    // out its word count and scale in long double at every call, and particles draw a dozen a birth.
    std::mt19937& mt = engine();
    constexpr double kWord = 4294967296.0;  // 2^32
    double sum = static_cast<double>(mt());
    sum += static_cast<double>(mt()) * kWord;
    double fraction = sum / (kWord * kWord);
    if (fraction >= 1.0) [[unlikely]]
        fraction = std::nextafter(1.0, 0.0);
    return fraction * (max - min) + min;
}

}  // namespace eng
