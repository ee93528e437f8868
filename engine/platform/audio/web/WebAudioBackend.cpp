#include <emscripten.h>

#include <memory>

#include "engine/platform/audio/AudioBackend.h"

// Sound through the page's Web Audio context. The browser decodes the MP3 files (read from the
// packed resources) into buffers kept by path; a sound asked for before its buffer is ready plays
// when it is. Browsers start a page's sound only after the player's first touch, click or key, so
// the context is resumed then.
namespace eng {
namespace {

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(int, webAudioOpen, (), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    const audio = {context: new Context(), buffers: new Map(), pending: new Map(), playing: new Map(), nextId: 1, music: 0};
    const resume = function() { if (audio.context.state !== "running") audio.context.resume(); };
    for (const name of ["pointerdown", "touchend", "keydown"]) addEventListener(name, resume, {capture: true});
    // The buffer of `path`, decoded once; null (and one console line) when it cannot be.
    audio.load = function(path) {
        if (audio.buffers.has(path)) return Promise.resolve(audio.buffers.get(path));
        if (!audio.pending.has(path)) {
            let bytes;
            try { bytes = FS.readFile(path); } catch (e) { return Promise.resolve(null); }
            const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            audio.pending.set(path, audio.context.decodeAudioData(copy).then(function(buffer) {
                audio.buffers.set(path, buffer);
                return buffer;
            }, function() {
                console.warn("audio: cannot decode " + path);
                audio.buffers.set(path, null);
                return null;
            }));
        }
        return audio.pending.get(path);
    };
    Module.dicejarAudio = audio;
    return 1;
});
// clang-format on

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(void, webAudioPreload, (const char* path), { Module.dicejarAudio.load(UTF8ToString(path)); });
// clang-format on

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(int, webAudioPlay, (const char* path, int loop, float volume), {
    const audio = Module.dicejarAudio;
    const id = audio.nextId++;
    audio.playing.set(id, null);
    audio.load(UTF8ToString(path)).then(function(buffer) {
        if (!buffer || !audio.playing.has(id)) return;  // undecodable, or stopped meanwhile
        const source = audio.context.createBufferSource();
        const gain = audio.context.createGain();
        gain.gain.value = volume;
        source.buffer = buffer;
        source.loop = !!loop;
        source.connect(gain).connect(audio.context.destination);
        source.onended = function() { if (audio.playing.get(id) === source) audio.playing.delete(id); };
        audio.playing.set(id, source);
        source.start();
    });
    return id;
});
// clang-format on

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(void, webAudioStop, (int id), {
    const audio = Module.dicejarAudio;
    const source = audio.playing.get(id);
    audio.playing.delete(id);
    if (source) source.stop();
});
// clang-format on

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(void, webAudioStopAll, (), {
    const audio = Module.dicejarAudio;
    for (const source of audio.playing.values()) if (source) source.stop();
    audio.playing.clear();
});
// clang-format on

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(void, webAudioUncacheAll, (), {
    Module.dicejarAudio.buffers.clear();
    Module.dicejarAudio.pending.clear();
});
// clang-format on

class WebAudioBackend : public AudioBackend {
  public:
    ~WebAudioBackend() override { stopAll(); }

    // Decoding is the browser's and takes its own time: the answer is that it has begun.
    bool preload(const std::string& path) override {
        webAudioPreload(path.c_str());
        return true;
    }
    void uncacheAll() override { webAudioUncacheAll(); }
    int playEffect(const std::string&, const std::string& path, float volume) override {
        return webAudioPlay(path.c_str(), 0, volume);
    }
    int playMusic(const std::string&, const std::string& path, bool loop, float volume) override {
        if (music_ > 0) webAudioStop(music_);
        music_ = webAudioPlay(path.c_str(), loop ? 1 : 0, volume);
        return music_;
    }
    void stop(int id) override {
        if (id == music_) music_ = -1;
        webAudioStop(id);
    }
    void stopAll() override {
        music_ = -1;
        webAudioStopAll();
    }

  private:
    int music_ = -1;
};

}  // namespace

std::unique_ptr<AudioBackend> openPlatformAudio(std::string& why) {
    if (!webAudioOpen()) {
        why = "this browser has no Web Audio";
        return nullptr;
    }
    return std::make_unique<WebAudioBackend>();
}

}  // namespace eng
