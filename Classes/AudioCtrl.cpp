/*
 * Puts one stored flag in charge of both sound effects and music. playMusic records the requested
 * track even while music is off, so setMusicOn can start it later. applySoundSwitch copies the
 * flag into both switches, and toggleSoundSwitch flips it first.
 */
#include "Classes/AudioCtrl.h"

#include "Classes/SettingsKeys.h"

#include "engine/platform/Settings.h"
#include "engine/platform/audio/AudioEngine.h"

bool AudioCtrl::isEffectOn = true;
bool AudioCtrl::isMusicOn = false;
int AudioCtrl::musicId = eng::AudioEngine::kInvalidId;
std::string AudioCtrl::musicName;

void AudioCtrl::playEffect(const std::string& file) {
    if (isEffectOn) eng::AudioEngine::playEffect(file, 1.0f);
}

void AudioCtrl::setMusicOn(bool on) {
    // Without this check a repeated true, as when applySoundSwitch runs on each return to the
    // foreground, would start the track again over the one already playing.
    if (on == isMusicOn) return;
    isMusicOn = on;
    if (!on) {
        if (musicId != eng::AudioEngine::kInvalidId) eng::AudioEngine::stop(musicId);
        musicId = eng::AudioEngine::kInvalidId;
    } else if (!musicName.empty()) {
        musicId = eng::AudioEngine::playMusic(musicName, true);
    }
}

bool AudioCtrl::getMusicOn() {
    return isMusicOn;
}

void AudioCtrl::playMusic(const std::string& file, bool loop) {
    musicName = file;
    if (!isMusicOn) return;
    if (musicId != eng::AudioEngine::kInvalidId) eng::AudioEngine::stop(musicId);
    musicId = eng::AudioEngine::playMusic(file, loop);
}

bool AudioCtrl::toggleSoundSwitch() {
    const bool soundOn = readSetting(SettingsKeys::effect);  // stored true: off until now
    writeSetting(SettingsKeys::effect, !soundOn);
    applySoundSwitch();
    return soundOn;
}

void AudioCtrl::applySoundSwitch() {
    const bool soundOn = !eng::Settings::getInstance().getBoolForKey("effect");
    isEffectOn = soundOn;
    setMusicOn(soundOn);
}
