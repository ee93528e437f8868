#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/Settings.h"

// A key of the settings store with its type and the value a read gives while the key is absent.
struct BoolSetting {
    const char* key;
    bool fallback;
};
struct IntSetting {
    const char* key;
    int fallback;
};
// Times in UTC seconds, kept in 64 bits so they run past 2038.
struct TimeSetting {
    const char* key;
    long long fallback;
};
struct TextSetting {
    const char* key;
    const char* fallback;
};

// Every key the game keeps between runs, in one table. The identifiers are the keys themselves.
namespace SettingsKeys {
// Saved game (4-space pretty JSON); empty text means there is none.
inline constexpr TextSetting DiceInfo{"DiceInfo", ""};
inline constexpr IntSetting BestScore{"BestScore", 0};
// Coins owned; rewritten on every change.
inline constexpr IntSetting coinNum{"coinNum", 0};
// Owned count of item 1, 2 and 3.
inline constexpr IntSetting itemNum[3] = {{"item1Num", 0}, {"item2Num", 0}, {"item3Num", 0}};
// True means sound (music and effects) is switched off.
inline constexpr BoolSetting effect{"effect", false};
// True draws every die with its shape mark beside its colour.
inline constexpr BoolSetting colourBlindDice{"colourBlindDice", false};
// The player's statistics (4-space pretty JSON, GameStats); empty text means none yet.
inline constexpr TextSetting Stats{"Stats", ""};
// The player followed the rating prompt; it is not offered again.
inline constexpr BoolSetting IsGradeScoreShow{"IsGradeScoreShow", false};
// The sign-in pointing hand was shown once.
inline constexpr BoolSetting showedHand{"showedHand", false};
// The task calendar has opened by itself once.
inline constexpr BoolSetting isPopTaskLayer{"isPopTaskLayer", false};
// The magic-box help and the duck guide were shown once.
inline constexpr BoolSetting newOneMGC{"newOneMGC", false};
inline constexpr BoolSetting newOneDuck{"newOneDuck", false};
// The app has been launched before; false starts the first-run tutorial.
inline constexpr BoolSetting wanguo{"wanguo", false};
// House-ad protection count, recorded once at first configuration.
inline constexpr BoolSetting newInterProtect{"newInterProtect", false};
inline constexpr IntSetting newInterProtectNum{"newInterProtectNum", 0};
// House-ad first-report data, written by the host: the time of the first run, as text and as a
// number (read it with readFirstUpTime()).
inline constexpr TextSetting firstUp{"firstUp", ""};
inline constexpr TimeSetting firstUpTime{"firstUpTime", 0};
// Seconds left on the two play-time countdowns; 0 (absent) stands for a full 1200 or 1800 s.
inline constexpr IntSetting Play_every_20min{"Play_every_20min", 0};
inline constexpr IntSetting Play_every_30min{"Play_every_30min", 0};
// Retention timers: first launch recorded, its time, the latest launch or return (UTC seconds), and
// the foreground seconds so far.
inline constexpr BoolSetting Qv_Played{"Qv_Played", false};
inline constexpr TimeSetting Qv_FirstOpen{"Qv_FirstOpen", 0};
inline constexpr TimeSetting Qv_OpenTime{"Qv_OpenTime", 0};
inline constexpr TimeSetting Qv_BackTime{"Qv_BackTime", 0};
// The once-only play-time analytics events were sent.
inline constexpr BoolSetting Qv_Tag_OneDayTwenty{"Qv_Tag_OneDayTwenty", false};
inline constexpr BoolSetting Qv_Tag_OneDayThirty{"Qv_Tag_OneDayThirty", false};

// Formatted text keys (empty when absent): one sign-in week, and one month of the task calendar
// (year and month as plain decimals, no separator).
inline std::string signArry(int year, int week) {
    char key[48];
    std::snprintf(key, sizeof key, "signArry%d/%d", year, week);
    return key;
}
inline std::string Task(int year, int month) {
    char key[48];
    std::snprintf(key, sizeof key, "Task%d%d", year, month);
    return key;
}
}  // namespace SettingsKeys

inline bool readSetting(const BoolSetting& s) {
    return eng::Settings::getInstance().getBoolForKey(s.key, s.fallback);
}
inline int readSetting(const IntSetting& s) {
    return eng::Settings::getInstance().getIntegerForKey(s.key, s.fallback);
}
inline long long readSetting(const TimeSetting& s) {
    return eng::Settings::getInstance().getInteger64ForKey(s.key, s.fallback);
}
inline std::string readSetting(const TextSetting& s) {
    return eng::Settings::getInstance().getStringForKey(s.key, s.fallback);
}

// "firstUpTime" as the time it means. Older builds stored it in 32 bits, so after 2038 it is found
// wrapped (-2147483646 for 2147483650); "firstUp", written with it, holds the whole number.
inline long long readFirstUpTime() {
    const long long stored = readSetting(SettingsKeys::firstUpTime);
    const std::string text = readSetting(SettingsKeys::firstUp);
    char* end = nullptr;
    const long long whole = std::strtoll(text.c_str(), &end, 10);
    const bool number = !text.empty() && *end == '\0';
    if (number && whole != stored && static_cast<int32_t>(static_cast<uint32_t>(whole)) == stored)
        return whole;
    return stored;
}
inline void writeSetting(const BoolSetting& s, bool value) {
    eng::Settings::getInstance().setBoolForKey(s.key, value);
}
inline void writeSetting(const IntSetting& s, int value) {
    eng::Settings::getInstance().setIntegerForKey(s.key, value);
}
inline void writeSetting(const TimeSetting& s, long long value) {
    eng::Settings::getInstance().setInteger64ForKey(s.key, value);
}
inline void writeSetting(const TextSetting& s, const std::string& value) {
    eng::Settings::getInstance().setStringForKey(s.key, value);
}
