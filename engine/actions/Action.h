#pragma once
#include <cstddef>
#include <new>

#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"

namespace eng {

class Node;

// Memory for actions and what they hold (their lists of parts, the action manager's index): a
// move makes and drops dozens of them, so their blocks go back to free lists kept by size, on the
// thread that drops them, and come again from there; a game in its stride makes them without the
// heap. Larger blocks, and every block in a sanitizer's build (which must see each one), are the heap's.
struct ActionMemory {
    static void* take(size_t size);
    static void give(void* block, size_t size) noexcept;
};

// An allocator for the containers actions hold, drawing on ActionMemory.
template <class T>
struct ActionAllocator {
    using value_type = T;
    ActionAllocator() = default;
    template <class U>
    ActionAllocator(const ActionAllocator<U>&) {}  // NOLINT: converting, as allocators are
    T* allocate(size_t n) { return static_cast<T*>(ActionMemory::take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { ActionMemory::give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ActionAllocator<U>&) const {
        return true;
    }
};

// The one comparison of a running time against a mark (an end, a part's boundary), so every
// action and composite agrees on when a boundary is reached: within kTimeEpsilon counts.
inline bool timeReached(double time, double mark) {
    return time >= mark - kTimeEpsilon;
}

// Base of every action. The ActionManager calls startWithTarget once, then step(dt) every frame
// until isDone(). stop() is called once when the action ends, whether it finished or was removed
// from its target; afterwards getTarget() is null. Composites call stop() on their running parts,
// so a loop inside a composite checks getTarget() after each part it advances: a callback may have
// stopped everything. Finite actions are driven through update(t), t in [0, 1] (eased progress may
// overshoot), so composites can map their own progress onto their parts.
class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    static void* operator new(size_t size) { return ActionMemory::take(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, size_t size) noexcept { ActionMemory::give(block, size); }

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt) = 0;
    virtual void update(float t) {}
    virtual bool isDone() const = 0;
    // A fresh, unstarted copy. An action instance runs on one target at a time; a started action
    // may be started again (composites restart their parts that way).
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

    // Brings the action to `time` seconds after its start. Composites drive their parts with it so
    // that boundaries are judged on seconds rather than on rounded progress. The default maps the
    // time onto update() with the progress clamped to [0, 1] (exactly 1 once the end is reached).
    virtual void advanceTo(double time);

  protected:
    float duration_ = 0;
};

}  // namespace eng
