/*
 * Combines actions into larger ones by passing each inner action its own share of the elapsed
 * seconds. The interval composites receive a time through advanceTo(), while RepeatForever adds up
 * frame times in step(). An inner action that reaches its end is given exactly its own duration
 * and then stopped. Stopping a composite clears its own target before it stops what runs inside,
 * so a loop interrupted by a callback finds target_ null and returns.
 */
#include "engine/actions/ActionComposite.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// Parts retained in order; false when one is missing.
template <class Parts>
bool takeParts(std::span<FiniteTimeAction* const> parts, Parts& out) {
    // Checked before anything is added, so a refused list leaves the composite without parts.
    if (std::find(parts.begin(), parts.end(), nullptr) != parts.end()) return false;
    out.reserve(parts.size());
    for (FiniteTimeAction* part : parts) out.push_back({part});
    return true;
}

template <class Parts>
std::vector<FiniteTimeAction*> cloneParts(const Parts& parts) {
    std::vector<FiniteTimeAction*> copies;
    // Every part is cloned because an instance runs on one target at a time; sharing parts would
    // tie the copy to the original's progress.
    for (const auto& part : parts) copies.push_back(part.action->clone());
    return copies;
}
}  // namespace

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(std::span<FiniteTimeAction* const> parts) {
    return createAutoreleased<Sequence>(parts);
}

bool Sequence::init(std::span<FiniteTimeAction* const> parts) {
    if (!takeParts(parts, parts_)) return false;
    double end = 0;
    // The ends are running totals kept in double: parts of 0.5, 1 and 0.25 seconds end at 0.5, 1.5
    // and 1.75.
    for (Part& part : parts_) part.end = end += part.action->getDuration();
    return initWithDuration(static_cast<float>(end));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No part is started here. The first advanceTo() does that, and each later part waits until
    // its turn so it sees the node as the previous one left it.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Picked out before the flag is cleared, since only a part that has started and not yet ended
    // may be stopped.
    FiniteTimeAction* running = currentStarted_ ? parts_[current_].action.get() : nullptr;
    currentStarted_ = false;
    ActionInterval::stop();
    if (running) running->stop();
}

void Sequence::advanceTo(double time) {
    // The stored duration is rounded to float: at the end every remaining part completes.
    bool finishing = timeReached(time, duration_);
    // current_ only grows between starts, so a time that moves backwards never reruns a part that
    // has ended.
    while (current_ < parts_.size()) {
        FiniteTimeAction* part = parts_[current_].action.get();
        if (!currentStarted_) {
            part->startWithTarget(target_);
            currentStarted_ = true;
        }
        double start = current_ ? parts_[current_ - 1].end : 0;
        bool ends = finishing || timeReached(time, parts_[current_].end);
        // With ends at 0.5 and 1.5, a time of 0.6 gives the first part its full 0.5, then starts
        // the second and gives it 0.1.
        part->advanceTo(ends ? double(part->getDuration()) : time - start);
        if (!target_) return;  // the part stopped this sequence
        if (!ends) return;
        currentStarted_ = false;
        part->stop();
        ++current_;
    }
}

Sequence* Sequence::clone() const {
    return create(cloneParts(parts_));
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(std::span<FiniteTimeAction* const> parts) {
    return createAutoreleased<Spawn>(parts);
}

bool Spawn::init(std::span<FiniteTimeAction* const> parts) {
    if (!takeParts(parts, parts_)) return false;
    float longest = 0;
    // Starting from 0 gives an empty spawn no duration.
    for (const Part& part : parts_) longest = std::max(longest, part.action->getDuration());
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part& part : parts_) {
        part.action->startWithTarget(target);
        part.running = true;
    }
}

void Spawn::stop() {
    ActionInterval::stop();
    for (Part& part : parts_)
        if (part.running) {
            // Lowered before the call, so a nested stop() passes over this part.
            part.running = false;
            part.action->stop();
        }
}

void Spawn::advanceTo(double time) {
    bool finishing = timeReached(time, duration_);
    for (Part& part : parts_) {
        // Parts shorter than the spawn have already been completed and stopped; they must not be
        // advanced again.
        if (!part.running) continue;
        FiniteTimeAction* action = part.action.get();
        bool ends = finishing || timeReached(time, action->getDuration());
        // With parts of 1 and 3 seconds, a time of 1.2 gives the first exactly 1 and ends it,
        // while the second gets 1.2.
        action->advanceTo(ends ? double(action->getDuration()) : time);
        if (!target_) return;  // the part stopped this spawn
        if (ends) {
            part.running = false;
            action->stop();
        }
    }
}

Spawn* Spawn::clone() const {
    return create(cloneParts(parts_));
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_ = action;
    times_ = times;
    return initWithDuration(static_cast<float>(double(action->getDuration()) * times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    runsDone_ = 0;
    // With zero times the inner action is never started, so neither advanceTo() nor stop() touches
    // it.
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    bool wasRunning = innerRunning_;
    innerRunning_ = false;
    ActionInterval::stop();
    if (wasRunning) inner_->stop();
}

void Repeat::advanceTo(double time) {
    double length = inner_->getDuration();
    bool finishing = timeReached(time, duration_);
    while (innerRunning_) {
        // Multiplied out rather than summed, so rounding does not build up over many runs. For a
        // length of 0.5 and three runs, a first call at 1.2 completes two runs and gives the third
        // 0.2.
        double start = runsDone_ * length;
        bool ends = finishing || timeReached(time, start + length);
        inner_->advanceTo(ends ? length : time - start);
        if (!target_ || !ends) return;  // stopped from inside, or the run goes on
        inner_->stop();
        innerRunning_ = ++runsDone_ < times_;
        // Started again right away, so the next pass of the loop can hand it the time left over.
        if (innerRunning_) inner_->startWithTarget(target_);
    }
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(FiniteTimeAction* action) {
    inner_ = action;
    return action != nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    time_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // target_ doubles as the running flag, so it has to be read before Action::stop() clears it.
    bool wasRunning = target_ != nullptr;
    Action::stop();
    if (wasRunning) inner_->stop();
}

void RepeatForever::step(float dt) {
    double length = inner_->getDuration();
    // A pass ends at most once a frame: a loop shorter than a frame (or of no length) runs once a
    // frame rather than piling up passes inside one, and what is left of a pass is carried on.
    bool empty = length <= kTimeEpsilon;
    time_ += dt;
    if (empty || timeReached(time_, length)) {
        inner_->advanceTo(length);
        if (!target_) return;  // stopped from inside
        inner_->stop();
        // With a length of 0.5 and 1.7 seconds gathered, one pass ends here, the two whole passes
        // in the remaining 1.2 are dropped and 0.2 is kept. A pass accepted just short of its end
        // carries over a tiny negative time.
        time_ = empty ? 0 : std::fmod(time_ - length, length);
        inner_->startWithTarget(target_);
        // Going on would advance the fresh pass to 0, which already counts as its end, and run it
        // twice in one frame.
        if (empty) return;
    }
    inner_->advanceTo(time_);
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

// ---------------------------------------------------------------- TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return createAutoreleased<TargetedAction>(target, action);
}

bool TargetedAction::init(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return false;
    forced_ = target;
    inner_ = action;
    return initWithDuration(action->getDuration());
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action works on the forced node; the node passed in only becomes this action's own
    // target, which stop() uses to tell whether it is running.
    inner_->startWithTarget(forced_.get());
}

void TargetedAction::stop() {
    bool wasRunning = target_ != nullptr;
    ActionInterval::stop();
    if (wasRunning) inner_->stop();
}

void TargetedAction::advanceTo(double time) {
    // Both durations are equal, so seconds pass through unscaled.
    inner_->advanceTo(time);
}

TargetedAction* TargetedAction::clone() const {
    // The copy acts on the same forced node, with its own clone of the inner action.
    return create(forced_.get(), inner_->clone());
}

}  // namespace eng
