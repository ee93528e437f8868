#pragma once
#include "engine/core/Ref.h"

namespace eng {

class Node;

// Base of every action. The ActionManager calls startWithTarget once, then step(dt) every frame
// until isDone(), then stop(). Finite actions are driven through update(t), t in [0, 1], so that
// composites (sequence, spawn, repeat, easing) can map their own progress onto their parts.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt) = 0;
    virtual void update(float t) {}
    virtual bool isDone() const = 0;
    // A fresh, unstarted copy (actions are single-use once started).
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

}  // namespace eng
