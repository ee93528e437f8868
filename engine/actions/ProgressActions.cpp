/*
 * Animates a ProgressTimer's percentage by interpolating linearly between two stored ends.
 * ProgressTo reuses the base's update and differs only in where its start comes from: init stores
 * 0, and starting the action overwrites that.
 */
#include "engine/actions/ProgressActions.h"

#include "engine/nodes/ProgressTimer.h"

namespace eng {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return createAutoreleased<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage) {
    from_ = fromPercentage;
    to_ = toPercentage;
    return initWithDuration(duration);
}

void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(lerp(from_, to_, t));
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return createAutoreleased<ProgressTo>(duration, percentage);
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // Read when the action starts, not when it is created, so changes to the timer in between
    // count.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->getPercentage();
}

ProgressTo* ProgressTo::clone() const {
    return create(duration_, to_);
}

}  // namespace eng
