#pragma once
#include <cstdint>
#include <memory>

namespace eng {

// The wall clock, UTC seconds since the epoch. Replaceable so runs and tests can fix the date.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual int64_t nowSeconds() const = 0;

    static WallClock& get();
    static void set(std::unique_ptr<WallClock> clock);  // null restores the system clock
};

class SystemClock : public WallClock {
  public:
    int64_t nowSeconds() const override;
};

// A fixed start that moves on with the game's own (virtual) time: start + whole seconds played.
class FixedClock : public WallClock {
  public:
    explicit FixedClock(int64_t start, bool followGameTime = true) : start_(start), follow_(followGameTime) {}
    int64_t nowSeconds() const override;
    void set(int64_t start) { start_ = start; }
    void advance(int64_t seconds) { start_ += seconds; }

  private:
    int64_t start_;
    bool follow_;
};

}  // namespace eng
