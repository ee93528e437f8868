#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/DayTaskData.h"

// The data behind the task calendar: today's UTC date, the loaded months (entry 0 the current month,
// entry 1 the month before, up to three earlier months of the same year), their generation and their
// JSON text under "Task%d%d" in the settings store. No scene: the calendar screen shows it.
class TaskCalendar {
  public:
    static constexpr int kMonthsBack = 3;  // earlier months that may be shown
    static constexpr int kMaxTaskType = 11;

    // Days in that month of the Gregorian calendar.
    static int getMonthDays(int year, int month);
    // Weekday of the month's first day: 1 Sunday, 2 Monday, ..., 7 Saturday.
    static int getMonthFirst(int year, int month);
    // The goal values (first, second; second 0 = one goal) of a task type; none outside 1..11.
    static std::optional<std::pair<int, int>> goalValues(int taskType);

    // A fresh day: three tasks, none won, each with its own board (shared random engine).
    static OneTaskData getTaskData();
    // A fresh pre-filled board: one of six templates with random values, groups broken up.
    static std::vector<TaskDiceData> getDiceData();
    // Changes values in place until no die touches two dice of its own value.
    static void checkRepeatColor(std::vector<TaskDiceData>& board);

    // A month as its stored JSON text, and back. A text that is not such a month reads as no days.
    static std::string turnData(const std::vector<DayTaskData>& days);
    static std::vector<DayTaskData> reTurnData(const std::string& text);

    // Takes today's date from the wall clock, read as UTC.
    void readToday();
    // Loads the current month and the earlier ones of the year into `months`, generating (and
    // storing) each month that is not stored whole.
    void createData();
    // Stores months[index] under its key.
    void saveMonth(int index) const;

    // Won (pass marks true) and not-won tasks of a day; 0 for a day that is not loaded.
    int getPassTaskNum(int monthIndex, int dayIndex) const;
    int getNoPassTaskNum() const;  // today in the current month

    int year = 0, month = 0, today = 0;
    std::vector<std::vector<DayTaskData>> months;

  private:
    const OneTaskData* day(int monthIndex, int dayIndex) const;
    int countMarks(int monthIndex, int dayIndex, bool passed) const;
};
