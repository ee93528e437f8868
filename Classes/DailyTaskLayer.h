#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Classes/InputHolds.h"
#include "Classes/TaskCalendar.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneMembers.h"

namespace eng {
class Button;
}

// The task calendar screen, made once by the hall from the "DailyTaskLayer" scene file (type
// "DailyTaskLayer") and slid in and out: the day grid of the shown month (the current one or up to
// three earlier months of the year), the panel with the selected day's three tasks, and the start
// of a task. Its first child is the dim backdrop, its second the panel. The data is TaskCalendar's.
class DailyTaskLayer : public eng::Layer,
                       public eng::SceneMemberAssigner,
                       public eng::SceneSelectorResolver,
                       public eng::SceneLoadedListener {
  public:
    static const char* const kMonthNames[12];

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    // Takes today's date, loads the months and builds the grid of the current month.
    void onNodeLoaded(eng::Node* node) override;
    eng::Node* member(const std::string& name) const;
    eng::Node* backdrop() const;
    eng::Node* panel() const;

    void createData();
    int getPassTaskNum(int monthIndex, int dayIndex) const {
        return calendar.getPassTaskNum(monthIndex, dayIndex);
    }
    int getNoPassTaskNum() const { return calendar.getNoPassTaskNum(); }
    int getNowDay() const { return calendar.today; }
    // Takes today's date again; when the day has changed the calendar shows the new one as a fresh
    // load does (the current month, today selected, its months loaded) and the answer is true.
    bool followToday();

    // Starts task `index` (0..2) of the selected day: the calendar slides away and 0.8 s later the
    // task's board replaces the normal one and "openTask" goes out.
    void getThisTaskInfo(int index);
    // Hands a task to the game state: its goal count, board and (for a known type) goal values.
    static void saveTaskInfo(int propNum, int taskType, const std::vector<TaskDiceData>& board);
    // Lays the running task's board out again, its counters zeroed (a restart).
    static void reFreshTaskBoard();
    // One pre-filled die, placed as a restored die is, without a coin.
    static void createwithboard(int tag, int value);
    // The running task of the selected day is won: its mark is set and the month stored.
    void changeTaskState();

    // Today's date, its months and the current month's grid with today selected.
    void showToday();
    // The day grid of the shown month, then the panel.
    void createCalendarWithYM();
    // The selected day's tasks in the panel; stores the shown month.
    void reFreshPropUI();
    void selectAction(eng::Node* day);
    void UnSelectAction(eng::Node* day);
    // The pointing hand at the first task button, for ever until removed.
    void setBtn1Hand();
    void removeHand();
    // Slides the calendar away; its hold stays held (the caller lets go).
    void removeTask();
    // The calendar is shown, open and holds input: its buttons act until it slides away again (and
    // it is hidden once away).
    void setOpen();
    bool opened() const { return isOpen; }

    // The buttons.
    void xbtn(eng::Ref* sender, eng::Control::EventType event);
    void leftbtn(eng::Ref* sender, eng::Control::EventType event);
    void rightbtn(eng::Ref* sender, eng::Control::EventType event);
    void taskbtn(int number, eng::Control::EventType event);
    void onDayTapped(int day);

    // The shown month as an index into the month list (0 the current month) and its number.
    int shownMonthIndex() const { return monthOffset - 1; }
    int shownMonth() const { return calendar.month - monthOffset + 1; }
    eng::Button* dayButton(int day) const;
    // The selected day's tasks in the shown month, or null when that month is not loaded.
    const OneTaskData* shownTasks() const;

    TaskCalendar calendar;
    int monthOffset = 1;  // 1 the current month, up to 4
    int selectedDay = 1;

  private:
    bool isToday(int day) const;
    // The day's trophy for its won tasks, hidden when none is won.
    void showTrophy(eng::Node* day, int dayNumber) const;
    // The press feedback of a button (its glow and button members); the action runs on a touch that
    // ends inside while the calendar is open.
    void pressed(const std::string& glow, const std::string& button, eng::Control::EventType event,
                 const std::function<void(DailyTaskLayer&)>& action);
    // The selected day of the shown month, or null when it is not loaded.
    OneTaskData* selectedTasks();
    void goBack();
    void goForward();
    void close();
    void startTask(int number);

    bool isOpen = false;
    // Taken on opening; let go 0.6 s after closing, or once a started task's board is laid.
    InputHolds::Hold hold_;
    eng::SceneMembers members_{{"xTop",     "xDown",     "leftTop",   "leftDown",  "rigthTop",  "rightDown",
                                "monthLb",  "dayParent", "TaskIcon1", "TaskIcon2", "TaskIcon3", "TaskLb1",
                                "TaskLb2",  "TaskLb3",   "btn1",      "btn2",      "btn3",      "btn1Top",
                                "btn1Down", "btn2Top",   "btn2Down",  "btn3Top",   "btn3Down",  "TaskCoin",
                                "TaskType", "gray2",     "gray3",     "Color"}};
};
