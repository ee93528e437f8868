#include "engine/actions/ActionInstant.h"

#include "engine/core/Node.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    done_ = true;
    update(1);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    function_ = std::move(function);
    return static_cast<bool>(function_);
}

void CallFunc::update(float t) {
    // The function may stop this action; the manager keeps stopped actions alive until the end
    // of the frame, so this object outlives the call.
    function_();
}

CallFunc* CallFunc::clone() const {
    return create(function_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createAutoreleased<RemoveSelf>(cleanup);
}

void RemoveSelf::update(float t) {
    if (target_) target_->removeFromParent(cleanup_);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}

Place* Place::create(const Vec2& position) {
    return createAutoreleased<Place>(position);
}

void Place::update(float t) {
    if (target_) target_->setPosition(position_);
}

Place* Place::clone() const {
    return create(position_);
}

}  // namespace eng
