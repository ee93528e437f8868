#pragma once
#include <functional>

#include "engine/actions/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace eng {

// An action of no duration: it does its work once, in update(), on its first step (or when a
// composite reaches it) and is done.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;

  private:
    bool done_ = false;
};

// Calls a function. An empty function is refused.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);
    void update(float t) override;
    CallFunc* clone() const override;

  private:
    std::function<void()> function_;
};

// Takes the target out of its parent; with cleanup (the default) its actions, timers and
// listeners stop too, including the action this is part of.
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup) {
        cleanup_ = cleanup;
        return true;
    }
    void update(float t) override;
    RemoveSelf* clone() const override;

  private:
    bool cleanup_ = true;
};

enum class VisibilityChange { Show, Hide, Toggle };

// Show, Hide and ToggleVisibility.
template <VisibilityChange kChange>
class VisibilityAction : public ActionInstant {
  public:
    static VisibilityAction* create() { return createAutoreleased<VisibilityAction>(); }
    bool init() { return true; }
    void update(float t) override {
        if (!target_) return;
        if constexpr (kChange == VisibilityChange::Toggle)
            target_->setVisible(!target_->isVisible());
        else
            target_->setVisible(kChange == VisibilityChange::Show);
    }
    VisibilityAction* clone() const override { return create(); }
};

using Show = VisibilityAction<VisibilityChange::Show>;
using Hide = VisibilityAction<VisibilityChange::Hide>;
using ToggleVisibility = VisibilityAction<VisibilityChange::Toggle>;

// Puts the target at a position in its parent's space.
class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position) {
        position_ = position;
        return true;
    }
    void update(float t) override;
    Place* clone() const override;

  private:
    Vec2 position_;
};

}  // namespace eng
