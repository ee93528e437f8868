/*
 * Gathers callables under a mutex and runs them on whichever thread calls drain(), while a count
 * of work in flight lets waiters sleep until a deadline.
 */
#include "engine/platform/TaskQueue.h"

namespace eng {

void TaskQueue::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void TaskQueue::endWork() {
    {
        // Under the lock, so a waiter between its test and its sleep cannot miss the change.
        std::lock_guard<std::mutex> lock(mutex_);
        --inFlight_;
    }
    changed_.notify_all();
}

template <class Done>
bool TaskQueue::waitUntil(Deadline deadline, Done done) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_until(lock, deadline, done);
}

bool TaskQueue::waitForResults(Deadline deadline) const {
    // A zero count ends the wait even with nothing queued, so true does not promise drain() a
    // task.
    return waitUntil(deadline, [this] { return !tasks_.empty() || inFlight_ == 0; });
}

bool TaskQueue::waitUntilIdle(Deadline deadline) const {
    return waitUntil(deadline, [this] { return inFlight_ == 0; });
}

size_t TaskQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    // Run with the lock released, so a task may itself call post(); what it adds waits for the
    // next drain().
    for (auto& task : batch) task();
    return batch.size();
}

size_t TaskQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

}  // namespace eng
