#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace eng {

// Work that must not hold up a frame: the jobs of one runner run on a thread of its own, one after
// the other, and each job's `done` runs afterwards on the main thread, from the Director's task
// queue. Where background work runs inline (Background.h), the jobs wait in the runner and run one
// at a time from the task queue, between frames. A job counts as work in flight until its `done` is
// posted. Jobs still waiting when the runner stops are dropped, their `done` not run.
//
// getInstance() is the runner for long file work (unpacking an archive); a service whose results
// keep their own order (decoding pictures, preloading sounds) owns a runner of its own, so that it
// never waits behind an archive.
class BackgroundJobs {
  public:
    static BackgroundJobs& getInstance();
    BackgroundJobs();
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    void run(std::function<void()> job, std::function<void()> done);
    // Waits for the job running, drops the others and stops the thread; a later run starts it again.
    void stop();

  private:
    struct Job {
        std::function<void()> work, done;
    };
    // What the thread and the inline runs share: an inline run still queued when its runner is gone
    // finds nothing to do.
    struct Line {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Job> jobs;
        bool stopping = false;
    };
    static void loop(Line& line);
    // Runs the first waiting job (none when stop dropped it meanwhile) and posts its end; `lock`
    // holds the line's mutex and is let go while the job runs.
    static void runFirst(Line& line, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<Line> line_;
    std::thread thread_;
};

}  // namespace eng
