#include "engine/platform/BackgroundJobs.h"

#include "engine/core/Director.h"
#include "engine/platform/Background.h"
#include "engine/platform/TaskQueue.h"

namespace eng {

BackgroundJobs& BackgroundJobs::getInstance() {
    static BackgroundJobs jobs;
    return jobs;
}

BackgroundJobs::~BackgroundJobs() {
    stop();
}

void BackgroundJobs::run(std::function<void()> work, std::function<void()> done) {
    TaskQueue& queue = Director::getInstance()->getTaskQueue();
    queue.beginWork();
    if (background::isInline()) {
        queue.post([job = Job{std::move(work), std::move(done)}]() mutable { runOne(job); });
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({std::move(work), std::move(done)});
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    wake_.notify_one();
}

void BackgroundJobs::runOne(Job& job) {
    job.work();
    TaskQueue& queue = Director::getInstance()->getTaskQueue();
    queue.post(std::move(job.done));
    queue.endWork();
}

void BackgroundJobs::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        runOne(job);
        lock.lock();
    }
}

void BackgroundJobs::stop() {
    std::thread thread;
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        thread = std::move(thread_);
    }
    wake_.notify_one();
    if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(jobs_);
    stopping_ = false;
    if (Director* director = Director::peekInstance())
        for (size_t i = 0; i < dropped.size(); ++i) director->getTaskQueue().endWork();
}

}  // namespace eng
