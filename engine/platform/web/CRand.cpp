#include <cstdint>
#include <cstdlib>

// The C library's rand() and srand() as the desktop's (glibc's additive feedback generator): the
// browser's C library draws another sequence from the same seed, and the game deals its pieces
// with rand(), so without these a seed (and a kept replay) would play another game in the browser.
// Defined here, they take the place of the library's own at link time.
namespace {

constexpr int kLag = 31;  // r[i] = r[i - 31] + r[i - 3]
constexpr int kShortLag = 3;
constexpr int kWarmUp = 310;  // draws thrown away after seeding
constexpr int kRing = 34;

struct Additive {
    int32_t r[kRing] = {};
    int at = 0;  // the index of the next value, modulo kRing

    void seed(unsigned seed) {
        int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
        r[0] = word;
        for (int i = 1; i < kLag; ++i) {
            // 16807 * word mod (2^31 - 1), by Schrage's method so nothing overflows.
            const int64_t hi = word / 127773, lo = word % 127773;
            int64_t next = 16807 * lo - 2836 * hi;
            if (next < 0) next += 2147483647;
            r[i] = word = static_cast<int32_t>(next);
        }
        for (int i = kLag; i < kRing; ++i) r[i] = r[i - kLag];
        at = kRing;
        for (int i = 0; i < kWarmUp; ++i) next();
    }

    uint32_t next() {
        const uint32_t value = static_cast<uint32_t>(r[(at - kLag + kRing) % kRing]) +
                               static_cast<uint32_t>(r[(at - kShortLag + kRing) % kRing]);
        r[at % kRing] = static_cast<int32_t>(value);
        at = at % kRing + 1;
        return value;
    }
};

Additive& generator() {
    static Additive g = [] {
        Additive seeded;
        seeded.seed(1);  // as the C library before any srand()
        return seeded;
    }();
    return g;
}

}  // namespace

extern "C" {

void srand(unsigned seed) {
    generator().seed(seed);
}

int rand() {
    return static_cast<int>(generator().next() >> 1);
}

}  // extern "C"
