#pragma once
#include <cstdint>

namespace ag {

// A small seeded generator (splitmix64): the same seed gives the same pictures and sounds on
// every machine, whatever the standard library.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [a, b).
    double uniform(double a, double b) { return a + (b - a) * static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [a, b], both included.
    int uniformInt(int a, int b) { return a + static_cast<int>(next() % static_cast<uint64_t>(b - a + 1)); }

  private:
    uint64_t state_;
};

}  // namespace ag
