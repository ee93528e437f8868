/*
 * Measures how long the game is used and sends events when set amounts are reached. Each visit is
 * bracketed by saveFirstInTime, which stores its start, and saveBackTime, which adds its length to
 * a stored total and may send the first-day events. That order matters: a second saveBackTime
 * without a new start would count the same stretch again. Separately, two countdowns tick on the
 * board node's scheduler, and savePlayCountdowns stores what is left of them. Events leave through
 * UserBehaviorReport.
 */
#include "Classes/UserBehaviorActive.h"

#include <algorithm>
#include <string>

#include "Classes/GameState.h"
#include "Classes/SettingsKeys.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"

namespace {

UserBehaviorActive* activeInstance = nullptr;

constexpr int kFirstDaySeconds = 86400;
constexpr int kTwentyMinutes = 1200;
constexpr int kThirtyMinutes = 1800;

// Times are whole UTC seconds in 64 bits (past 2038); stored ones outside 0..2^53 are not times of
// this game and count as unset, so the sums below cannot overflow.
constexpr long long kLatestTime = 1LL << 53;

long long nowSeconds() {
    return eng::WallClock::get().nowSeconds();
}

// Checks on every read, so a damaged setting is logged and replaced by 0 for this calculation
// only; the stored value itself is not rewritten here.
long long storedTime(const TimeSetting& setting) {
    const long long value = readSetting(setting);
    if (value >= 0 && value <= kLatestTime) return value;
    LOG_WARN("retention: %s = %lld is not a time; 0 serves", setting.key, value);
    return 0;
}

}  // namespace

UserBehaviorActive* UserBehaviorActive::instance() {
    if (!activeInstance) activeInstance = new UserBehaviorActive();
    return activeInstance;
}

void UserBehaviorActive::releaseInstance() {
    if (!activeInstance) return;
    activeInstance->release();
    activeInstance = nullptr;
}

void UserBehaviorActive::saveFirstInTime() {
    const long long now = nowSeconds();
    // The flag keeps the first-open time fixed: later starts skip this block and move only the
    // open time.
    if (!readSetting(SettingsKeys::Qv_Played)) {
        writeSetting(SettingsKeys::Qv_Played, true);
        writeSetting(SettingsKeys::Qv_FirstOpen, now);
    }
    writeSetting(SettingsKeys::Qv_OpenTime, now);
}

void UserBehaviorActive::saveBackTime() {
    const long long now = nowSeconds();
    const long long first = storedTime(SettingsKeys::Qv_FirstOpen);
    const long long open = storedTime(SettingsKeys::Qv_OpenTime);
    // A clock set back makes no negative visit.
    const long long total = storedTime(SettingsKeys::Qv_BackTime) + std::max(0LL, now - open);
    // Stored before the first-day test below, so the total goes on growing after that day although
    // no event depends on it any more.
    writeSetting(SettingsKeys::Qv_BackTime, total);
    if (now - first > kFirstDaySeconds) return;
    // The limit has to be passed, not just met: a total of 1200 s sends nothing, 1201 s sends the
    // first event. One long visit that brings the total to 1801 s sends both in the same call.
    if (total >= kTwentyMinutes + 1) up24h20M();
    if (total >= kThirtyMinutes + 1) up24h30M();
}

// The tag is a settings key that turns true at the first call, so later calls with the same tag
// send nothing, in later runs too. Two events sharing a tag would block each other.
void UserBehaviorActive::onceLimited(const std::string& tag, const std::string& event) {
    eng::Settings& settings = eng::Settings::getInstance();
    if (settings.getBoolForKey(tag, false)) return;
    settings.setBoolForKey(tag, true);
    UserBehaviorReport::getInstance()->FirebaseLogS(event);
}

void UserBehaviorActive::noLimited(const std::string& event) {
    UserBehaviorReport::getInstance()->FirebaseLogS(event);
}

void UserBehaviorActive::up24h20M() {
    onceLimited(SettingsKeys::Qv_Tag_OneDayTwenty.key, "Play_20min");
}

void UserBehaviorActive::up24h30M() {
    onceLimited(SettingsKeys::Qv_Tag_OneDayThirty.key, "Play_30min");
}

void UserBehaviorActive::play_every_20min() {
    startPlayTimer(SettingsKeys::Play_every_20min.key, kTwentyMinutes, &UserBehaviorActive::countdown20_);
}

void UserBehaviorActive::play_every_30min() {
    startPlayTimer(SettingsKeys::Play_every_30min.key, kThirtyMinutes, &UserBehaviorActive::countdown30_);
}

// The member pointer picks which countdown this timer owns, so both timers share one body. A
// stored rest of 0 counts as none and starts a full period.
void UserBehaviorActive::startPlayTimer(const char* name, int period, int UserBehaviorActive::*countdown) {
    const int stored = eng::Settings::getInstance().getIntegerForKey(name, 0);
    // Set before the board is looked up: even when no timer can start, savePlayCountdowns then
    // writes back the same rest.
    this->*countdown = stored != 0 ? stored : period;
    eng::Node* board = GameState::getInstance()->boardNode.get();
    if (!board) {
        LOG_WARN("play timer %s: no board node", name);
        return;
    }
    const std::string event = name;  // the timer, its key and its event share the name
    // The closure outlives this call, so it copies the name and period, and asks for the singleton
    // at each tick instead of keeping a pointer to it.
    board->schedule(
        [event, period, countdown](float) {
            UserBehaviorActive* active = UserBehaviorActive::instance();
            const int left = active->*countdown;
            active->*countdown = left - 1;
            // Testing the value from before the decrement makes a rest of 3 fire on the third
            // tick: 3 leaves 2, 2 leaves 1, and 1 sends the event and refills the countdown.
            if (left <= 1) {
                active->noLimited(event);
                active->*countdown = period;
            }
        },
        1.0f, eng::Scheduler::kRepeatForever, 0.0f, event);
}

void UserBehaviorActive::savePlayCountdowns() const {
    // A running countdown never rests at 0; 0 means its timer has not started (the app left while
    // loading), and the rest stored by the last run must survive.
    if (countdown20_ != 0) writeSetting(SettingsKeys::Play_every_20min, countdown20_);
    if (countdown30_ != 0) writeSetting(SettingsKeys::Play_every_30min, countdown30_);
}

std::string UserBehaviorActive::getNowTime() {
    return std::to_string(nowSeconds());
}
