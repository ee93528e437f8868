#pragma once
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

// Two times closer than this are equal: 12 frames of 1/60 s end a 0.2 s timer exactly.
inline constexpr double kTimeEpsilon = 1e-6;

// Timers keyed by (target, key) and per-frame update callbacks. Targets are opaque pointers
// (nodes in practice); a paused target's timers and updates do not advance. Order is deterministic:
// targets in order of their first timer, timers in order of scheduling.
class Scheduler {
  public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;

    // Fires after `delay` (or after `interval` when delay is 0), then every `interval`;
    // `repeat` more times after the first (kRepeatForever: never stops). Scheduling an existing
    // key on the same target replaces that timer.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(Callback callback, void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Called every frame with the frame's dt; lower priority first, ties in order of arrival.
    void scheduleUpdate(void* target, int priority, Callback callback);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target) { setPaused(target, true); }
    void resumeTarget(void* target) { setPaused(target, false); }
    bool isTargetPaused(const void* target) const { return paused_.count(const_cast<void*>(target)) > 0; }
    // Forget everything about a target (it is being destroyed).
    void forgetTarget(void* target);

    void update(float dt);

  private:
    struct Timer {
        std::string key;
        Callback callback;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0, timesExecuted = 0;
        bool useDelay = false;
        bool alive = true;
        void advance(double dt);
    };
    // Each entry carries its target's pause, so a frame asks no set about it.
    struct TargetTimers {
        void* target = nullptr;
        bool paused = false;
        std::vector<std::unique_ptr<Timer>> timers;
    };
    struct UpdateEntry {
        void* target;
        int priority;
        Callback callback;
        bool alive;
        bool paused;
    };

    Timer* findTimer(const std::string& key, const void* target) const;
    void setPaused(void* target, bool paused);
    // Drops dead timers and updates; a no-op unless something died since the last compaction.
    void compact();

    std::vector<std::unique_ptr<TargetTimers>> targets_;
    std::unordered_map<const void*, TargetTimers*> index_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::unordered_map<const void*, UpdateEntry*> updateOf_;  // each target's live update
    std::unordered_set<void*> paused_;
    int updating_ = 0;
    bool hasDead_ = false;
    // The frame's snapshots, kept between frames so a frame allocates nothing.
    std::vector<UpdateEntry*> updateWork_;
    std::vector<std::pair<TargetTimers*, size_t>> timerWork_;
};

}  // namespace eng
