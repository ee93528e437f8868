#include "app/BotView.h"

#include <algorithm>

#include "engine/platform/Json.h"

namespace dj {
namespace {

int intOf(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsInt() ? member->value.GetInt() : 0;
}

double numberOf(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsNumber() ? member->value.GetDouble() : 0;
}

bool boolOf(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsBool() && member->value.GetBool();
}

std::string textOf(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsString() ? member->value.GetString() : "";
}

const rapidjson::Value* arrayOf(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsArray() ? &member->value : nullptr;
}

// A two-number array such as a task's goal values; zeros where it is missing.
std::array<int, 2> pairOf(const rapidjson::Value& object, const char* key) {
    std::array<int, 2> pair{};
    if (const rapidjson::Value* a = arrayOf(object, key))
        for (rapidjson::SizeType i = 0; i < a->Size() && i < pair.size(); ++i)
            if ((*a)[i].IsInt()) pair[i] = (*a)[i].GetInt();
    return pair;
}

}  // namespace

std::optional<BotView> BotView::parse(const std::string& json) {
    rapidjson::Document doc;
    std::string error;
    if (!eng::parseJson(json, doc, error)) return std::nullopt;
    return read(doc);
}

std::optional<BotView> BotView::read(const rapidjson::Value& doc) {
    if (!doc.IsObject()) return std::nullopt;
    BotView view;
    view.time = numberOf(doc, "time");
    view.score = intOf(doc, "score");
    view.bestScore = intOf(doc, "bestScore");
    view.coins = intOf(doc, "coins");
    if (const rapidjson::Value* items = arrayOf(doc, "items"))
        for (const auto& count : items->GetArray()) view.items.push_back(count.IsInt() ? count.GetInt() : 0);
    view.duckPercent = numberOf(doc, "duckPercent");
    view.gameModel = intOf(doc, "gameModel");
    view.inputLocked = boolOf(doc, "inputLocked");
    if (const rapidjson::Value* holds = arrayOf(doc, "inputHolds"))
        for (const auto& owner : holds->GetArray())
            if (owner.IsString()) view.holds.emplace_back(owner.GetString());
    view.duck = boolOf(doc, "duck");
    view.tutorialStep = intOf(doc, "tutorialStep");
    if (const rapidjson::Value* board = arrayOf(doc, "board"))
        for (const auto& die : board->GetArray())
            if (die.IsObject())
                view.board.push_back({intOf(die, "tag"), intOf(die, "value"), boolOf(die, "coin")});
    const auto tray = doc.FindMember("tray");
    if (tray != doc.MemberEnd() && tray->value.IsObject())
        view.tray = Tray{intOf(tray->value, "kind"), intOf(tray->value, "top"), intOf(tray->value, "down"),
                         textOf(tray->value, "orientation"), boolOf(tray->value, "settled")};
    if (const rapidjson::Value* popups = arrayOf(doc, "popups"))
        for (const auto& name : popups->GetArray())
            if (name.IsString()) view.popups.emplace_back(name.GetString());
    if (const rapidjson::Value* stations = arrayOf(doc, "stations"))
        for (const auto& s : stations->GetArray())
            if (s.IsObject())
                view.stations.push_back(
                    {intOf(s, "tag"), numberOf(s, "x"), numberOf(s, "y"), boolOf(s, "occupied")});
    const auto task = doc.FindMember("task");
    if (task != doc.MemberEnd() && task->value.IsObject()) {
        Task t{intOf(task->value, "number"), intOf(task->value, "index"), intOf(task->value, "goal")};
        t.values = pairOf(task->value, "values");
        t.collected = pairOf(task->value, "collected");
        view.task = t;
    }
    const auto calendar = doc.FindMember("calendar");
    if (calendar != doc.MemberEnd() && calendar->value.IsObject()) {
        const rapidjson::Value& c = calendar->value;
        Calendar shown{boolOf(c, "open"),
                       intOf(c, "year"),
                       intOf(c, "month"),
                       intOf(c, "today"),
                       intOf(c, "shownMonth"),
                       intOf(c, "selectedDay"),
                       {}};
        if (const rapidjson::Value* tasks = arrayOf(c, "tasks"))
            for (const auto& one : tasks->GetArray())
                if (one.IsObject())
                    shown.tasks.push_back({intOf(one, "number"), intOf(one, "goal"), boolOf(one, "won"),
                                           boolOf(one, "locked")});
        view.calendar = shown;
    }
    return view;
}

int BotView::Task::wanted(int mergedValue) const {
    if (mergedValue <= 1) return 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0 && mergedValue == values[i] + 1) return std::max(0, goal - collected[i]);
    return 0;
}

int BotView::Calendar::firstPlayable() const {
    for (const CalendarTask& t : tasks)
        if (!t.won && !t.locked) return t.number;
    return 0;
}

BoardModel BotView::model() const {
    BoardModel grid;
    for (const Die& die : board)
        if (grid.valueAt(die.tag) == 0) grid.set(die.tag, die.value, die.coin);
    return grid;
}

bool BotView::isFree(int tag) const {
    return std::any_of(stations.begin(), stations.end(),
                       [tag](const Station& s) { return s.tag == tag && !s.occupied; });
}

bool BotView::hasPopup(const std::string& name) const {
    return std::find(popups.begin(), popups.end(), name) != popups.end();
}

}  // namespace dj
