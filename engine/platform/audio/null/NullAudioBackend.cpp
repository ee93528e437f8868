/*
 * Gives out ids counting up from 0 and keeps two records: a bounded log of plays and the set of
 * looping ids, from which isPlaying answers.
 */
#include "engine/platform/audio/null/NullAudioBackend.h"

namespace eng {

int NullAudioBackend::playEffect(const std::string& name, const std::string& path, float volume) {
    return record(name, false, false);
}

int NullAudioBackend::playMusic(const std::string& name, const std::string& path, bool loop, float volume) {
    looping_.erase(musicId_);  // one music track at a time
    musicId_ = record(name, true, loop);
    return musicId_;
}

int NullAudioBackend::record(const std::string& name, bool music, bool loop) {
    const int id = nextId_++;
    // The 65th play pushes out the first.
    if (played_.size() == kLogLength) played_.pop_front();
    played_.push_back({id, name, music, loop});
    if (loop) looping_.insert(id);
    return id;
}

}  // namespace eng
