/*
 * Keeps one replaceable wall clock for the process, a SystemClock until set installs another.
 */
#include "engine/platform/Clock.h"

#include <ctime>

#include "engine/core/Director.h"

namespace eng {
namespace {
std::unique_ptr<WallClock>& current() {
    static std::unique_ptr<WallClock> clock = std::make_unique<SystemClock>();
    return clock;
}
}  // namespace

WallClock& WallClock::get() {
    return *current();
}

void WallClock::set(std::unique_ptr<WallClock> clock) {
    current() = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

int64_t SystemClock::nowSeconds() const {
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t FixedClock::nowSeconds() const {
    if (!follow_) return start_;
    Director* d = Director::peekInstance();
    // With a start of 1000 and 2.9 seconds played this gives 1002, the fraction being cut off;
    // without a Director it gives the start alone.
    return start_ + (d ? static_cast<int64_t>(d->getTotalTime()) : 0);
}

}  // namespace eng
