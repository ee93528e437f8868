// The task calendar's data: month lengths, the weekday of the first, generated days and boards, the
// break-up of groups, the stored month's JSON and the months loaded for a date.
#include <string>
#include <vector>

#include "Classes/SettingsKeys.h"
#include "Classes/TaskCalendar.h"
#include "engine/platform/Random.h"
#include "support/Dates.h"
#include "support/EngineTest.h"
#include "support/Text.h"

namespace {

// Tags read as row times ten plus column, with columns 0 to 4. Three joined dice of one value need
// a middle die that touches the other two, so a die with two equal neighbours is enough to find
// any group of three or more. With 7s at 21, 22 and 23, the die at 22 sees gaps of -1 and +1 and
// counts two.
bool touchesTwoOfItsValue(const std::vector<TaskDiceData>& board) {
    for (const TaskDiceData& die : board) {
        int same = 0;
        for (const TaskDiceData& other : board) {
            const int gap = other.tag - die.tag;
            // The column tests keep a step of one inside its row: from 10 a gap of -1 would reach
            // 9, and 10 % 10 > 0 rejects it. Steps of ten need no such test, because a place off
            // the board has no die in the list.
            const bool beside =
                (gap == 1 && die.tag % 10 < 4) || (gap == -1 && die.tag % 10 > 0) || gap == 10 || gap == -10;
            // The comparison is evaluated before the addition, so each equal neighbour adds 1. A
            // die meets itself here with a gap of 0, which is not beside, and does not count
            // itself.
            same += beside && other.diceType == die.diceType;
        }
        if (same >= 2) return true;
    }
    return false;
}

// The century years carry the rule: 2100 and 1900 divide by 100 but not by 400 and keep 28 days in
// February, while 2000 divides by 400 and has 29.
TEST(TaskCalendarDates, MonthLengthsFollowTheGregorianLeapRule) {
    const struct {
        int year, month, days;
    } cases[] = {{2026, 1, 31}, {2026, 4, 30}, {2026, 6, 30}, {2026, 9, 30}, {2026, 11, 30}, {2026, 12, 31},
                 {2026, 2, 28}, {2024, 2, 29}, {2100, 2, 28}, {2000, 2, 29}, {1900, 2, 28}};
    for (const auto& c : cases)
        EXPECT_EQ(TaskCalendar::getMonthDays(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Weekdays run from 1 for Sunday to 7 for Saturday, not from 0. The first of February 2026 is a
// Sunday and gives 1, the first of August 2026 is a Saturday and gives 7. The calendar grid
// multiplies this number directly into a column position.
TEST(TaskCalendarDates, FirstWeekdayCountsFromSunday) {
    const struct {
        int year, month, weekday;
    } cases[] = {{2026, 12, 3}, {2024, 1, 2}, {2026, 2, 1}, {2026, 8, 7}, {2000, 3, 4}, {2100, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TaskCalendar::getMonthFirst(c.year, c.month), c.weekday) << c.year << "-" << c.month;
}

TEST(TaskCalendarBoards, CheckRepeatColorBreaksGroupsAndWrapsSevenToOne) {
    // 7 between two 7s becomes 1; the walk restarts, and the 7 at 22 now sits between 21 (7) and 23 (7)
    // no more, since 21 is 1.
    std::vector<TaskDiceData> row = {{21, 7}, {22, 7}, {23, 7}};
    TaskCalendar::checkRepeatColor(row);
    EXPECT_EQ(row[0].diceType, 7);
    EXPECT_EQ(row[1].diceType, 1);
    EXPECT_EQ(row[2].diceType, 7);

    // Across the end of a row is no neighbour: 4 and 5 are not beside each other, nor 9 and 10.
    std::vector<TaskDiceData> rowEnds = {{4, 3}, {3, 3}, {10, 3}, {11, 2}};
    // The 3s at 4 and 3 are real neighbours, but they are only a pair, and a pair may stay. The 3
    // at 10 touches only the 2 at 11.
    TaskCalendar::checkRepeatColor(rowEnds);
    EXPECT_EQ(rowEnds[0].diceType, 3);
    EXPECT_EQ(rowEnds[2].diceType, 3);

    // A change that makes a new group behind it is caught by the walk from the head.
    std::vector<TaskDiceData> chain = {{0, 2}, {1, 3}, {2, 2}, {11, 2}, {12, 2}};
    // The 2 at 12 starts out touching the 2s at 2 and 11, so this board does hold a group. The
    // check is on the outcome, no group left, and not on which die was changed.
    TaskCalendar::checkRepeatColor(chain);
    EXPECT_FALSE(touchesTwoOfItsValue(chain));
}

TEST(TaskCalendarBoards, GeneratedBoardsUseATemplateAndNeverStartWithAGroup) {
    // Boards are compared with these lists element by element, so the order of the tags matters as
    // well as the set. A new or reordered template in the calendar has to be copied here in the
    // same order.
    const std::vector<std::vector<int>> templates = {
        {21, 22, 23, 12, 32},
        {0, 1, 2, 3, 4, 10, 11, 12, 13, 14},
        {30, 31, 32, 33, 34, 40, 41, 42, 43, 44},
        {4, 3, 14, 2, 13, 24, 1, 12, 23, 34},
        {40, 30, 41, 20, 31, 42, 10, 21, 32, 43},
        {40, 41, 42, 43, 44, 34, 24, 14, 4, 3, 2, 1, 0, 10, 20, 30},
    };
    std::vector<int> seen(templates.size(), 0);
    // A fixed seed makes the 600 draws the same on every run, so the later check that each
    // template turned up cannot fail by chance on one run and pass on the next.
    eng::Random::seed(7);
    for (int i = 0; i < 600; ++i) {
        const std::vector<TaskDiceData> board = TaskCalendar::getDiceData();
        std::vector<int> tags;
        for (const TaskDiceData& d : board) {
            tags.push_back(d.tag);
            ASSERT_GE(d.diceType, 1);
            ASSERT_LE(d.diceType, 7);
        }
        // The search ends at templates.size() when nothing matches. The fatal check after it must
        // stay ahead of the increment, which would otherwise write past the end of seen.
        size_t which = 0;
        while (which < templates.size() && templates[which] != tags) ++which;
        ASSERT_LT(which, templates.size()) << "a board on no template";
        ++seen[which];
        ASSERT_FALSE(touchesTwoOfItsValue(board)) << "board " << i << " of template " << which;
    }
    for (size_t t = 0; t < templates.size(); ++t) EXPECT_GT(seen[t], 0) << "template " << t << " never drawn";
}

// The three tasks of a day draw from separate type ranges: 1 to 5 for the first, 7 to 10 for the
// second, and 6 or 11 for the third, whose count is fixed at 3. The loop shows only that draws
// stay inside the ranges, not that every value is reached.
TEST(TaskCalendarBoards, DaysDrawEachTaskWithinItsRanges) {
    eng::Random::seed(11);
    for (int i = 0; i < 200; ++i) {
        const OneTaskData day = TaskCalendar::getTaskData();
        EXPECT_GE(day.propNum[0], 3);
        EXPECT_LE(day.propNum[0], 6);
        EXPECT_GE(day.taskType[0], 1);
        EXPECT_LE(day.taskType[0], 5);
        EXPECT_GE(day.propNum[1], 5);
        EXPECT_LE(day.propNum[1], 10);
        EXPECT_GE(day.taskType[1], 7);
        EXPECT_LE(day.taskType[1], 10);
        EXPECT_EQ(day.propNum[2], 3);
        EXPECT_TRUE(day.taskType[2] == 6 || day.taskType[2] == 11);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(day.isPass[k]);
            EXPECT_FALSE(day.diceData[k].empty());
        }
    }
}

// A goal is a pair of dice values, and a second value of 0 means that the task has just one goal:
// type 3 gives (3, 0), type 8 gives (3, 1). Types run from 1 to 11, and the numbers just outside
// give an empty result instead of a pair.
TEST(TaskCalendarBoards, GoalTableAndTypesOutsideIt) {
    EXPECT_EQ(TaskCalendar::goalValues(3), std::make_pair(3, 0));
    EXPECT_EQ(TaskCalendar::goalValues(8), std::make_pair(3, 1));
    EXPECT_EQ(TaskCalendar::goalValues(11), std::make_pair(6, 5));
    EXPECT_FALSE(TaskCalendar::goalValues(0));
    EXPECT_FALSE(TaskCalendar::goalValues(12));
}

TEST(TaskCalendarJson, WritesTheStoredFormatAndReadsItBack) {
    DayTaskData day;
    day.tasks.isPass = {true, false, false};
    day.tasks.propNum = {4, 7, 3};
    day.tasks.taskType = {2, 9, 11};
    // The middle task has an empty board on purpose, so that an empty list has to survive the
    // round trip too.
    day.tasks.diceData = {std::vector<TaskDiceData>{{21, 3}}, {}, std::vector<TaskDiceData>{{0, 7}, {1, 1}}};
    const std::string text = TaskCalendar::turnData({day});
    const std::string head = "{\n    \"allMonthData\": [\n        {\n            \"isPass\": [\n";
    // The head is compared character by character, which pins the line breaks and the four-space
    // indent of the stored text as well as its member names.
    EXPECT_EQ(text.substr(0, head.size()), head);
    for (const char* member :
         {"\"pass\": true", "\"num\": 7", "\"type\": 11", "\"tag\": 21", "\"diceType\": 3"})
        EXPECT_NE(text.find(member), std::string::npos) << member;
    // Members of a day in their order.
    EXPECT_LT(text.find("isPass"), text.find("propNum"));
    EXPECT_LT(text.find("propNum"), text.find("taskType"));
    EXPECT_LT(text.find("taskType"), text.find("diceData"));

    const std::vector<DayTaskData> back = TaskCalendar::reTurnData(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].tasks.isPass, day.tasks.isPass);
    EXPECT_EQ(back[0].tasks.propNum, day.tasks.propNum);
    EXPECT_EQ(back[0].tasks.taskType, day.tasks.taskType);
    ASSERT_EQ(back[0].tasks.diceData[2].size(), 2u);
    EXPECT_EQ(back[0].tasks.diceData[2][0].tag, 0);
    EXPECT_EQ(back[0].tasks.diceData[2][0].diceType, 7);
    // Writing what was read gives the same text again, so loading and saving a month does not
    // alter it.
    EXPECT_EQ(TaskCalendar::turnData(back), text);
}

TEST(TaskCalendarJson, DamagedTextReadsAsNoDays) {
    const std::string good = TaskCalendar::turnData({DayTaskData{TaskCalendar::getTaskData()}});
    auto replaced = [&good](const std::string& from, const std::string& to) {
        return replacedOnce(good, from, to);
    };
    // Each entry breaks the text in another way: a wrong root, a wrong member type, half a
    // document, a number where a boolean belongs, a renamed member. The last is nested 100000
    // deep, where a parser that recurses for each level without a limit could exhaust the stack.
    const std::string damaged[] = {
        "",
        "not json",
        "[]",
        "{}",
        "{\"allMonthData\": 3}",
        good.substr(0, good.size() / 2),
        replaced("\"pass\": false", "\"pass\": 0"),
        replaced("\"isPass\"", "\"isPast\""),
        replaced("\"num\"", "\"number\""),
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const std::string& text : damaged)
        EXPECT_TRUE(TaskCalendar::reTurnData(text).empty()) << text.substr(0, 80);
}

// A stored month that could not be played is damage too: a goal outside the table, a count the
// counters never reach, two dice on one station.
TEST(TaskCalendarJson, MonthsThatCannotBePlayedReadAsNoDays) {
    DayTaskData day;
    day.tasks.propNum = {4, 7, 3};
    day.tasks.taskType = {2, 9, 11};
    day.tasks.diceData = {std::vector<TaskDiceData>{{21, 3}, {22, 5}}, {}, {}};
    const std::string good = TaskCalendar::turnData({day});
    // The unchanged month must read back first. Only then does an empty result below come from the
    // one value that was replaced.
    ASSERT_EQ(TaskCalendar::reTurnData(good).size(), 1u);
    const std::pair<const char*, const char*> changes[] = {
        {"\"type\": 2", "\"type\": 0"}, {"\"type\": 11", "\"type\": 12"},      {"\"num\": 4", "\"num\": 0"},
        {"\"num\": 4", "\"num\": -3"},  {"\"num\": 4", "\"num\": 2147483647"}, {"\"tag\": 22", "\"tag\": 21"},
    };
    for (const auto& [from, to] : changes) {
        SCOPED_TRACE(to);
        EXPECT_TRUE(TaskCalendar::reTurnData(replacedOnce(good, from, to)).empty());
    }
    // The valid month is followed by a zero byte and more text. A reader that took the text as a C
    // string would stop at the zero and accept it, so the full length has to be parsed.
    EXPECT_TRUE(TaskCalendar::reTurnData(good + std::string(1, '\0') + "{}").empty());
}

class TaskCalendarMonths : public EngineTest {
  protected:
    // Acts as a fresh start of the calendar on a given date. The clock is set first because
    // readToday takes the date from it, and createData then loads or generates the months for that
    // date.
    TaskCalendar on(int year, int month, int day) {
        clock().set(noon(year, month, day));
        TaskCalendar calendar;
        calendar.readToday();
        calendar.createData();
        return calendar;
    }
    static std::string stored(int year, int month) {
        return eng::Settings::getInstance().getStringForKey(SettingsKeys::Task(year, month), "");
    }
};

TEST_F(TaskCalendarMonths, TodayIsTheUtcDate) {
    // Noon less twelve hours is midnight on the first of March, and one second less is 23:59:59 on
    // 28 February, as 2026 is no leap year.
    clock().set(noon(2026, 3, 1) - 12 * 3600 - 1);  // one second before midnight UTC
    TaskCalendar calendar;
    calendar.readToday();
    EXPECT_EQ(calendar.year, 2026);
    EXPECT_EQ(calendar.month, 2);
    EXPECT_EQ(calendar.today, 28);
}

TEST_F(TaskCalendarMonths, LoadsTheMonthsOfThisYearUpToThreeBack) {
    const struct {
        int month;
        std::vector<int> loaded;
    } cases[] = {{1, {1}}, {2, {2, 1}}, {4, {4, 3, 2, 1}}, {12, {12, 11, 10, 9}}};
    for (const auto& c : cases) {
        // Index 0 is the current month and each further index is one month earlier, so for April
        // months[3] is January. The year 2100 makes February's 28 days part of the check.
        const TaskCalendar calendar = on(2100, c.month, 10);
        ASSERT_EQ(calendar.months.size(), c.loaded.size()) << "month " << c.month;
        for (size_t i = 0; i < c.loaded.size(); ++i) {
            EXPECT_EQ(calendar.months[i].size(),
                      static_cast<size_t>(TaskCalendar::getMonthDays(2100, c.loaded[i])));
            EXPECT_EQ(TaskCalendar::reTurnData(stored(2100, c.loaded[i])).size(), calendar.months[i].size());
        }
    }
    EXPECT_EQ(stored(2099, 12), "");  // never the year before
    EXPECT_EQ(on(2100, 3, 1).months[1].size(), 28u);
}

TEST_F(TaskCalendarMonths, TheSameDayShowsTheSameTasksAfterARestart) {
    const TaskCalendar first = on(2026, 12, 24);
    const std::string text = stored(2026, 12);
    // If the month were generated again, the new seed would give other tasks, so equal text shows
    // that the stored month was read.
    eng::Random::seed(999);  // another run draws other numbers
    const TaskCalendar again = on(2026, 12, 24);
    EXPECT_EQ(stored(2026, 12), text);
    EXPECT_EQ(TaskCalendar::turnData(again.months[0]), TaskCalendar::turnData(first.months[0]));
}

TEST_F(TaskCalendarMonths, AShortOrDamagedStoredMonthIsGeneratedAgain) {
    const TaskCalendar first = on(2026, 12, 24);
    std::vector<DayTaskData> shortMonth = first.months[0];
    // December has 31 days. This text is valid JSON with valid days, so only the count of days can
    // give it away.
    shortMonth.resize(30);
    const std::pair<const char*, std::string> damaged[] = {{"short", TaskCalendar::turnData(shortMonth)},
                                                           {"cut", stored(2026, 12).substr(0, 500)}};
    for (const auto& [what, text] : damaged) {
        eng::Settings::getInstance().setStringForKey(SettingsKeys::Task(2026, 12), text);
        const TaskCalendar again = on(2026, 12, 24);
        EXPECT_EQ(again.months[0].size(), 31u) << what;
        EXPECT_EQ(TaskCalendar::reTurnData(stored(2026, 12)).size(), 31u) << what;
    }
}

TEST_F(TaskCalendarMonths, CountsWonAndOpenTasksAndStoresMarks) {
    TaskCalendar calendar = on(2026, 12, 24);
    calendar.months[0][23].tasks.isPass = {true, false, true};
    // Both indices start at 0, so day 24 is index 23. The count of open tasks takes no index and
    // works on today, which is the same day here: three tasks less two won leaves one. An index
    // outside the loaded days or months gives 0.
    EXPECT_EQ(calendar.getPassTaskNum(0, 23), 2);
    EXPECT_EQ(calendar.getNoPassTaskNum(), 1);
    EXPECT_EQ(calendar.getPassTaskNum(0, 40), 0);
    EXPECT_EQ(calendar.getPassTaskNum(5, 0), 0);
    calendar.saveMonth(0);
    // A new calendar is built from the settings, so the marks can only have come through
    // saveMonth.
    EXPECT_EQ(on(2026, 12, 24).getPassTaskNum(0, 23), 2);
}

}  // namespace
