/*
 * Runs the per-frame update callbacks and then the timers, walking snapshots so that a callback
 * may schedule, unschedule or pause while a frame is in progress. Entries are not freed during a
 * frame: removal clears alive and sets hasDead_, and compact() erases the dead ones once updating_
 * is back to 0. index_ and updateOf_ point to entries owned by targets_ and updates_, so they must
 * change together with those lists.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {

// Catches up after a long frame by firing several times: with interval 0.2 and dt 0.5 it fires
// twice and keeps 0.1 in elapsed. The callback gets the time waited for, 0.2 here, not dt.
void Scheduler::Timer::advance(double dt) {
    elapsed += dt;
    while (alive) {
        double threshold = useDelay ? delay : interval;
        if (threshold <= 0) {
            // An interval of 0 fires once per frame.
            double passed = elapsed;
            elapsed = 0;
            useDelay = false;
            ++timesExecuted;
            if (repeat != kRepeatForever && timesExecuted > repeat) alive = false;
            callback(static_cast<float>(passed));
            return;
        }
        if (elapsed < threshold - kTimeEpsilon) return;
        // A firing up to kTimeEpsilon early would leave elapsed slightly negative, hence the
        // clamp.
        elapsed = std::max(0.0, elapsed - threshold);
        useDelay = false;
        ++timesExecuted;
        // repeat counts firings after the first, so repeat 2 ends at the third. alive is cleared
        // before the callback, which can then schedule the same key again without findTimer()
        // returning this timer.
        if (repeat != kRepeatForever && timesExecuted > repeat) alive = false;
        callback(static_cast<float>(threshold));
    }
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                         const std::string& key) {
    if (Timer* old = findTimer(key, target)) {
        // The old timer may be the one now running its callback, so it is marked dead rather than
        // erased here.
        old->alive = false;
        hasDead_ = true;
    }
    TargetTimers*& slot = index_[target];
    if (!slot) {
        targets_.push_back(std::make_unique<TargetTimers>());
        slot = targets_.back().get();
        slot->target = target;
        slot->paused = isTargetPaused(target);
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0;
    timer->repeat = repeat;
    slot->timers.push_back(std::move(timer));
    // Compacting has to follow the push: had the old timer been this target's last, an earlier
    // call would have freed the entry that slot points to.
    if (!updating_) compact();
}

void Scheduler::scheduleOnce(Callback callback, void* target, float delay, const std::string& key) {
    // A one-shot is a timer whose only firing comes after `delay`.
    schedule(std::move(callback), target, delay, 0, 0, key);
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
    auto it = index_.find(target);
    if (it == index_.end()) return nullptr;
    for (auto& timer : it->second->timers)
        if (timer->alive && timer->key == key) return timer.get();
    return nullptr;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(key, target)) {
        timer->alive = false;
        hasDead_ = true;
    }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = index_.find(target);
    if (it != index_.end()) {
        for (auto& timer : it->second->timers) timer->alive = false;
        hasDead_ = true;
    }
    unscheduleUpdate(target);
    if (!updating_) compact();
}

void Scheduler::forgetTarget(void* target) {
    unscheduleAllForTarget(target);
    // Also clears the flags of its dead entries, which a new node at the same address may inherit.
    setPaused(target, false);
}

void Scheduler::setPaused(void* target, bool paused) {
    if (paused)
        paused_.insert(target);
    else
        paused_.erase(target);
    // paused_ remembers the pause for entries made later; existing entries hold their own copy,
    // which has to follow.
    if (auto it = index_.find(target); it != index_.end()) it->second->paused = paused;
    if (auto it = updateOf_.find(target); it != updateOf_.end()) it->second->paused = paused;
}

void Scheduler::scheduleUpdate(void* target, int priority, Callback callback) {
    unscheduleUpdate(target);
    // Stops at the first higher priority, so with 0, 0, 5 in the list a new 0 lands third, after
    // its equals.
    auto pos = std::find_if(updates_.begin(), updates_.end(),
                            [priority](const auto& e) { return e->priority > priority; });
    auto entry = std::make_unique<UpdateEntry>(
        UpdateEntry{target, priority, std::move(callback), true, isTargetPaused(target)});
    updateOf_[target] = entry.get();
    updates_.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    if (auto it = updateOf_.find(target); it != updateOf_.end()) {
        it->second->alive = false;
        hasDead_ = true;
        updateOf_.erase(it);
    }
    if (!updating_) compact();
}

void Scheduler::update(float dt) {
    ++updating_;
    // Entries added during this frame start advancing next frame. The snapshots borrow the kept
    // buffers; a nested update (a callback ticking the scheduler) makes its own.
    std::vector<UpdateEntry*> updates = std::move(updateWork_);
    updates.clear();
    for (auto& entry : updates_) updates.push_back(entry.get());
    for (UpdateEntry* entry : updates)
        if (entry->alive && !entry->paused) entry->callback(dt);

    std::vector<std::pair<TargetTimers*, size_t>> work = std::move(timerWork_);
    work.clear();
    for (auto& target : targets_) work.emplace_back(target.get(), target->timers.size());
    for (auto [target, count] : work) {
        // A callback may add timers to this target, and count keeps those out of the current pass.
        // The pause is read again at each step because a callback may pause its own target.
        for (size_t i = 0; i < count && i < target->timers.size(); ++i) {
            if (target->paused) break;
            Timer* timer = target->timers[i].get();
            if (!timer->alive) continue;
            timer->advance(dt);
            if (!timer->alive) hasDead_ = true;  // its last firing
        }
    }
    updateWork_ = std::move(updates);
    timerWork_ = std::move(work);
    --updating_;
    // A nested update() leaves the dead entries alone, as the outer one still holds raw pointers
    // to them.
    if (!updating_) compact();
}

namespace {
// Moves the dead entries of `list` into `dead`, keeping the order of the live ones.
template <class Entry>
void takeDead(std::vector<std::unique_ptr<Entry>>& list, std::vector<std::unique_ptr<Entry>>& dead) {
    // Live entries slide down over the gaps. Until the first dead entry, keep and entry are the
    // same element, and moving a unique_ptr onto itself keeps its object.
    auto keep = list.begin();
    for (auto& entry : list) {
        if (entry->alive)
            *keep++ = std::move(entry);
        else
            dead.push_back(std::move(entry));
    }
    list.erase(keep, list.end());
}
}  // namespace

void Scheduler::compact() {
    if (!hasDead_) return;
    hasDead_ = false;
    // Dead entries are destroyed only once the lists are whole again: a callback may hold the last
    // reference to a node, whose destructor unschedules (and so compacts) in turn.
    std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::unique_ptr<Timer>> deadTimers;
    takeDead(updates_, deadUpdates);
    for (auto& target : targets_) takeDead(target->timers, deadTimers);
    auto dead = std::remove_if(targets_.begin(), targets_.end(), [this](const auto& t) {
        if (!t->timers.empty()) return false;
        index_.erase(t->target);
        return true;
    });
    targets_.erase(dead, targets_.end());
}

}  // namespace eng
