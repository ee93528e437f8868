#include "engine/events/TouchInput.h"

#include "engine/core/Director.h"

namespace eng {
namespace {
// Only one finger is ever down, so every touch can carry the same id.
constexpr int kFingerId = 0;

void send(EventTouch::Phase phase, Touch* touch) {
    Director::getInstance()->getEventDispatcher().dispatchTouch(phase, touch);
}
}  // namespace

TouchInput::~TouchInput() {
    // A listener may still hold the touch as claimed; tell it the finger is gone.
    if (touch_ && Director::peekInstance()) cancel();
}

bool TouchInput::down(const Vec2& at) {
    if (touch_) return false;
    touch_ = new Touch(kFingerId, at);
    touch_->release();  // the RefPtr holds the only reference
    last_ = at;
    send(EventTouch::Phase::Began, touch_.get());
    return true;
}

bool TouchInput::move(const Vec2& at) {
    if (!touch_) return false;
    touch_->moveTo(at);
    last_ = at;
    // Hold a reference: a handler may end the gesture (cancel) while the dispatcher still uses it.
    RefPtr<Touch> touch = touch_;
    send(EventTouch::Phase::Moved, touch.get());
    return true;
}

bool TouchInput::up(const Vec2& at) {
    if (!touch_) return false;
    touch_->moveTo(at);
    last_ = at;
    return finish(EventTouch::Phase::Ended);
}

bool TouchInput::cancel() {
    if (!touch_) return false;
    return finish(EventTouch::Phase::Cancelled);
}

bool TouchInput::finish(EventTouch::Phase phase) {
    // Forget the finger before dispatching, so a handler that starts a new touch is not refused.
    RefPtr<Touch> touch = std::move(touch_);
    send(phase, touch.get());
    return true;
}

}  // namespace eng
