#pragma once
#include "Classes/InputHolds.h"
#include "engine/core/Ref.h"
#include "engine/ui/Control.h"

class DailyTaskLayer;
class GameHallLayer;
enum class GAME_MODEL;

namespace eng {
class Ref;
class Sprite;
}  // namespace eng

// The task calendar on the hall and task play: a task's board, its goal counters, its win, its
// restart and the way back to normal play.
class HallTasks {
  public:
    explicit HallTasks(GameHallLayer& hall);
    ~HallTasks();
    // Switches the hall to normal play (the saved normal game comes back) or to task play (the task's
    // board is already laid: counters, a start score, the banner and the first piece).
    void changeGameModel(GAME_MODEL model);
    // A die leaving the board in a merge (its fragment, value and index in the group): in task play it
    // may fly to a goal counter instead of the jar. True when the task took it.
    bool taskCollectMove(eng::Sprite* die, int value, int index);
    // The goal a merged die of this value counts for in task play (1 or 2), 0 when none.
    int taskGoalFor(int value) const;
    // Redraws the goal counters; a task whose counters are full is won once.
    void refreshTaskNum();
    // The task in play has reached its goal: its win is under way.
    bool taskWon() const;
    // The coins a won task of that index (0..2) pays; they are credited as the win is shown.
    static int taskReward(int taskIndex);
    // Restarts the running task on its own board, with a new start score.
    void taskRefresh();
    // Leaves task play for the saved normal game, and the calendar comes back.
    void taskClose();
    // The calendar button and the calendar screen, once, at set-up.
    void initCalendar();
    // Slides the calendar in over a blur of the screen.
    void addTaskLayer();
    // Today's day and today's tasks not yet won, on the calendar button.
    void showCalendarButton();
    // The calendar button ("calendarbtn"), the leave-task ("taskClosebtn") and the restart-task
    // ("taskRefreshbtn") buttons: nothing while a popup holds input.
    void calendarBtn(eng::Ref* sender, eng::Control::EventType event);
    void taskCloseBtn(eng::Ref* sender, eng::Control::EventType event);
    void taskRefreshBtn(eng::Ref* sender, eng::Control::EventType event);
    // The calendar opens by itself once in the player's life, when a new game or the sign-in allows.
    void autoOpenCalendar();
    // The calendar, "taskLayer" on the hall; null until set up, or when its scene file cannot be read.
    DailyTaskLayer* calendar() const;

  private:
    // The task is won: the win screen, the dice blown away, the coins, and back to normal play.
    void showTaskWin();
    // Leaving by the leave-task button: the dissolve, then the normal game.
    void leaveTask();

    GameHallLayer& hall_;
    eng::RefPtr<DailyTaskLayer> calendar_;
    // Task play's own hold: from the task's start to its first piece, and from a win, a loss, a restart
    // or leaving until play (or the calendar, which holds input itself) takes over.
    InputHolds::Hold taskHold_;
};
