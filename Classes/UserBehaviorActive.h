#pragma once
#include <string>

#include "engine/core/Ref.h"

// Retention: first-open and open times, foreground seconds summed over visits with the once-only
// "Play_20min" / "Play_30min" within the first day, the two repeating play timers, and the two
// analytics ids the host hands over. Main thread only.
class UserBehaviorActive : public eng::Ref {
  public:
    static UserBehaviorActive* instance();
    // Destroys the singleton (the next instance() makes a fresh one).
    static void releaseInstance();

    // At start: marks the first start once, and the start of this foreground visit.
    void saveFirstInTime();
    // Going to background: adds this visit to the foreground total; within the first day a total
    // past 20 (30) minutes sends its event once.
    void saveBackTime();
    void onceLimited(const std::string& tag, const std::string& event);
    void noLimited(const std::string& event);
    void up24h20M();
    void up24h30M();

    // Repeating one-second timers on the hall, counting foreground seconds on from the stored rest.
    void play_every_20min();
    void play_every_30min();
    // Going to background: the rest of both countdowns, so they go on in the next run; a timer not
    // started yet leaves its stored rest as it is.
    void savePlayCountdowns() const;

    std::string getGoogleId() const { return googleId_; }
    std::string getInstanceId() const { return instanceId_; }
    void setGoogleId(const std::string& id) { googleId_ = id; }
    void setInstanceId(const std::string& id) { instanceId_ = id; }
    static std::string getNowTime();

    int twentyCountdown() const { return countdown20_; }
    int thirtyCountdown() const { return countdown30_; }

  private:
    UserBehaviorActive() = default;
    void startPlayTimer(const char* name, int period, int UserBehaviorActive::*countdown);

    std::string googleId_ = "unknow";
    std::string instanceId_ = "unknow";
    int countdown20_ = 0;
    int countdown30_ = 0;
};
