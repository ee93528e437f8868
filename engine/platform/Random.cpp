#include "engine/platform/Random.h"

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

std::mt19937& lookStream() {
    static std::mt19937 mt{std::random_device{}()};
    return mt;
}
}  // namespace

void Random::seed(uint32_t seed) {
    engine().seed(seed);
    seedStream().emplace(seed);
    lookStream().seed(~seed);
}

double Random::lookReal(double min, double max) {
    return std::uniform_real_distribution<double>(min, max)(lookStream());
}

uint32_t Random::freshSeed() {
    if (std::optional<std::mt19937>& stream = seedStream()) return (*stream)();
    return std::random_device{}();
}

int Random::uniformInt(int min, int max) {
    return std::uniform_int_distribution<int>(min, max)(engine());
}

double Random::uniformReal(double min, double max) {
    return std::uniform_real_distribution<double>(min, max)(engine());
}

}  // namespace eng
