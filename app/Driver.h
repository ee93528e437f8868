#pragma once
#include <chrono>
#include <functional>

#include "engine/core/Types.h"
#include "engine/events/TouchInput.h"

namespace dj {

// Virtual time runs in fixed frames of this length.
inline constexpr double kFrameSeconds = 1.0 / 60;

// Drives the Director from outside: whole frames of virtual time and one finger. The script runner
// and the test kit both play the game through it, so a script and a test see the same timing.
class Driver {
  public:
    // Whole frames in a span of game time, rounded to the nearest frame (negative spans: none).
    static long framesFor(double seconds);

    void frames(long n);
    // As frames(n), but only the last is drawn: the others would never be seen.
    void framesShowingLast(long n);
    // Runs after every frame this driver plays (an offscreen view presents it there).
    void setAfterFrame(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }
    void advance(double seconds) { frames(framesFor(seconds)); }
    // Delivers work still running on worker threads: while some is in flight (or its result waits
    // in the main-thread queue) the main-thread queue is drained whenever a result is ready, for at
    // most `limit` of real time. No frame runs, so game time stays where it is however fast the
    // workers are. False when it gave up.
    bool deliverBackgroundWork(std::chrono::milliseconds limit);

    eng::TouchInput& touches() { return touches_; }
    // Down and up at one place within the same frame.
    void tap(const eng::Vec2& at);
    // Down at `from`, one move a frame along the straight line for `seconds` of game time (at least
    // one move), then up at `to`.
    void drag(const eng::Vec2& from, const eng::Vec2& to, double seconds);

  private:
    eng::TouchInput touches_;
    std::function<void()> afterFrame_;
};

}  // namespace dj
