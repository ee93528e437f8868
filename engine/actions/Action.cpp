/*
 * Records an action's target and maps elapsed seconds onto update() progress; a zero duration is
 * never divided by.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace eng {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

void FiniteTimeAction::advanceTo(double time) {
    if (timeReached(time, duration_)) {
        update(1);
        return;
    }
    update(duration_ > 0 ? static_cast<float>(std::clamp(time / duration_, 0.0, 1.0)) : 0.0f);
}

}  // namespace eng
