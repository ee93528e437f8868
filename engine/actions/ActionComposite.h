#pragma once
#include <span>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Node.h"

namespace eng {

// Parts one after another; the sequence lasts the sum of its parts. Each part starts when the one
// before it ends (so a "By" part starts from where the last one left the node), and every part whose
// moment has come runs in that frame: several instant parts can fire in one frame, in order.
// An empty list makes a sequence that ends at once; a null part is refused.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& parts) { return create(std::span(parts)); }
    static Sequence* create(std::span<FiniteTimeAction* const> parts);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest*... rest) {
        FiniteTimeAction* const parts[] = {first, rest...};
        return create(std::span(parts));
    }
    bool init(std::span<FiniteTimeAction* const> parts);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { advanceTo(t * double(duration_)); }
    void advanceTo(double time) override;
    Sequence* clone() const override;

  private:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        double end = 0;  // from the start of the sequence
    };
    std::vector<Part, ActionAllocator<Part>> parts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Parts together, all started with the spawn; it lasts as long as its longest part.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& parts) { return create(std::span(parts)); }
    static Spawn* create(std::span<FiniteTimeAction* const> parts);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        FiniteTimeAction* const parts[] = {first, rest...};
        return create(std::span(parts));
    }
    bool init(std::span<FiniteTimeAction* const> parts);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { advanceTo(t * double(duration_)); }
    void advanceTo(double time) override;
    Spawn* clone() const override;

  private:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        bool running = false;
    };
    std::vector<Part, ActionAllocator<Part>> parts_;
};

// Runs an action `times` times in a row. Time left over when a run ends goes to the next run, so
// runs stay on the exact multiples of the inner duration.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { advanceTo(t * double(duration_)); }
    void advanceTo(double time) override;
    Repeat* clone() const override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 0, runsDone_ = 0;
    bool innerRunning_ = false;
};

// Runs an action again and again, carrying leftover time from run to run. A run ends at most once a
// frame: an inner action shorter than a frame (or of no duration) runs once a frame.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    RefPtr<FiniteTimeAction> inner_;
    double time_ = 0;  // into the current run
};

// Runs an action on another node (kept alive while this action exists), as a part of this one.
class TargetedAction : public ActionInterval {
  public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool init(Node* target, FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { advanceTo(t * double(duration_)); }
    void advanceTo(double time) override;
    TargetedAction* clone() const override;
    Node* getForcedTarget() const { return forced_.get(); }

  private:
    RefPtr<Node> forced_;
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace eng
