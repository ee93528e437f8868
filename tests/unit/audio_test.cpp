/*
 * Checks sound requests from two levels: AudioEngine's static calls, and AudioCtrl with its effect
 * and music switches on top of them. The base fixture hands AudioEngine a NullAudioBackend and
 * keeps a raw pointer to it, so a test acts through the static calls and then reads what was
 * started from the backend's log. Files must be written to the data directory before they are
 * asked for, because a missing name fails. Preload answers arrive only once frames are run. The
 * last fixture puts the SDL backend in place and gives it real MP3 and WAV bytes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/AudioCtrl.h"
#include "app/Driver.h"
#include "engine/core/Director.h"
#include "engine/platform/Settings.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/audio/null/NullAudioBackend.h"
#include "engine/platform/audio/sdl/SdlAudioBackend.h"
#include "support/EngineTest.h"

namespace {

using eng::AudioEngine;
using eng::NullAudioBackend;

// A 0.1 s, 8 kHz mono MP3 tone (four frames), small enough to carry here.
const unsigned char kToneMp3[] = {
    0xff, 0xe3, 0x18, 0xc4, 0x00, 0x0c, 0xa0, 0x92, 0xbd, 0x19, 0x46, 0x00, 0x02, 0xf0, 0xb9, 0x24, 0x90,
    0x0b, 0xbb, 0xbb, 0xbb, 0xdf, 0xe2, 0x22, 0x22, 0x33, 0xfb, 0xbb, 0xbb, 0xff, 0xe7, 0xb2, 0x60, 0x30,
    0x18, 0x0c, 0x9d, 0xb8, 0xa0, 0x21, 0x71, 0x70, 0x7c, 0x3f, 0x94, 0x0c, 0x4a, 0x78, 0x7f, 0x81, 0x1d,
    0xa0, 0x3f, 0xc0, 0x8e, 0xd0, 0x1f, 0xe0, 0x47, 0x73, 0xfd, 0x1e, 0xfe, 0x85, 0x12, 0x40, 0x0c, 0x8b,
    0xc4, 0xd1, 0x8f, 0xf9, 0xff, 0xe3, 0x18, 0xc4, 0x08, 0x0e, 0xb0, 0xf6, 0xac, 0x29, 0x94, 0x40, 0x02,
    0x74, 0x80, 0x93, 0x44, 0x0b, 0xfc, 0x42, 0x61, 0xc9, 0x03, 0x5c, 0x10, 0x1b, 0x1a, 0x9a, 0x01, 0xaf,
    0x00, 0x34, 0x25, 0x30, 0x34, 0x87, 0xc7, 0x78, 0x72, 0x0b, 0x41, 0xa9, 0x42, 0xc2, 0xdf, 0xff, 0xff,
    0xe4, 0x8a, 0x8a, 0xb0, 0xb0, 0xb2, 0x9d, 0xfe, 0x54, 0x44, 0x15, 0x05, 0x44, 0x47, 0xbf, 0xf0, 0x55,
    0xe5, 0x7b, 0x7c, 0x94, 0xcb, 0x66, 0xa2, 0x3f, 0xff, 0xe3, 0x18, 0xc4, 0x08, 0x0e, 0xa1, 0x0a, 0xa8,
    0x01, 0x99, 0x40, 0x00, 0xff, 0xf4, 0xf6, 0xf7, 0x0d, 0xcb, 0x62, 0x4f, 0xac, 0x57, 0xff, 0xfe, 0x7d,
    0xff, 0x38, 0x7e, 0x60, 0x8b, 0xc8, 0x40, 0x29, 0x94, 0x48, 0x38, 0x1d, 0x7f, 0xf9, 0xc1, 0xc1, 0x90,
    0x94, 0x00, 0xc2, 0x70, 0x74, 0x5a, 0xc9, 0xff, 0xf8, 0x4a, 0x84, 0xad, 0x1a, 0xc9, 0x62, 0xac, 0xff,
    0x9d, 0x2b, 0x3a, 0xb5, 0x4c, 0x41, 0x4d, 0x45, 0x33, 0x2e, 0x31, 0x30, 0xff, 0xe3, 0x18, 0xc4, 0x08,
    0x00, 0x00, 0x03, 0x48, 0x01, 0xc0, 0x00, 0x00, 0x30, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
    0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
    0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
    0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
};

// A 16-bit mono PCM WAV of `samples` frames of silence.
std::vector<unsigned char> silentWav(uint32_t samples) {
    std::vector<unsigned char> out;
    // Appends the low `bytes` bytes of a value, lowest first, as WAV headers need whatever the
    // host's byte order: put(22050, 4) has 0x5622 and writes 22 56 00 00.
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // Two bytes per mono frame, so 22050 frames give 44100 bytes of data. The product wraps in 32
    // bits from 2^31 frames on.
    const uint32_t data = samples * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the
    // data chunk's header, then the samples. For 22050 frames that is 44136, in a file of 44144
    // bytes.
    put(36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the fmt fields below: 2 + 2 + 4 + 4 + 2 + 2. Adding a field means changing this
    // and the 36 above.
    put(16, 4);
    put(1, 2);          // PCM
    put(1, 2);          // mono
    put(22050, 4);      // frames per second
    put(22050 * 2, 4);  // bytes per second
    put(2, 2);          // bytes per frame
    put(16, 2);         // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    // Samples are signed at 16 bits, so zero is the silent level.
    out.resize(out.size() + data, 0);
    return out;
}

class AudioTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto backend = std::make_unique<NullAudioBackend>();
        // The pointer has to be taken before the move, which leaves `backend` empty.
        sound_ = backend.get();
        AudioEngine::setBackend(std::move(backend));
    }
    void TearDown() override {
        // Audio ends before the base fixture is taken down, the reverse of SetUp. Nothing reads
        // sound_ after this.
        AudioEngine::end();
        EngineTest::TearDown();
    }

    // Puts a file where the engine will look for it. A name may carry a folder, as
    // "music/getcoin.mp3" does, so the parent directories are made first. The temporary stream
    // closes at the end of its statement, so the bytes are in the file before the next engine
    // call.
    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::filesystem::path path = dataDir() + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // One byte is enough for tests on the null backend, where a file has to exist but not decode.
    void writeFile(const std::string& name) { writeFile(name, {'x'}); }

    // Runs frames until every preload has answered.
    void deliver() { ASSERT_TRUE(dj::Driver().deliverBackgroundWork(std::chrono::seconds(10))); }

    // Names in the log's order, the latest play last, so a comparison checks both which sounds
    // started and that nothing else did.
    std::vector<std::string> playedNames() const {
        std::vector<std::string> names;
        for (const auto& play : sound_->played()) names.push_back(play.name);
        return names;
    }

    NullAudioBackend* sound_ = nullptr;  // owned by AudioEngine
};

TEST_F(AudioTest, PreloadAnswersOnALaterFrameInRequestOrder) {
    writeFile("music/getcoin.mp3");
    std::vector<std::pair<std::string, bool>> answers;
    // The callback runs after this loop has moved on, so it copies `name`, while `answers` is held
    // by reference and has to outlive deliver().
    for (const char* name : {"music/getcoin.mp3", "nothere.mp3"})
        AudioEngine::preload(name, [&answers, name](bool ok) { answers.emplace_back(name, ok); });
    EXPECT_TRUE(answers.empty()) << "answers come from the main-thread queue";
    deliver();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"music/getcoin.mp3", true},
                                                                  {"nothere.mp3", false}}));
    // The failed request must give back its place in the count just as the good one does.
    EXPECT_EQ(eng::Director::getInstance()->getTaskQueue().inFlight(), 0);
}

TEST_F(AudioTest, EndingDropsWaitingPreloadsWithoutLeavingWorkInFlight) {
    writeFile("dianji.mp3");
    // So many requests at once make it likely that some still wait when end() comes.
    for (int i = 0; i < 50; ++i) AudioEngine::preload("dianji.mp3", [](bool) {});
    // TearDown calls end() once more, so ending twice has to work.
    AudioEngine::end();
    EXPECT_EQ(eng::Director::getInstance()->getTaskQueue().inFlight(), 0);
    deliver();  // would give up if a dropped preload still counted as running
}

TEST_F(AudioTest, MissingFilePlaysNothingAndReturnsInvalidId) {
    writeFile("dianji.mp3");
    EXPECT_EQ(AudioEngine::playEffect("nothere.mp3"), AudioEngine::kInvalidId);
    EXPECT_EQ(AudioEngine::playMusic("nothere.mp3", true), AudioEngine::kInvalidId);
    // A started sound has an id of 0 or more, which sets it apart from kInvalidId.
    EXPECT_GE(AudioEngine::playEffect("dianji.mp3"), 0);
    EXPECT_EQ(playedNames(), std::vector<std::string>{"dianji.mp3"});
}

TEST_F(AudioTest, NullBackendKeepsOnlyTheRecentPlays) {
    writeFile("dianji.mp3");
    writeFile("getcoin.mp3");
    // Fills the log exactly, so the one play after it has to push an old entry out: kLogLength + 1
    // plays, kLogLength kept.
    for (size_t i = 0; i < NullAudioBackend::kLogLength; ++i) AudioEngine::playEffect("dianji.mp3");
    AudioEngine::playEffect("getcoin.mp3");
    ASSERT_EQ(sound_->played().size(), NullAudioBackend::kLogLength);
    EXPECT_EQ(sound_->played().back().name, "getcoin.mp3");
}

TEST_F(AudioTest, NewMusicTrackReplacesTheOldOneAndStopAllEndsIt) {
    writeFile("a.mp3");
    writeFile("b.mp3");
    const int first = AudioEngine::playMusic("a.mp3", true);
    const int second = AudioEngine::playMusic("b.mp3", true);
    // No stop was called for the first track: starting the second one has to end it.
    EXPECT_FALSE(sound_->isPlaying(first));
    EXPECT_TRUE(sound_->isPlaying(second));
    AudioEngine::stopAll();
    EXPECT_FALSE(sound_->isPlaying(second));
}

class AudioCtrlTest : public AudioTest {
  protected:
    // AudioCtrl keeps its state in static members that outlive a test, so each test sets them
    // back. They are written directly, not through setMusicOn(), so that the reset itself cannot
    // start or stop a track. Tests begin with effects on, music off and no track.
    void SetUp() override {
        AudioTest::SetUp();
        AudioCtrl::isEffectOn = true;
        AudioCtrl::isMusicOn = false;
        AudioCtrl::musicId = -1;
        AudioCtrl::musicName.clear();
        for (const char* name : {"dianji.mp3", "music/jindong.mp3", "bgm.mp3", "bgm2.mp3"}) writeFile(name);
    }
};

TEST_F(AudioCtrlTest, StoredSwitchSetsBothSwitches) {
    struct Case {
        const char* stored;  // "" = key absent
        bool soundOn;
    };
    // The stored flag means the reverse of its switches: true under "effect" turns sound off. An
    // absent key counts as sound on.
    for (const Case& c : {Case{"", true}, Case{"false", true}, Case{"true", false}}) {
        SCOPED_TRACE(c.stored);
        eng::Settings& settings = eng::Settings::getInstance();
        if (*c.stored)
            settings.setBoolForKey("effect", std::string(c.stored) == "true");
        else
            settings.deleteValueForKey("effect");
        // Starts from the opposite value, so the expected one can only come from
        // applySoundSwitch(). In the last row it goes from true to false.
        AudioCtrl::isEffectOn = !c.soundOn;
        AudioCtrl::applySoundSwitch();
        EXPECT_EQ(AudioCtrl::isEffectOn, c.soundOn);
        EXPECT_EQ(AudioCtrl::getMusicOn(), c.soundOn);
    }
    EXPECT_TRUE(sound_->played().empty()) << "no track was asked for, so none may start";
}

TEST_F(AudioCtrlTest, SoundSwitchedOffSilencesEveryEffectIncludingTheClickThatTurnsItOn) {
    // True stored here means silence, so both switches are off after the next line.
    eng::Settings::getInstance().setBoolForKey("effect", true);
    AudioCtrl::applySoundSwitch();
    AudioCtrl::playEffect("music/jindong.mp3");
    // The sound button clicks before it flips the switch, so switching on is not heard.
    AudioCtrl::playEffect("dianji.mp3");
    AudioCtrl::isEffectOn = true;
    AudioCtrl::setMusicOn(true);
    EXPECT_TRUE(sound_->played().empty());
    AudioCtrl::playEffect("dianji.mp3");
    EXPECT_EQ(playedNames(), std::vector<std::string>{"dianji.mp3"});
    EXPECT_FALSE(sound_->played().front().music);
}

TEST_F(AudioCtrlTest, MusicOnWithoutATrackStartsNothing) {
    AudioCtrl::setMusicOn(true);
    EXPECT_TRUE(AudioCtrl::getMusicOn());
    EXPECT_EQ(AudioCtrl::musicId, -1);
    EXPECT_TRUE(sound_->played().empty());
}

// While music is off, playMusic() only notes the name. The loop flag is not kept: the track is
// asked for with false, yet it loops once setMusicOn(true) starts it.
TEST_F(AudioCtrlTest, TrackAskedForWhileOffStartsLoopingWhenMusicIsSwitchedOn) {
    AudioCtrl::playMusic("bgm.mp3", false);
    EXPECT_EQ(AudioCtrl::musicName, "bgm.mp3");
    EXPECT_EQ(AudioCtrl::musicId, -1);
    EXPECT_TRUE(sound_->played().empty());

    AudioCtrl::setMusicOn(true);
    // An assertion that ends the test, since front() on an empty log would be undefined.
    ASSERT_EQ(sound_->played().size(), 1u);
    const NullAudioBackend::Play& play = sound_->played().front();
    EXPECT_EQ(play.name, "bgm.mp3");
    EXPECT_TRUE(play.music);
    EXPECT_TRUE(play.loop);
    EXPECT_EQ(AudioCtrl::musicId, play.id);
    EXPECT_TRUE(sound_->isPlaying(play.id));
}

TEST_F(AudioCtrlTest, SettingTheSameMusicSwitchAgainChangesNothing) {
    AudioCtrl::setMusicOn(true);
    AudioCtrl::playMusic("bgm.mp3", true);
    const int id = AudioCtrl::musicId;
    // Were this handled as a fresh switch-on, the remembered track would start again, giving a new
    // id and a second log entry.
    AudioCtrl::setMusicOn(true);
    EXPECT_EQ(AudioCtrl::musicId, id);
    EXPECT_EQ(sound_->played().size(), 1u) << "the track must not restart";
    EXPECT_TRUE(sound_->isPlaying(id));
}

TEST_F(AudioCtrlTest, SwitchingMusicOffStopsTheTrackAndForgetsItsId) {
    AudioCtrl::setMusicOn(true);
    AudioCtrl::playMusic("bgm.mp3", true);
    const int id = AudioCtrl::musicId;
    ASSERT_TRUE(sound_->isPlaying(id));

    AudioCtrl::setMusicOn(false);
    EXPECT_FALSE(sound_->isPlaying(id));
    EXPECT_EQ(AudioCtrl::musicId, -1);
    EXPECT_EQ(AudioCtrl::musicName, "bgm.mp3") << "kept for when music comes back on";
    AudioCtrl::setMusicOn(true);
    // The id is read afresh, because the resumed track is a new play and `id` belongs to the
    // stopped one.
    EXPECT_TRUE(sound_->isPlaying(AudioCtrl::musicId));
}

// With music already on, the caller's loop flag is used as given, unlike a track that starts
// through the switch.
TEST_F(AudioCtrlTest, NewTrackWhileOnReplacesThePlayingOneWithItsLoopFlag) {
    AudioCtrl::setMusicOn(true);
    AudioCtrl::playMusic("bgm.mp3", true);
    const int first = AudioCtrl::musicId;
    AudioCtrl::playMusic("bgm2.mp3", false);
    EXPECT_FALSE(sound_->isPlaying(first));
    ASSERT_EQ(sound_->played().size(), 2u);
    EXPECT_EQ(sound_->played().back().name, "bgm2.mp3");
    EXPECT_FALSE(sound_->played().back().loop);
    EXPECT_EQ(AudioCtrl::musicId, sound_->played().back().id);
}

// The real mixer on SDL's dummy driver, which needs no sound card.
class SdlAudioTest : public AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Has to be set before init(), since SDL reads it when it opens its audio. The 1
        // overwrites a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioEngine::init(false);
        // init() has replaced the null backend this pointed to, so tests of this fixture cannot
        // use sound_ or playedNames().
        sound_ = nullptr;
        // The pointer form of the cast gives null for another backend type, which catches init()
        // settling for something other than SDL.
        ASSERT_NE(dynamic_cast<eng::SdlAudioBackend*>(&AudioEngine::backend()), nullptr)
            << "the dummy driver should open";
    }
};

TEST_F(SdlAudioTest, DecodesMp3AndWavAndRejectsGarbage) {
    writeFile("tone.mp3", std::vector<unsigned char>(std::begin(kToneMp3), std::end(kToneMp3)));
    // 22050 frames at 22050 per second make one second of silence.
    writeFile("quiet.wav", silentWav(22050));
    // The file exists but holds no MP3 frame, so its false answer comes from decoding and not from
    // a missing file.
    writeFile("broken.mp3", std::vector<unsigned char>(300, 0x42));
    std::vector<std::pair<std::string, bool>> answers;
    for (const char* name : {"tone.mp3", "quiet.wav", "broken.mp3"})
        AudioEngine::preload(name, [&answers, name](bool ok) { answers.emplace_back(name, ok); });
    deliver();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{
                           {"tone.mp3", true}, {"quiet.wav", true}, {"broken.mp3", false}}));

    const int tone = AudioEngine::playEffect("tone.mp3");
    const int quiet = AudioEngine::playEffect("quiet.wav", 0.5f);
    EXPECT_GE(tone, 0);
    EXPECT_GE(quiet, 0);
    EXPECT_NE(tone, quiet);
    EXPECT_EQ(AudioEngine::playEffect("broken.mp3"), AudioEngine::kInvalidId);
    AudioEngine::stop(tone);

    // Dropping the cache does not stop later plays: they decode again.
    AudioEngine::uncacheAll();
    EXPECT_GE(AudioEngine::playEffect("tone.mp3"), 0);

    const int music = AudioEngine::playMusic("tone.mp3", true);
    EXPECT_GE(music, 0);
    EXPECT_EQ(AudioEngine::playMusic("broken.mp3", true), AudioEngine::kInvalidId);
    AudioEngine::stopAll();
}

TEST_F(SdlAudioTest, MuteKeepsTheDeviceClosed) {
    // SetUp has already opened the SDL backend, so this second init() also has to replace one that
    // is in use.
    AudioEngine::init(true);
    EXPECT_NE(dynamic_cast<NullAudioBackend*>(&AudioEngine::backend()), nullptr);
}

}  // namespace
