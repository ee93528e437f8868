#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// Results of worker threads wait here until the main thread's next frame runs them.
class TaskQueue {
public:
    void post(std::function<void()> task);
    // Runs every task posted before the call; tasks they post wait for the next drain.
    size_t drain();
    size_t pending() const;
    // Work started on a worker and not yet posted back, so `wait` can tell when all is delivered.
    void beginWork() { ++inFlight_; }
    void endWork() { --inFlight_; }
    int inFlight() const { return inFlight_; }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<int> inFlight_{0};
};

}  // namespace eng
