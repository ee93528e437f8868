#pragma once
#include <memory>
#include <string>

namespace eng {

// One way of making sound. The AudioEngine resolves file names and runs preloads on its loader
// thread; a backend only sees paths of files that exist. Ids are the backend's own, -1 for none.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // Called on the loader thread: decodes `path` into the cache, false when it cannot be decoded.
    virtual bool preload(const std::string& path) = 0;
    // Drops every cached sound.
    virtual void uncacheAll() = 0;

    // `name` is the file as asked for, `path` where it was found. Volume 0..1.
    virtual int playEffect(const std::string& name, const std::string& path, float volume) = 0;
    // Replaces the music track; a looping track plays until stopped.
    virtual int playMusic(const std::string& name, const std::string& path, bool loop, float volume) = 0;
    // Stops one effect or the music track; an id that has finished or never was is ignored.
    virtual void stop(int id) = 0;
    // Stops every effect and the music track.
    virtual void stopAll() = 0;
};

// The platform's sound: SDL2_mixer on the desktop (sdl/), Web Audio in the browser (web/). Null
// with the reason in `why` when there is no usable device.
std::unique_ptr<AudioBackend> openPlatformAudio(std::string& why);

}  // namespace eng
