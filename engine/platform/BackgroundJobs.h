#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

// Long file work that must not hold up a frame (unpacking an archive): each job runs on a thread of
// its own, one after the other, and its `done` runs afterwards on the main thread, from the
// Director's task queue. Where background work runs inline (Background.h), the job itself waits in
// the queue and runs there between frames. A job counts as work in flight until its `done` is
// posted. Jobs still waiting when the runner stops are dropped, their `done` not run.
class BackgroundJobs {
  public:
    static BackgroundJobs& getInstance();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    void run(std::function<void()> job, std::function<void()> done);
    // Waits for the job running, drops the others and stops the thread; a later run starts it again.
    void stop();

  private:
    BackgroundJobs() = default;
    ~BackgroundJobs();
    struct Job {
        std::function<void()> work, done;
    };
    void loop();
    // Runs one job and posts its end; called without the lock.
    static void runOne(Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace eng
