#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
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
    void endWork();
    int inFlight() const { return inFlight_; }

    using Deadline = std::chrono::steady_clock::time_point;
    // Blocks until a task waits to be drained or no work is in flight (true), or until the
    // deadline (false). A post or the end of the last work wakes it at once.
    bool waitForResults(Deadline deadline) const;
    // Blocks until no work is in flight (true), or until the deadline (false).
    bool waitUntilIdle(Deadline deadline) const;

  private:
    template <class Done>
    bool waitUntil(Deadline deadline, Done done) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<int> inFlight_{0};
};

}  // namespace eng
