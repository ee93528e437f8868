#pragma once
#include <deque>
#include <set>
#include <string>

#include "engine/platform/audio/AudioBackend.h"

namespace eng {

// Silence, for muted runs, machines without a sound device and tests. It keeps a short log of the
// most recent plays and knows which looping sounds are still "on", so tests can see what the game
// asked for. Sounds played once end at once.
class NullAudioBackend : public AudioBackend {
  public:
    struct Play {
        int id;
        std::string name;
        bool music;
        bool loop;
    };
    static constexpr size_t kLogLength = 64;

    bool preload(const std::string& path) override { return true; }
    void uncacheAll() override {}
    int playEffect(const std::string& name, const std::string& path, float volume) override;
    int playMusic(const std::string& name, const std::string& path, bool loop, float volume) override;
    void stop(int id) override { looping_.erase(id); }
    void stopAll() override { looping_.clear(); }

    // Oldest first; at most kLogLength entries.
    const std::deque<Play>& played() const { return played_; }
    bool isPlaying(int id) const { return looping_.count(id) > 0; }
    void clearLog() { played_.clear(); }

  private:
    int record(const std::string& name, bool music, bool loop);

    std::deque<Play> played_;
    std::set<int> looping_;
    int musicId_ = -1;
    int nextId_ = 0;
};

}  // namespace eng
