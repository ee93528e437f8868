/*
 * Generates, stores and reloads the daily tasks of the current month and up to three months before
 * it in the same year. readToday must come first, since createData takes the year and month from
 * it. createData reads each month's JSON text through reTurnData, and where that gives too few
 * days it builds new ones with getTaskData and stores them through turnData. The results sit in
 * `months`, indexed by how many months back they lie, and the counting methods and saveMonth work
 * on that list.
 */
#include "Classes/TaskCalendar.h"

#include <ctime>
#include <set>

#include "Classes/SaveRecord.h"
#include "Classes/SettingsKeys.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "rapidjson/document.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {
// The highest die value: boards are drawn from 1 to this, checkRepeatColor wraps from it back to
// 1, and stored dice above it are refused.
constexpr int kMagicBox = 7;

// First and second goal value of task types 1..11 (0 = none).
constexpr std::pair<int, int> kGoals[TaskCalendar::kMaxTaskType] = {
    {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {1, 2}, {3, 1}, {1, 4}, {5, 3}, {6, 5}};

// Station tags of the six board templates, in filling order.
const std::vector<int> kTemplates[] = {
    {21, 22, 23, 12, 32},                                         // a plus in the middle
    {0, 1, 2, 3, 4, 10, 11, 12, 13, 14},                          // the top two rows
    {30, 31, 32, 33, 34, 40, 41, 42, 43, 44},                     // the bottom two rows
    {4, 3, 14, 2, 13, 24, 1, 12, 23, 34},                         // a diagonal band
    {40, 30, 41, 20, 31, 42, 10, 21, 32, 43},                     // the other diagonal band
    {40, 41, 42, 43, 44, 34, 24, 14, 4, 3, 2, 1, 0, 10, 20, 30},  // the outer ring
};

// How each task index draws its goal count and type.
struct TaskDraw {
    // Both ends are included, so {3, 3} always gives 3.
    int propMin, propMax;
    int (*type)();
};
// The first task asks for 3 to 6 dice of one value from 1 to 5. The second asks for 5 to 10 with a
// type from 7 to 10, which are types with two goal values. The third asks for 3, with even odds of
// type 11 (values 6 and 5) or type 6 (value 6 alone).
const TaskDraw kTaskDraws[OneTaskData::kTasks] = {
    {3, 6, [] { return eng::Random::uniformInt(1, 5); }},
    {5, 10, [] { return eng::Random::uniformInt(7, 10); }},
    {3, 3, [] { return eng::Random::uniformInt(0, 1) == 1 ? 11 : 6; }},
};

// Tags are 10 x row + column, so a gap of 1 is the next column and a gap of 10 the next row: 22
// touches 21, 23, 12 and 32.
int sameValuedNeighbours(const std::vector<TaskDiceData>& board, size_t at) {
    const TaskDiceData& die = board[at];
    int count = 0;
    for (size_t i = 0; i < board.size(); ++i) {
        if (i == at || board[i].diceType != die.diceType) continue;
        const int gap = board[i].tag - die.tag;
        const bool touching = gap == 1 || gap == -1 || gap == 10 || gap == -10;
        // Across a row's end (4 and 5, 9 and 10) is no neighbour: only real station tags count.
        if (touching && SaveRecord::isStationTag(board[i].tag)) ++count;
    }
    return count;
}

// One task's members of a stored day, each an array of three objects of the right kind.
// The goal table's task types, and the most goal dice a stored task may ask for.
constexpr int kFirstTaskType = 1, kLastTaskType = 11;
constexpr int kMostGoalDice = 99;

// Stops at the first fault and may leave `out` half filled, so the caller must drop it on false.
// `out` has to arrive with empty boards, because dice are appended to them.
bool readTasks(const rapidjson::Value& day, OneTaskData& out) {
    // Checking the length here is what makes the indexing by k below valid.
    auto list = [&day](const char* name) -> const rapidjson::Value* {
        auto member = day.FindMember(name);
        if (member == day.MemberEnd() || !member->value.IsArray() ||
            member->value.Size() != OneTaskData::kTasks)
            return nullptr;
        return &member->value;
    };
    const rapidjson::Value* pass = list("isPass");
    const rapidjson::Value* num = list("propNum");
    const rapidjson::Value* type = list("taskType");
    const rapidjson::Value* dice = list("diceData");
    if (!pass || !num || !type || !dice) return false;
    // The object test comes first because rapidjson's FindMember may be used on objects only.
    auto field = [](const rapidjson::Value& entry, const char* name) -> const rapidjson::Value* {
        if (!entry.IsObject()) return nullptr;
        auto member = entry.FindMember(name);
        return member == entry.MemberEnd() ? nullptr : &member->value;
    };
    for (rapidjson::SizeType k = 0; k < OneTaskData::kTasks; ++k) {
        const rapidjson::Value* p = field((*pass)[k], "pass");
        const rapidjson::Value* n = field((*num)[k], "num");
        const rapidjson::Value* t = field((*type)[k], "type");
        if (!p || !p->IsBool() || !n || !n->IsInt() || !t || !t->IsInt() || !(*dice)[k].IsArray())
            return false;
        // Only a task that can be played: a goal of the table and a count the counters can reach.
        if (t->GetInt() < kFirstTaskType || t->GetInt() > kLastTaskType || n->GetInt() < 1 ||
            n->GetInt() > kMostGoalDice)
            return false;
        out.isPass[k] = p->GetBool();
        out.propNum[k] = n->GetInt();
        out.taskType[k] = t->GetInt();
        // Made anew for each task, so station 12 may appear in all three boards but not twice in
        // one.
        std::set<int> taken;
        for (const rapidjson::Value& d : (*dice)[k].GetArray()) {
            const rapidjson::Value* tag = field(d, "tag");
            const rapidjson::Value* value = field(d, "diceType");
            if (!tag || !tag->IsInt() || !value || !value->IsInt()) return false;
            if (!SaveRecord::isStationTag(tag->GetInt()) || value->GetInt() < 1 ||
                value->GetInt() > kMagicBox)
                return false;
            if (!taken.insert(tag->GetInt()).second) return false;  // one die a station
            out.diceData[k].push_back({tag->GetInt(), value->GetInt()});
        }
    }
    return true;
}
}  // namespace

int TaskCalendar::getMonthDays(int year, int month) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            // Century years are leap years only when 400 divides them: 2000 has 29 days, 1900 has
            // 28.
            return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
        default:
            return 31;
    }
}

int TaskCalendar::getMonthFirst(int year, int month) {
    int y = year, m = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year, where it can't shift the months ahead of it.
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    constexpr int d = 1;
    const int monthTerm = static_cast<int>(m * 2.6 + 1.6);
    // For January 2024, y is 2023 and m is 13, so monthTerm is 35 and the sum is 2023 + 1 + 505 -
    // 20 + 5 + 35 = 2549. The remainder by 7 is 1, and adding 1 gives 2, a Monday.
    return (y + d + y / 4 - y / 100 + y / 400 + monthTerm) % 7 + 1;
}

std::optional<std::pair<int, int>> TaskCalendar::goalValues(int taskType) {
    if (taskType < 1 || taskType > kMaxTaskType) return std::nullopt;
    // Types count from 1 and the table from 0: type 8 reads entry 7, the values 3 and 1.
    return kGoals[taskType - 1];
}

OneTaskData TaskCalendar::getTaskData() {
    OneTaskData day;
    for (int k = 0; k < OneTaskData::kTasks; ++k) {
        day.propNum[k] = eng::Random::uniformInt(kTaskDraws[k].propMin, kTaskDraws[k].propMax);
        day.taskType[k] = kTaskDraws[k].type();
        day.isPass[k] = false;
        day.diceData[k] = getDiceData();
    }
    return day;
}

std::vector<TaskDiceData> TaskCalendar::getDiceData() {
    // The upper bound follows the size of the table, so a template added there is drawn without a
    // change here.
    const std::vector<int>& tags =
        kTemplates[eng::Random::uniformInt(0, static_cast<int>(std::size(kTemplates)) - 1)];
    std::vector<TaskDiceData> board;
    for (int tag : tags) board.push_back({tag, eng::Random::uniformInt(1, kMagicBox)});
    checkRepeatColor(board);
    return board;
}

// A connected group of three or more equal dice has at least one die with two equal neighbours, so
// testing for two breaks up such groups and leaves plain pairs alone. With 7, 7, 7 on tags 0, 1, 2
// the first die passes with one neighbour, the middle one has two and wraps to 1, and the board
// ends as 7, 1, 7.
void TaskCalendar::checkRepeatColor(std::vector<TaskDiceData>& board) {
    for (size_t i = 0; i < board.size();) {
        if (sameValuedNeighbours(board, i) >= 2) {
            board[i].diceType = board[i].diceType == kMagicBox ? 1 : board[i].diceType + 1;
            i = 0;  // a change may make a group elsewhere: walk again from the head
        } else {
            ++i;
        }
    }
}

std::string TaskCalendar::turnData(const std::vector<DayTaskData>& days) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    // Writes one list of three single-member objects, such as "propNum": [{"num": 4}, ...]. The
    // `write` callback must emit exactly one value, since it runs between the key and the end of
    // the object.
    auto perTask = [&w](const char* list, const char* name, auto write) {
        w.Key(list);
        w.StartArray();
        for (int k = 0; k < OneTaskData::kTasks; ++k) {
            w.StartObject();
            w.Key(name);
            write(k);
            w.EndObject();
        }
        w.EndArray();
    };
    w.StartObject();
    w.Key("allMonthData");
    w.StartArray();
    for (const DayTaskData& day : days) {
        const OneTaskData& t = day.tasks;
        w.StartObject();
        perTask("isPass", "pass", [&](int k) { w.Bool(t.isPass[k]); });
        perTask("propNum", "num", [&](int k) { w.Int(t.propNum[k]); });
        perTask("taskType", "type", [&](int k) { w.Int(t.taskType[k]); });
        w.Key("diceData");
        w.StartArray();
        // Boards are written in task order with no index of their own; readTasks matches them to
        // tasks by position.
        for (const std::vector<TaskDiceData>& board : t.diceData) {
            w.StartArray();
            for (const TaskDiceData& d : board) {
                w.StartObject();
                w.Key("tag");
                w.Int(d.tag);
                w.Key("diceType");
                w.Int(d.diceType);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// All or nothing: one unreadable day makes the whole month read as empty, so a caller never gets
// days shifted against their dates.
std::vector<DayTaskData> TaskCalendar::reTurnData(const std::string& text) {
    rapidjson::Document doc;
    std::string problem;
    if (!eng::parseJson(text, doc, problem) || !doc.IsObject()) return {};
    auto all = doc.FindMember("allMonthData");
    if (all == doc.MemberEnd() || !all->value.IsArray()) return {};
    std::vector<DayTaskData> days;
    for (const rapidjson::Value& stored : all->value.GetArray()) {
        DayTaskData day;
        if (!stored.IsObject() || !readTasks(stored, day.tasks)) return {};
        days.push_back(std::move(day));
    }
    return days;
}

void TaskCalendar::readToday() {
    const std::time_t now = static_cast<std::time_t>(eng::WallClock::get().nowSeconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The C library counts years from 1900 and months from 0, so 124 and 2 become March 2024.
    year = utc.tm_year + 1900;
    month = utc.tm_mon + 1;
    today = utc.tm_mday;
}

void TaskCalendar::createData() {
    months.clear();
    for (int back = 0; back <= kMonthsBack; ++back) {
        // In February this gives 2, then 1, then 0, which ends the loop with two months loaded.
        // Before readToday the month is 0, and nothing is loaded at all.
        const int m = month - back;
        if (m < 1) break;  // earlier years are never shown
        // Kept in a named string so that the pointer from c_str() stays valid for as long as
        // `stored` is used.
        const std::string key = SettingsKeys::Task(year, m);
        const TextSetting stored{key.c_str(), ""};
        const int length = getMonthDays(year, m);
        const std::string text = readSetting(stored);
        std::vector<DayTaskData> days = reTurnData(text);
        if (static_cast<int>(days.size()) < length) {
            // A month stored short or damaged is made again rather than shown broken.
            if (!text.empty())
                LOG_WARN("task calendar: the stored month %s is damaged; it is generated again", key.c_str());
            // Days that could still be read are dropped too, with their pass marks, so the month
            // is made in one piece.
            days.clear();
            for (int d = 1; d <= length; ++d) days.push_back({getTaskData()});
            // Stored at once, because the draws are random and a later load must find the same
            // tasks.
            writeSetting(stored, turnData(days));
        }
        days.resize(static_cast<size_t>(length));  // extra stored days have no date to stand on
        months.push_back(std::move(days));
    }
}

// The key is worked out from the current year and month, so these must still be the ones
// createData used. If readToday has moved on to a new month since then, createData has to run
// again before saving.
void TaskCalendar::saveMonth(int index) const {
    if (index < 0 || index >= static_cast<int>(months.size())) return;
    const std::string key = SettingsKeys::Task(year, month - index);
    writeSetting(TextSetting{key.c_str(), ""}, turnData(months[static_cast<size_t>(index)]));
}

// Both indexes count from 0, so the day index is the date less one. The pointer leads into
// `months` and is no longer valid after createData rebuilds it.
const OneTaskData* TaskCalendar::day(int monthIndex, int dayIndex) const {
    if (monthIndex < 0 || monthIndex >= static_cast<int>(months.size())) return nullptr;
    const std::vector<DayTaskData>& days = months[static_cast<size_t>(monthIndex)];
    if (dayIndex < 0 || dayIndex >= static_cast<int>(days.size())) return nullptr;
    return &days[static_cast<size_t>(dayIndex)].tasks;
}

int TaskCalendar::countMarks(int monthIndex, int dayIndex, bool passed) const {
    const OneTaskData* d = day(monthIndex, dayIndex);
    if (!d) return 0;
    int count = 0;
    // The comparison adds 1 or 0: marks of true, false, true give 2 for passed and 1 for not
    // passed.
    for (bool mark : d->isPass) count += mark == passed;
    return count;
}

int TaskCalendar::getPassTaskNum(int monthIndex, int dayIndex) const {
    return countMarks(monthIndex, dayIndex, true);
}

int TaskCalendar::getNoPassTaskNum() const {
    // Before readToday `today` is 0, so the index is -1 and the count is 0.
    return countMarks(0, today - 1, false);
}
