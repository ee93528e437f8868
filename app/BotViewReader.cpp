/*
 * Files a dump's values into a BotView as they stream past. A stack of frames, one for an open
 * object or array, remembers where the next value goes: in an object the last key decides, in an
 * array the kind of list does. A value handler asks arriving() for that field, then writes through
 * the address that intAt(), numberAt() or boolAt() gives. Starting an object makes its part in the
 * view first, so the places for its members exist. Closing pops the frame, and closing the dump's
 * own object marks the reader complete.
 */
#include "app/BotViewReader.h"

#include <climits>
#include <iterator>
#include <string_view>

namespace dj {

namespace {

using Field = BotViewReader::Field;
using Member = BotViewReader::Member;

constexpr size_t kStations = BoardModel::kSize * BoardModel::kSize;
constexpr size_t kCalendarTasks = 3;  // a day's

// Each part's members in the order the dump writes them, so the next key is nearly always the one
// looked at first.
constexpr Member kDump[] = {
    {"time", Field::Time},
    {"score", Field::Score},
    {"bestScore", Field::BestScore},
    {"coins", Field::Coins},
    {"items", Field::Items},
    {"duckPercent", Field::DuckPercent},
    {"duck", Field::Duck},
    {"gameModel", Field::GameModel},
    {"inputLocked", Field::InputLocked},
    {"inputHolds", Field::Holds},
    {"tutorialStep", Field::TutorialStep},
    {"board", Field::Board},
    {"tray", Field::Tray},
    {"popups", Field::Popups},
    {"stations", Field::Stations},
    {"task", Field::Task},
    {"calendar", Field::Calendar},
};
constexpr Member kDie[] = {{"tag", Field::DieTag}, {"value", Field::DieValue}, {"coin", Field::DieCoin}};
constexpr Member kTray[] = {
    {"kind", Field::TrayKind},
    {"top", Field::TrayTop},
    {"down", Field::TrayDown},
    {"orientation", Field::TrayOrientation},
    {"settled", Field::TraySettled},
    {"x", Field::None},
    {"y", Field::None},
};
constexpr Member kStation[] = {{"tag", Field::StationTag}, {"occupied", Field::StationOccupied}};
constexpr Member kTask[] = {
    {"number", Field::TaskNumber},
    {"index", Field::TaskIndex},
    {"goal", Field::TaskGoal},
    {"values", Field::TaskValues},
    {"collected", Field::TaskCollectedList},
};
constexpr Member kCalendar[] = {
    {"open", Field::CalendarOpen},
    {"year", Field::CalendarYear},
    {"month", Field::CalendarMonth},
    {"today", Field::CalendarToday},
    {"shownMonth", Field::CalendarShownMonth},
    {"selectedDay", Field::CalendarSelectedDay},
    {"tasks", Field::CalendarTasks},
};
// The members passed over are named too, so that each key is the one looked at first.
constexpr Member kCalendarTask[] = {
    {"number", Field::CalendarTaskNumber}, {"type", Field::None},
    {"goal", Field::CalendarTaskGoal},     {"values", Field::None},
    {"won", Field::CalendarTaskWon},       {"locked", Field::CalendarTaskLocked},
};

// The elements of the list under a member; None for a list the view does not keep.
Field elementsOf(Field list) {
    // A list inside a list also falls to the default, so its elements are counted and dropped.
    switch (list) {
        case Field::Items:
            return Field::ItemCount;
        case Field::Holds:
            return Field::Hold;
        case Field::Board:
            return Field::Die;
        case Field::Popups:
            return Field::Popup;
        case Field::Stations:
            return Field::Station;
        case Field::TaskValues:
            return Field::TaskValue;
        case Field::TaskCollectedList:
            return Field::TaskCollected;
        case Field::CalendarTasks:
            return Field::CalendarTask;
        default:
            return Field::None;
    }
}

template <size_t N>
BotViewReader::Frame objectFrame(const Member (&members)[N]) {
    // A fresh frame's field is None, so a value before any known key goes nowhere. The non-null
    // `members` is what tells arriving() that this is an object and not a list.
    BotViewReader::Frame frame;
    frame.members = members;
    frame.memberCount = static_cast<uint8_t>(N);
    return frame;
}

}  // namespace

int* BotViewReader::intAt(Field field) {
    // The back() calls and the arrows below rely on StartObject() having made the part before its
    // members arrive. The address is good only until that list grows again, so callers write
    // through it at once.
    BotView& v = view_;
    // arriving() has already counted the current element, hence the minus one. In "values": [4, 6]
    // the 6 arrives with elements at 2 and goes to index 1; a third number would get index 2, fail
    // the size test and be passed over.
    const int element = depth_ > 0 ? frames_[static_cast<size_t>(depth_ - 1)].elements - 1 : 0;
    switch (field) {
        case Field::Score:
            return &v.score;
        case Field::BestScore:
            return &v.bestScore;
        case Field::Coins:
            return &v.coins;
        case Field::GameModel:
            return &v.gameModel;
        case Field::TutorialStep:
            return &v.tutorialStep;
        case Field::ItemCount:
            // arriving() has just appended a 0 for this element, so the last item is the one to
            // overwrite.
            return &v.items.back();
        case Field::DieTag:
            return &v.board.back().tag;
        case Field::DieValue:
            return &v.board.back().value;
        case Field::TrayKind:
            return &v.tray->kind;
        case Field::TrayTop:
            return &v.tray->top;
        case Field::TrayDown:
            return &v.tray->down;
        case Field::StationTag:
            return &v.stations.back().tag;
        case Field::TaskNumber:
            return &v.task->number;
        case Field::TaskIndex:
            return &v.task->index;
        case Field::TaskGoal:
            return &v.task->goal;
        case Field::TaskValue:
            return element < static_cast<int>(v.task->values.size()) ? &v.task->values[element] : nullptr;
        case Field::TaskCollected:
            return element < static_cast<int>(v.task->collected.size()) ? &v.task->collected[element]
                                                                        : nullptr;
        case Field::CalendarYear:
            return &v.calendar->year;
        case Field::CalendarMonth:
            return &v.calendar->month;
        case Field::CalendarToday:
            return &v.calendar->today;
        case Field::CalendarShownMonth:
            return &v.calendar->shownMonth;
        case Field::CalendarSelectedDay:
            return &v.calendar->selectedDay;
        case Field::CalendarTaskNumber:
            return &v.calendar->tasks.back().number;
        case Field::CalendarTaskGoal:
            return &v.calendar->tasks.back().goal;
        default:
            return nullptr;
    }
}

double* BotViewReader::numberAt(Field field) {
    // Int() looks here after intAt(), so a time written as a whole number, such as 12, still lands
    // in its double.
    switch (field) {
        case Field::Time:
            return &view_.time;
        case Field::DuckPercent:
            return &view_.duckPercent;
        default:
            return nullptr;
    }
}

bool* BotViewReader::boolAt(Field field) {
    BotView& v = view_;
    switch (field) {
        case Field::Duck:
            return &v.duck;
        case Field::InputLocked:
            return &v.inputLocked;
        case Field::DieCoin:
            return &v.board.back().coin;
        case Field::TraySettled:
            return &v.tray->settled;
        case Field::StationOccupied:
            return &v.stations.back().occupied;
        case Field::CalendarOpen:
            return &v.calendar->open;
        case Field::CalendarTaskWon:
            return &v.calendar->tasks.back().won;
        case Field::CalendarTaskLocked:
            return &v.calendar->tasks.back().locked;
        default:
            return nullptr;
    }
}

bool BotViewReader::Null() {
    // Called for its counting alone: a null in the item list must still hold its place as a 0, or
    // the items after it would shift. A null tray, task or calendar stays empty, as the view was
    // cleared at the dump's start.
    arriving();
    return true;
}

bool BotViewReader::Bool(bool b) {
    if (bool* at = boolAt(arriving())) *at = b;
    return true;
}

bool BotViewReader::Int(int i) {
    // arriving() advances the element count, so it is asked once for a value and the answer serves
    // both lookups. A second call would push a second item and skip an index.
    const Field field = arriving();
    if (int* at = intAt(field))
        *at = i;
    else if (double* number = numberAt(field))
        *number = i;
    return true;
}

bool BotViewReader::Uint(unsigned u) {
    // Both ways lead to one arriving() call. A value above INT_MAX, say 3000000000, can fill the
    // time but leaves an int such as the score as it was, rather than wrapping to a negative
    // number.
    return u <= static_cast<unsigned>(INT_MAX) ? Int(static_cast<int>(u)) : number(u);
}

// A number that is not an int fills only the view's numbers.
bool BotViewReader::number(double d) {
    if (double* at = numberAt(arriving())) *at = d;
    return true;
}

bool BotViewReader::String(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view value(text, length);
    // The view takes its own copy of the text, so the caller's buffer may go once this returns.
    // Strings under other fields are dropped.
    switch (arriving()) {
        case Field::Hold:
            view_.holds.emplace_back(value);
            break;
        case Field::Popup:
            view_.popups.emplace_back(value);
            break;
        case Field::TrayOrientation:
            view_.tray->orientation = value;
            break;
        default:
            break;
    }
    return true;
}

bool BotViewReader::findKey(Frame& top, std::string_view key) {
    // The search starts from the first member, so a key may come in any order or twice. A part
    // passed over has no members and ends the loop at once.
    uint8_t at = 0;
    while (at < top.memberCount && top.members[at].name != key) ++at;
    top.field = at < top.memberCount ? top.members[at].field : Field::None;
    // In-order reading resumes after the match: in a die, jumping from "tag" to "coin" finds index
    // 2 and leaves nextMember at 3. An unknown key puts nextMember past the end, so the following
    // key comes here too and searches afresh.
    top.nextMember = static_cast<uint8_t>(at + 1);
    return true;
}

bool BotViewReader::die(int tag, int value, bool coin) {
    // No frame is opened, so close() never sees this die and the model is not touched here;
    // boardModel() has to bring it.
    if (arriving() == Field::Die) view_.board.push_back({tag, value, coin});
    return true;
}

bool BotViewReader::station(int tag, bool occupied) {
    if (arriving() == Field::Station) view_.stations.push_back({tag, occupied});
    return true;
}

bool BotViewReader::StartObject() {
    // The root object begins a new look: the view is emptied and complete_ dropped, so a reader
    // can be used again and a dump cut short does not pass for the one before it.
    if (depth_ == 0 && deeper_ == 0) {
        view_.clear();
        complete_ = false;
        return open(objectFrame(kDump));
    }
    switch (arriving()) {
        case Field::Die:
            // The element is added with its defaults before any member is read, so a member that
            // never comes stays 0 or false.
            view_.board.emplace_back();
            return open(objectFrame(kDie));
        case Field::Tray:
            // Assigned rather than emplaced: clang does not count a nested struct with member
            // initializers as default-constructible for std::optional.
            view_.tray = BotView::Tray{};
            return open(objectFrame(kTray));
        case Field::Station:
            view_.stations.emplace_back();
            return open(objectFrame(kStation));
        case Field::Task:
            // A fresh Task also wipes what an earlier "task" key in the same dump may have left.
            // The same holds for the tray and the calendar.
            view_.task = BotView::Task{};
            return open(objectFrame(kTask));
        case Field::Calendar:
            view_.calendar = BotView::Calendar{};
            return open(objectFrame(kCalendar));
        case Field::CalendarTask:
            view_.calendar->tasks.emplace_back();
            return open(objectFrame(kCalendarTask));
        default:
            // The part is still given a frame, so that its end pops the right level. Having no
            // members, it sends the values inside it to None.
            return open(Frame{});
    }
}

bool BotViewReader::StartArray() {
    Frame list;
    // A list outside the dump's object is passed over whole.
    if (depth_ > 0) list.field = elementsOf(arriving());
    // These reserves spare the lists from growing element by element. The calendar is made anew
    // for a dump, so its task list never has room left from the last look.
    if (list.field == Field::Die) view_.board.reserve(kStations);
    if (list.field == Field::Station) view_.stations.reserve(kStations);
    if (list.field == Field::CalendarTask) view_.calendar->tasks.reserve(kCalendarTasks);
    return open(list);
}

bool BotViewReader::close() {
    // Levels beyond the frames were counted and not stored, so they must unwind first. The deepest
    // path in the tables, the values of a calendar task, takes five of the eight frames.
    if (deeper_ > 0) {
        --deeper_;
        return true;
    }
    if (depth_ == 0) return true;
    // The root's table tells a dump from a bare list, whose frame has no members and so never
    // makes the reader complete.
    const bool dump = frames_[0].members == kDump;
    // A die read from text joins the model once its object is whole.
    if (frames_[static_cast<size_t>(depth_ - 1)].members == kDie) {
        const BotView::Die& die = view_.board.back();
        // A station that already reads non-zero keeps its die: of two dice with tag 7 and values 3
        // and 5, the model holds the 3 while `board` lists both.
        if (view_.boardModel.valueAt(die.tag) == 0) view_.boardModel.set(die.tag, die.value, die.coin);
    }
    if (--depth_ == 0) complete_ = dump;
    return true;
}

}  // namespace dj
