#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/audio/AudioBackend.h"

namespace eng {

// The game's sound: effects and one music track by file name, looked up through FileUtils' search
// paths. Call from the main thread only. Until init() (or setBackend) it is silent.
class AudioEngine {
  public:
    static constexpr int kInvalidId = -1;

    // Opens the sound device through SDL2_mixer, or stays silent when muted or when no device can be
    // opened (one log line says which).
    static void init(bool mute);
    // Stops every sound, waits for the loader thread and closes the device; silent afterwards.
    static void end();
    // Uses `backend` from now on (null: silence). Preloads not yet started are dropped without
    // their callbacks.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();

    // Plays `file` once; its id, or kInvalidId when it is missing or cannot be played (logged).
    static int playEffect(const std::string& file, float volume = 1.0f);
    // Starts `file` as the music track in place of the current one.
    static int playMusic(const std::string& file, bool loop, float volume = 1.0f);
    static void stop(int id);
    // Every effect and the music track.
    static void stopAll();

    // Decodes `file` on the loader thread; `done(ok)` runs later on the main thread from the
    // Director's task queue, in request order (ok is false for a missing or undecodable file). The
    // callback may arrive after its requester has gone: capture what it touches accordingly.
    static void preload(const std::string& file, std::function<void(bool ok)> done);
    // Drops every preloaded sound.
    static void uncacheAll();
};

}  // namespace eng
