/*
 * Runs the play-time reports against a simulated clock and checks them in two places, the stored
 * settings and the events that reached the host. saveFirstInTime starts a visit, and saveBackTime
 * ends it: it adds the time since Qv_OpenTime to Qv_BackTime and sends the one-day events that
 * have become due. The repeating play timers tick on the board node instead, and
 * savePlayCountdowns stores what is left of them. The reporting object is a singleton, so a test
 * imitates the next run by releasing it while the settings stay.
 */
#include <climits>

#include "Classes/SettingsKeys.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "recording_host.h"

using Strings = std::vector<std::string>;

class RetentionTest : public HostFixture {
  protected:
    // Fetched anew at each use, because some tests release the instance half way and a pointer
    // kept from before would be stale.
    UserBehaviorActive* active() { return UserBehaviorActive::instance(); }
    // The first entry of an event is its name; parameters would follow it.
    Strings sent() const {
        Strings names;
        for (const auto& event : host.events) names.push_back(event[0]);
        return names;
    }
    // The hall's board node, where the play timers run.
    void makeBoard() {
        // The node has to be in the running scene for its timers to tick, and in GameState for the
        // play timers to find it.
        eng::Node* board = eng::Node::create();
        scene()->addChild(board);
        GameState::getInstance()->boardNode = board;
    }
};

TEST_F(RetentionTest, FirstStartKeepsItsTimeAndLaterStartsMoveOnlyTheOpenTime) {
    active()->saveFirstInTime();
    EXPECT_TRUE(readSetting(SettingsKeys::Qv_Played));
    EXPECT_EQ(readSetting(SettingsKeys::Qv_FirstOpen), kStartTime);
    EXPECT_EQ(readSetting(SettingsKeys::Qv_OpenTime), kStartTime);
    clock().advance(500);
    active()->saveFirstInTime();
    // Qv_Played, set by the first call, marks the first start as done, so the second call leaves
    // Qv_FirstOpen alone.
    EXPECT_EQ(readSetting(SettingsKeys::Qv_FirstOpen), kStartTime);
    EXPECT_EQ(readSetting(SettingsKeys::Qv_OpenTime), kStartTime + 500);
}

TEST_F(RetentionTest, OneDayEventsFollowTheForegroundTotal) {
    struct Case {
        int visit;          // foreground seconds of this visit
        Strings newlySent;  // events this move to background sends
    };
    // The cases build on one another, with totals of 1200, 1201, 1800, 1801 and 6801 s. An event
    // needs more than its limit, not just the limit itself, and all of it lies within the first
    // day.
    const Case cases[] = {
        {1200, {}},           // 1200 s: not yet
        {1, {"Play_20min"}},  // 1201 s
        {599, {}},            // 1800 s: the twenty-minute one never again
        {1, {"Play_30min"}},  // 1801 s
        {5000, {}},           // both sent once only
    };
    active()->saveFirstInTime();
    int total = 0;
    for (const Case& c : cases) {
        host.events.clear();
        // Marks now as the start of the visit, so that saveBackTime adds c.visit seconds.
        writeSetting(SettingsKeys::Qv_OpenTime, static_cast<int>(clock().nowSeconds()));
        clock().advance(c.visit);
        active()->saveBackTime();
        total += c.visit;
        EXPECT_EQ(readSetting(SettingsKeys::Qv_BackTime), total);
        EXPECT_EQ(sent(), c.newlySent) << "at total " << total;
    }
}

TEST_F(RetentionTest, NoOneDayEventOnceTheFirstDayIsOver) {
    active()->saveFirstInTime();
    clock().advance(86400);
    writeSetting(SettingsKeys::Qv_OpenTime, static_cast<int>(clock().nowSeconds()));
    clock().advance(1);  // 86401 s after the first start, with 1 s of play
    // 5000 s is past both play limits, so nothing but the end of the first day can hold the events
    // back; the total still grows to 5001.
    writeSetting(SettingsKeys::Qv_BackTime, 5000);
    active()->saveBackTime();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(readSetting(SettingsKeys::Qv_BackTime), 5001);

    // Exactly one day after the first start still counts.
    UserBehaviorActive::releaseInstance();
    // With Qv_Played gone the next saveFirstInTime counts as a first start and sets Qv_FirstOpen
    // anew. The visit of 86400 s that follows exceeds both limits by itself and ends on the last
    // second that counts.
    eng::Settings::getInstance().deleteValueForKey("Qv_Played");
    active()->saveFirstInTime();
    clock().advance(86400);
    active()->saveBackTime();
    EXPECT_EQ(sent(), (Strings{"Play_20min", "Play_30min"}));
}

TEST_F(RetentionTest, TimesAreSixtyFourBitAndStoredOnesThatAreNoTimesCountAsUnset) {
    // Past 2038, times keep every bit.
    clock().set(1LL << 33);
    active()->saveFirstInTime();
    EXPECT_EQ(readSetting(SettingsKeys::Qv_OpenTime), 1LL << 33);

    // The clock stands at 2^33 throughout. Case one opens a second earlier and gives INT_MAX + 1;
    // in case two both LLONG_MAX values count as 0, which leaves 2^33 - 0; case three opens 100 s
    // in the future and keeps its 40.
    const struct {
        long long first, open, back;
        long long total;  // Qv_BackTime after one more second of play
    } cases[] = {
        {0, (1LL << 33) - 1, INT_MAX, INT_MAX + 1LL},  // the int limit is no limit
        {LLONG_MIN, LLONG_MAX, LLONG_MAX, 1LL << 33},  // no times: a visit from 0, nothing before
        {0, (1LL << 33) + 100, 40, 40},                // a clock set back adds nothing
    };
    for (const auto& c : cases) {
        writeSetting(SettingsKeys::Qv_FirstOpen, c.first);
        writeSetting(SettingsKeys::Qv_OpenTime, c.open);
        writeSetting(SettingsKeys::Qv_BackTime, c.back);
        active()->saveBackTime();
        EXPECT_EQ(readSetting(SettingsKeys::Qv_BackTime), c.total) << c.open;
    }
}

TEST_F(RetentionTest, PlayTimersStartFromTheStoredRestAndRepeat) {
    makeBoard();
    writeSetting(SettingsKeys::Play_every_20min, 5);
    writeSetting(SettingsKeys::Play_every_30min, 0);  // 0 means a full period
    active()->play_every_20min();
    active()->play_every_30min();
    EXPECT_EQ(active()->twentyCountdown(), 5);
    EXPECT_EQ(active()->thirtyCountdown(), 1800);
    advance(4);
    EXPECT_TRUE(host.events.empty());
    advance(1);  // the fifth tick
    EXPECT_EQ(sent(), (Strings{"Play_every_20min"}));
    // The event is a name without parameters.
    EXPECT_EQ(host.events[0].size(), 1u);
    EXPECT_EQ(active()->twentyCountdown(), 1200);
    advance(1200);
    EXPECT_EQ(sent(), (Strings{"Play_every_20min", "Play_every_20min"}));
    // 4 + 1 + 1200 = 1205 s have passed, so this stops at 1799 s, one tick before the
    // thirty-minute timer is due.
    advance(1800 - 1205 - 1);
    EXPECT_EQ(host.events.size(), 2u);
    advance(1);
    EXPECT_EQ(sent().back(), "Play_every_30min");
}

TEST_F(RetentionTest, PlayTimersCountForegroundSecondsOnlyAndGoOnInTheNextRun) {
    makeBoard();
    active()->play_every_20min();
    active()->play_every_30min();
    advance(100);
    eng::Director::getInstance()->stopAnimation();
    advance(5000);
    // 1200 - 100: the 5000 s in the background are not counted.
    EXPECT_EQ(active()->twentyCountdown(), 1100);
    active()->savePlayCountdowns();
    eng::Director::getInstance()->startAnimation();
    EXPECT_EQ(readSetting(SettingsKeys::Play_every_20min), 1100);
    EXPECT_EQ(readSetting(SettingsKeys::Play_every_30min), 1700);

    // The next run takes the rest over.
    GameState::getInstance()->boardNode->unscheduleAllCallbacks();
    // The board outlives the instance, so its old timers were taken off first and cannot tick
    // beside the new ones.
    UserBehaviorActive::releaseInstance();
    active()->play_every_20min();
    // 1099 + 1 uses up the stored 1100 s exactly.
    advance(1099);
    EXPECT_TRUE(host.events.empty());
    advance(1);
    EXPECT_EQ(sent(), (Strings{"Play_every_20min"}));

    // Leaving again before the timers of a run have started (still loading) keeps the stored rests.
    GameState::getInstance()->boardNode->unscheduleAllCallbacks();
    UserBehaviorActive::releaseInstance();
    writeSetting(SettingsKeys::Play_every_20min, 900);
    writeSetting(SettingsKeys::Play_every_30min, 1700);
    // No timer was started on this instance, so it has no countdowns of its own to store and must
    // not write over the rests.
    active()->savePlayCountdowns();
    EXPECT_EQ(readSetting(SettingsKeys::Play_every_20min), 900);
    EXPECT_EQ(readSetting(SettingsKeys::Play_every_30min), 1700);
}

TEST_F(RetentionTest, CommonParametersSayUnknowUntilTheHostAnswers) {
    EXPECT_EQ(active()->getGoogleId(), "unknow");
    EXPECT_EQ(active()->getInstanceId(), "unknow");
    EXPECT_EQ(UserBehaviorActive::getNowTime(), std::to_string(kStartTime));
    // The host's answer fills in the instance id alone; the other id goes on saying "unknow".
    nativeGetInstanceId("fb-1");
    EXPECT_EQ(active()->getGoogleId(), "unknow");
    EXPECT_EQ(active()->getInstanceId(), "fb-1");
}
