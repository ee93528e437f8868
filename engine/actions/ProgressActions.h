#pragma once
#include "engine/actions/ActionInterval.h"

namespace eng {

// Moves a ProgressTimer's percentage from `from` to `to` over the duration; on any other target
// it does nothing.
class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool init(float duration, float fromPercentage, float toPercentage);
    void update(float t) override;
    ProgressFromTo* clone() const override;

  protected:
    float from_ = 0, to_ = 0;
};

// The same from the percentage the timer shows when the action starts.
class ProgressTo : public ProgressFromTo {
  public:
    static ProgressTo* create(float duration, float percentage);
    bool init(float duration, float percentage) { return ProgressFromTo::init(duration, 0, percentage); }
    void startWithTarget(Node* target) override;
    ProgressTo* clone() const override;
};

}  // namespace eng
