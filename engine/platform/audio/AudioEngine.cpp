#include "engine/platform/audio/AudioEngine.h"

#include <memory>
#include <set>

#include "engine/platform/BackgroundJobs.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/audio/null/NullAudioBackend.h"

namespace eng {
namespace {

struct AudioState {
    // The loader goes first at exit: it may be inside the backend. It decodes preloads and posts
    // each result to the main thread, in request order.
    std::unique_ptr<AudioBackend> backend;
    BackgroundJobs loader;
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

void AudioEngine::end() {
    setBackend(nullptr);
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = state();
    s.loader.stop();
    if (s.backend) s.backend->stopAll();
    s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

AudioBackend& AudioEngine::backend() {
    return state().current();
}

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

void AudioEngine::stop(int id) {
    state().current().stop(id);
}

void AudioEngine::stopAll() {
    state().current().stopAll();
}

void AudioEngine::preload(const std::string& file, std::function<void(bool ok)> done) {
    AudioState& s = state();
    AudioBackend* backend = &s.current();
    const std::string path = s.resolve(file);  // "" for a file that was not found
    auto ok = std::make_shared<bool>(false);
    s.loader.run([backend, path, ok] { *ok = !path.empty() && backend->preload(path); },
                 [done = std::move(done), ok] { done(*ok); });
}

void AudioEngine::uncacheAll() {
    state().current().uncacheAll();
}

}  // namespace eng
