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

}  // namespace

std::optional<BotView> BotView::parse(const std::string& json) {
    rapidjson::Document doc;
    std::string error;
    if (!eng::parseJson(json, doc, error) || !doc.IsObject()) return std::nullopt;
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
    return view;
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
