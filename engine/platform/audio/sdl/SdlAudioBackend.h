#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

// Sound through SDL2_mixer: effects are decoded whole into a cache (preloaded on the loader thread
// or on first play), the music track is streamed.
class SdlAudioBackend : public AudioBackend {
  public:
    // The opened device, or null with the reason in `why` (no audio subsystem, no device, no MP3
    // decoder: every sound of the game is an MP3, so a mixer without one is no better than silence).
    static std::unique_ptr<SdlAudioBackend> open(std::string& why);
    ~SdlAudioBackend() override;

    bool preload(const std::string& path) override;
    void uncacheAll() override;
    int playEffect(const std::string& name, const std::string& path, float volume) override;
    int playMusic(const std::string& name, const std::string& path, bool loop, float volume) override;
    void stop(int id) override;
    void stopAll() override;

  private:
    SdlAudioBackend();
    bool decodeIntoCache(const std::string& path);
    // The cached chunk of `path`, decoded now if it is not cached yet; null when it cannot be.
    Mix_Chunk* chunkFor(const std::string& path);
    void stopMusic();

    // The cache is shared with the loader thread.
    std::mutex cacheMutex_;
    std::unordered_map<std::string, Mix_Chunk*> cache_;
    unsigned generation_ = 0;  // bumped by uncacheAll, so a decode that started before it is dropped

    std::vector<int> channelIds_;  // id of the effect last started on each channel
    Mix_Music* music_ = nullptr;
    int musicId_ = -1;
    int nextId_ = 0;
};

}  // namespace eng
