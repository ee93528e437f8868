/*
 * Runs queued jobs one at a time, on a thread started by the first run or, when inline, from tasks
 * in the Director's queue. Both ways go through runFirst, which takes a job off the shared Line,
 * does its work and posts its done. The beginWork in run is matched by one endWork, in runFirst
 * or, for dropped jobs, in stop.
 */
#include "engine/platform/BackgroundJobs.h"

#include "engine/core/Director.h"
#include "engine/platform/Background.h"
#include "engine/platform/TaskQueue.h"

namespace eng {

BackgroundJobs& BackgroundJobs::getInstance() {
    static BackgroundJobs jobs;
    return jobs;
}

BackgroundJobs::BackgroundJobs() : line_(std::make_shared<Line>()) {}

BackgroundJobs::~BackgroundJobs() {
    stop();
}

void BackgroundJobs::run(std::function<void()> work, std::function<void()> done) {
    TaskQueue& queue = Director::getInstance()->getTaskQueue();
    queue.beginWork();
    std::lock_guard<std::mutex> lock(line_->mutex);
    line_->jobs.push_back({std::move(work), std::move(done)});
    if (background::isInline()) {
        // One task is posted per job and takes at most one from the line. The weak pointer keeps a
        // waiting task from holding the line alive after its runner is gone.
        queue.post([weak = std::weak_ptr<Line>(line_)] {
            if (std::shared_ptr<Line> line = weak.lock()) {
                std::unique_lock<std::mutex> held(line->mutex);
                runFirst(*line, held);
            }
        });
        return;
    }
    if (!thread_.joinable()) thread_ = std::thread([line = line_.get()] { loop(*line); });
    line_->wake.notify_one();
}

void BackgroundJobs::runFirst(Line& line, std::unique_lock<std::mutex>& lock) {
    if (line.jobs.empty()) return;
    Job job = std::move(line.jobs.front());
    line.jobs.pop_front();
    // The mutex is released while the job works, so run can add more jobs meanwhile.
    lock.unlock();
    job.work();
    TaskQueue& queue = Director::getInstance()->getTaskQueue();
    queue.post(std::move(job.done));
    queue.endWork();  // after the post, so work in flight is never invisible
    lock.lock();
}

void BackgroundJobs::loop(Line& line) {
    std::unique_lock<std::mutex> lock(line.mutex);
    for (;;) {
        line.wake.wait(lock, [&line] { return line.stopping || !line.jobs.empty(); });
        if (line.stopping) return;
        runFirst(line, lock);
    }
}

void BackgroundJobs::stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(line_->mutex);
        line_->stopping = true;
        thread = std::move(thread_);
    }
    line_->wake.notify_one();
    if (thread.joinable()) thread.join();
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(line_->mutex);
        dropped.swap(line_->jobs);
        // Cleared after the join, so the old thread has seen it and one started by a later run
        // does not quit at once.
        line_->stopping = false;
    }
    if (Director* director = Director::peekInstance())
        for (size_t i = 0; i < dropped.size(); ++i) director->getTaskQueue().endWork();
}

}  // namespace eng
