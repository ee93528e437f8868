#include "engine/platform/Random.h"

namespace eng {

std::mt19937& Random::engine() {
    static std::mt19937 mt{std::random_device{}()};
    return mt;
}

void Random::seed(uint32_t seed) { engine().seed(seed); }

int Random::uniformInt(int min, int max) { return std::uniform_int_distribution<int>(min, max)(engine()); }

double Random::uniformReal(double min, double max) {
    return std::uniform_real_distribution<double>(min, max)(engine());
}

}  // namespace eng
