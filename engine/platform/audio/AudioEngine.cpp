#include "engine/platform/audio/AudioEngine.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/Director.h"
#include "engine/platform/Background.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/audio/null/NullAudioBackend.h"

namespace eng {
namespace {

// One worker that decodes preloads and posts each result to the main thread, in request order.
class Loader {
public:
    struct Job {
        AudioBackend* backend;
        std::string path;  // "" for a file that was not found
        std::function<void(bool)> done;
        TaskQueue* queue;
    };

    ~Loader() { stop(); }

    void submit(Job job) {
        job.queue->beginWork();
        std::lock_guard<std::mutex> lock(mutex_);
        TaskQueue* queue = job.queue;
        jobs_.push_back(std::move(job));
        if (background::isInline()) {
            queue->post([this] {
                std::unique_lock<std::mutex> lock(mutex_);
                runFirstJob(lock);
            });
            return;
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_one();
    }

    // Finishes the job under way and drops the rest.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        for (Job& job : jobs_) job.queue->endWork();
        jobs_.clear();
        stopping_ = false;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            runFirstJob(lock);
        }
    }

    // `lock` holds mutex_. A job dropped by stop() meanwhile is not run.
    void runFirstJob(std::unique_lock<std::mutex>& lock) {
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        const bool ok = !job.path.empty() && job.backend->preload(job.path);
        job.queue->post([done = std::move(job.done), ok] { done(ok); });
        job.queue->endWork();  // after the post, so in-flight work is never invisible
        lock.lock();
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
};

struct AudioState {
    // The loader goes first at exit: it may be inside the backend.
    std::unique_ptr<AudioBackend> backend;
    Loader loader;
    std::set<std::string> missing;  // reported once each, not at every play

    ~AudioState() {
        loader.stop();
        backend.reset();
    }

    AudioBackend& current() {
        if (!backend) backend = std::make_unique<NullAudioBackend>();
        return *backend;
    }

    // Full path of `file`, or "" (logged once per name) when it is not there.
    std::string resolve(const std::string& file) {
        std::string path = FileUtils::getInstance().fullPathForFilename(file);
        if (path.empty() && missing.insert(file).second)
            LOG_WARN("audio: sound file not found: %s", file.c_str());
        return path;
    }
};

AudioState& state() {
    static AudioState s;
    return s;
}

}  // namespace

void AudioEngine::init(bool mute) {
    if (mute) {
        LOG_INFO("audio: muted, sound is off");
        setBackend(nullptr);
        return;
    }
    std::string why;
    std::unique_ptr<AudioBackend> device = openPlatformAudio(why);
    if (!device) LOG_WARN("audio: %s; sound is off", why.c_str());
    setBackend(std::move(device));
}

void AudioEngine::end() { setBackend(nullptr); }

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = state();
    s.loader.stop();
    if (s.backend) s.backend->stopAll();
    s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

AudioBackend& AudioEngine::backend() { return state().current(); }

int AudioEngine::playEffect(const std::string& file, float volume) {
    AudioState& s = state();
    const std::string path = s.resolve(file);
    return path.empty() ? kInvalidId : s.current().playEffect(file, path, volume);
}

int AudioEngine::playMusic(const std::string& file, bool loop, float volume) {
    AudioState& s = state();
    const std::string path = s.resolve(file);
    return path.empty() ? kInvalidId : s.current().playMusic(file, path, loop, volume);
}

void AudioEngine::stop(int id) { state().current().stop(id); }

void AudioEngine::stopAll() { state().current().stopAll(); }

void AudioEngine::preload(const std::string& file, std::function<void(bool ok)> done) {
    AudioState& s = state();
    TaskQueue& queue = Director::getInstance()->getTaskQueue();
    std::string path = s.resolve(file);
    s.loader.submit({&s.current(), std::move(path), std::move(done), &queue});
}

void AudioEngine::uncacheAll() { state().current().uncacheAll(); }

}  // namespace eng
