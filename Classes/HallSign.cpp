#include "Classes/HallSign.h"

#include "Classes/DailySign.h"
#include "Classes/DailyTaskLayer.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameState.h"
#include "Classes/HallTasks.h"
#include "engine/platform/Clock.h"

namespace {
constexpr int kSignZ = 20000;
constexpr float kNewDayRetry = 1;  // while something holds the hall, the new day waits this long
}  // namespace

void HallSign::open() {
    if (GameState::inputLocked() || hall_.getChildByName("signLayer")) return;
    GameState* state = GameState::getInstance();
    state->signLayerShowing = true;
    // Without its screen there is no sign-in to wait for.
    if (!hall_.openScreen("SignLayer", "signLayer", kSignZ)) state->signLayerShowing = false;
}

void HallSign::followToday() {
    GameState* state = GameState::getInstance();
    // A popup, a drag or the tutorial keeps the new day waiting; so does a task, whose day the
    // calendar must keep until it ends.
    if (GameState::inputLocked() || state->gameModel != GAME_MODEL::Normal || state->tutorialStep != -1) {
        hall_.scheduleOnce([this](float) { followToday(); }, kNewDayRetry, "newDay");
        return;
    }
    // Timers run in the foreground only: coming back to it looks again too.
    const int64_t now = eng::WallClock::get().nowSeconds();
    const auto untilMidnight =
        static_cast<float>(DailySign::kSecondsPerDay - now % DailySign::kSecondsPerDay);
    hall_.scheduleOnce([this](float) { followToday(); }, untilMidnight + kNewDayRetry, "newDay");
    DailyTaskLayer* calendar = hall_.tasks().calendar();
    if (!calendar || !calendar->followToday()) return;
    hall_.tasks().showCalendarButton();
    // The new day's gift, as a cold start offers it; yesterday's sign-in, hidden once taken, makes way.
    if (eng::Node* old = hall_.getChildByName("signLayer"); old && !old->isVisible()) old->removeFromParent();
    open();
}
