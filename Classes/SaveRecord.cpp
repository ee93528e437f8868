#include "Classes/SaveRecord.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "Classes/GameState.h"
#include "Classes/Station.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace {
// The shortest text of the float, read back as a double, so 33.3f is written "33.3" rather than
// the float's full binary expansion; reading it back gives the same float.
double asShortDouble(float value) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

void appendInt(std::string& out, int value) {
    char text[16];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The number as the JSON writer writes it (its shortest digits, "0.0" for zero; nothing for a value
// JSON cannot hold).
void appendDouble(std::string& out, double value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.Double(value);
    out.append(buffer.GetString(), buffer.GetSize());
}

std::optional<int> readInt(const rapidjson::Value& object, const char* name, int& wrongTypes) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd()) return std::nullopt;
    if (!member->value.IsInt()) {
        ++wrongTypes;
        return std::nullopt;
    }
    return member->value.GetInt();
}

// A string member read as the game reads numbers from text: the integer at its start.
std::optional<long> readLeadingNumber(const rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) return std::nullopt;
    return GameState::stolByme(member->value.GetString());
}
}  // namespace

bool SaveRecord::isStationTag(long tag) {
    return tag >= 0 && tag <= 44 && tag % 10 <= 4;
}

std::string SaveRecord::write() const {
    // The text a pretty JSON writer with a 4-space indent makes, built directly: the game is saved
    // after every move.
    std::string out = "{";
    out.reserve(160 + dice.size() * 100);
    bool first = true;
    auto key = [&out, &first](const char* name) {
        out += first ? "\n    \"" : ",\n    \"";
        first = false;
        out += name;
        out += "\": ";
    };
    const std::pair<const char*, const std::optional<int>&> counters[] = {
        {"Score", score}, {"Top", top}, {"Down", down}};
    for (const auto& [name, value] : counters) {
        if (!value) continue;
        key(name);
        appendInt(out, *value);
    }
    if (duckPercent) {
        key("DuckPercent");
        appendDouble(out, asShortDouble(*duckPercent));
    }
    key("DiceArray");
    if (dice.empty()) {
        out += "[]\n}";
        return out;
    }
    out += "[";
    for (const Dice& d : dice) {
        out += &d == dice.data() ? "\n        {" : ",\n        {";
        out += "\n            \"hasCoin\": ";
        out += d.hasCoin ? "true" : "false";
        out += ",\n            \"pos\": \"";
        out += Station::keyOf(d.tag);
        out += "\",\n            \"color\": \"";
        appendInt(out, d.value);
        out += "\"\n        }";
    }
    out += "\n    ]\n}";
    return out;
}

SaveRecord SaveRecord::read(const std::string& text) {
    SaveRecord record;
    if (text.empty()) return record;  // no saved game

    rapidjson::Document doc;
    std::string problem;
    if (!eng::parseJson(text, doc, problem) || !doc.IsObject()) {
        LOG_WARN("saved game: DiceInfo is not a JSON object; starting a fresh game");
        return record;
    }

    int wrongTypes = 0;
    record.score = readInt(doc, "Score", wrongTypes);
    record.top = readInt(doc, "Top", wrongTypes);
    record.down = readInt(doc, "Down", wrongTypes);
    if (auto duck = doc.FindMember("DuckPercent"); duck != doc.MemberEnd()) {
        if (duck->value.IsNumber())
            record.duckPercent = static_cast<float>(std::clamp(duck->value.GetDouble(), 0.0, 100.0));
        else
            ++wrongTypes;
    }

    int droppedDice = 0;
    if (auto array = doc.FindMember("DiceArray"); array != doc.MemberEnd()) {
        if (!array->value.IsArray()) {
            ++wrongTypes;
        } else {
            std::set<long> taken;
            for (const rapidjson::Value& element : array->value.GetArray()) {
                std::optional<long> value, tag;
                if (element.IsObject()) {
                    value = readLeadingNumber(element, "color");
                    tag = readLeadingNumber(element, "pos");
                }
                if (!value || *value < 1 || *value > 7 || !tag || !isStationTag(*tag) ||
                    !taken.insert(*tag).second) {
                    ++droppedDice;
                    continue;
                }
                auto coin = element.FindMember("hasCoin");
                bool hasCoin = coin != element.MemberEnd() && coin->value.IsBool() && coin->value.GetBool();
                record.dice.push_back({hasCoin, static_cast<int>(*tag), static_cast<int>(*value)});
            }
        }
    }
    if (wrongTypes > 0 || droppedDice > 0)
        LOG_WARN("saved game: left out %d dice entries and %d members of the wrong type", droppedDice,
                 wrongTypes);
    return record;
}
