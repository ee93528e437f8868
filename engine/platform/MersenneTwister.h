#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace eng {

// The 32-bit Mersenne Twister, draw for draw the same as std::mt19937, made cheap to seed: the
// hall seeds the shared engine at every move and draws only a few numbers from it, so the state is
// filled from the seed and twisted one word at a time, as far as the draws reach.
class MersenneTwister {
  public:
    using result_type = uint32_t;
    static constexpr result_type default_seed = 5489u;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xffffffffu; }

    explicit MersenneTwister(result_type value = default_seed) { seed(value); }

    void seed(result_type value) {
        state_[0] = value;
        filled_ = 1;
        next_ = 0;
    }

    result_type operator()() {
        if (next_ == kWords) next_ = 0;
        const size_t i = next_++;
        // Word i is twisted from words i + 1 and i + 397 of the block before.
        if (filled_ < kWords) fillTo(std::min(i + kShift + 1, kWords));
        const size_t after = i + 1 == kWords ? 0 : i + 1;
        const size_t far = i + kShift < kWords ? i + kShift : i + kShift - kWords;
        const uint32_t joined = (state_[i] & 0x80000000u) | (state_[after] & 0x7fffffffu);
        state_[i] = state_[far] ^ (joined >> 1) ^ ((joined & 1u) ? 0x9908b0dfu : 0u);
        uint32_t y = state_[i];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

    void discard(unsigned long long count) {
        while (count--) (*this)();
    }

  private:
    static constexpr size_t kWords = 624, kShift = 397;

    // The seed's words up to `end`, as the seeding recurrence makes them.
    void fillTo(size_t end) {
        for (; filled_ < end; ++filled_) {
            const uint32_t before = state_[filled_ - 1];
            state_[filled_] = 1812433253u * (before ^ (before >> 30)) + static_cast<uint32_t>(filled_);
        }
    }

    uint32_t state_[kWords];
    size_t filled_ = 0;  // words of the first block filled from the seed
    size_t next_ = 0;    // the word the next draw twists
};

}  // namespace eng
