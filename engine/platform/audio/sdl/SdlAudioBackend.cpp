#include "engine/platform/audio/sdl/SdlAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/platform/Log.h"

namespace eng {
namespace {
constexpr int kFrequency = 44100;
constexpr int kStereo = 2;
constexpr int kBufferFrames = 1024;
// Merges, coins and item stages overlap; the mixer's default of 8 channels cuts sounds short.
constexpr int kChannels = 32;

// alsa-lib reports what it cannot find (a dozen lines on a machine without a sound card) straight
// to stderr while SDL probes it. Its reports go to the debug log instead; whether sound came up is
// said once, by the audio engine.
void alsaReport(const char* /*file*/, int /*line*/, const char* function, int /*error*/, const char* format,
                ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LOG_DEBUG("audio: alsa %s: %s", function ? function : "", text);
}

void quietAlsa() {
    using Report = void (*)(const char*, int, const char*, int, const char*, ...);
    // Kept loaded for the run: SDL opens the same library, which keeps the report set.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Report)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&alsaReport);
}

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& why) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio subsystem: ") + SDL_GetError();
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        why = std::string("no MP3 decoder: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kStereo, kBufferFrames) != 0) {
        why = std::string("no sound device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    LOG_INFO("audio: %s driver, %d Hz stereo", SDL_GetCurrentAudioDriver(), kFrequency);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::SdlAudioBackend() : channelIds_(kChannels, -1) {}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    stopMusic();
    uncacheAll();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::preload(const std::string& path) {
    const bool ok = decodeIntoCache(path);
    // The loader is not an SDL thread, so SDL would never free what it keeps per thread (its
    // error text) when the thread ends.
    SDL_TLSCleanup();
    return ok;
}

bool SdlAudioBackend::decodeIntoCache(const std::string& path) {
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (cache_.count(path)) return true;
        generation = generation_;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());  // decoded outside the lock: plays go on meanwhile
    if (!chunk) {
        LOG_WARN("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
        return false;
    }
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (generation != generation_ || !cache_.emplace(path, chunk).second) Mix_FreeChunk(chunk);
    return true;
}

void SdlAudioBackend::uncacheAll() {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    ++generation_;
    for (auto& [path, chunk] : cache_) Mix_FreeChunk(chunk);  // halts the channels playing it
    cache_.clear();
}

Mix_Chunk* SdlAudioBackend::chunkFor(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = cache_.find(path);
        if (it != cache_.end()) return it->second;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return nullptr;
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto [it, added] = cache_.emplace(path, chunk);
    if (!added) Mix_FreeChunk(chunk);  // the loader thread got there first
    return it->second;
}

int SdlAudioBackend::playEffect(const std::string& name, const std::string& path, float volume) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) {
        LOG_WARN("audio: cannot decode %s: %s", name.c_str(), Mix_GetError());
        return -1;
    }
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        LOG_WARN("audio: cannot play %s: %s", name.c_str(), Mix_GetError());
        return -1;
    }
    Mix_Volume(channel, mixVolume(volume));
    channelIds_[channel] = nextId_++;
    return channelIds_[channel];
}

int SdlAudioBackend::playMusic(const std::string& name, const std::string& path, bool loop, float volume) {
    stopMusic();
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        LOG_WARN("audio: cannot decode %s: %s", name.c_str(), Mix_GetError());
        return -1;
    }
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        LOG_WARN("audio: cannot play %s: %s", name.c_str(), Mix_GetError());
        stopMusic();
        return -1;
    }
    musicId_ = nextId_++;
    return musicId_;
}

void SdlAudioBackend::stop(int id) {
    if (id < 0) return;
    if (id == musicId_) {
        stopMusic();
        return;
    }
    auto it = std::find(channelIds_.begin(), channelIds_.end(), id);
    if (it == channelIds_.end()) return;
    // A finished channel may not be picked again yet; halting it is harmless either way.
    Mix_HaltChannel(static_cast<int>(it - channelIds_.begin()));
    *it = -1;
}

void SdlAudioBackend::stopAll() {
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), -1);
    stopMusic();
}

void SdlAudioBackend::stopMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    musicId_ = -1;
}

std::unique_ptr<AudioBackend> openPlatformAudio(std::string& why) {
    return SdlAudioBackend::open(why);
}

}  // namespace eng
