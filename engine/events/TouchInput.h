#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"

namespace eng {

// One finger turned into touches for the Director's dispatcher. Positions are design points.
// The game is played with one finger: a second down while a finger is down is ignored, and so are
// moves and ups with no finger down. Each call returns whether it dispatched anything.
class TouchInput {
  public:
    ~TouchInput();

    bool down(const Vec2& at);
    bool move(const Vec2& at);
    bool up(const Vec2& at);
    // The system took the finger away (the window lost focus, the app went to the background).
    bool cancel();

    bool isDown() const { return static_cast<bool>(touch_); }
    // Where the finger is, or was last.
    Vec2 location() const { return last_; }

  private:
    bool finish(EventTouch::Phase phase);

    RefPtr<Touch> touch_;
    Vec2 last_;
};

}  // namespace eng
