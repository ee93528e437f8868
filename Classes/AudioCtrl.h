#pragma once
#include <string>

// The player's sound switch over the audio engine: effects by file name and one music track.
class AudioCtrl {
  public:
    static bool isEffectOn;        // effects play only while true
    static bool isMusicOn;         // the music switch
    static int musicId;            // the playing track's id, -1 for none
    static std::string musicName;  // the last track asked for

    static void playEffect(const std::string& file);
    static void setMusicOn(bool on);
    // Flips the stored sound switch ("effect") and applies it; true when sound is now on.
    static bool toggleSoundSwitch();
    static bool getMusicOn();
    static void playMusic(const std::string& file, bool loop);
    // Sets both switches from the stored "effect" flag (true means the player switched sound off).
    static void applySoundSwitch();
};
