/*
 * Converts a saved game between a plain record and JSON text, touching no node and no settings
 * store. Writing puts out the counters that are set and then the dice. Reading starts from an
 * empty record and fills it member by member, so one bad member does not cost the rest. Each die
 * is checked against the station grid and the dice already kept, and losses are counted for a
 * single log line at the end.
 */
#include "Classes/SaveRecord.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "Classes/GameState.h"
#include "Classes/PieceTurn.h"
#include "Classes/Station.h"
#include "engine/platform/FloatText.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "rapidjson/document.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {
// An absent member and one of the wrong type both give nullopt, but only the latter raises the
// count, so a save that simply lacks a member logs nothing. IsInt is strict: 3.0 counts as wrong.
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
    // Leaves the 25 tags 0-4, 10-14 and so on up to 40-44; 37 is below 44 but fails on its last
    // digit. The lower bound is needed because -3 % 10 is -3 in C++, which would pass the column
    // test.
    return tag >= 0 && tag <= 44 && tag % 10 <= 4;
}

std::string SaveRecord::write() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    const std::pair<const char*, const std::optional<int>&> counters[] = {
        {"Score", score}, {"Top", top}, {"Down", down}};
    for (const auto& [name, value] : counters) {
        if (!value) continue;
        writer.Key(name);
        writer.Int(*value);
    }
    if (turn) {
        writer.Key("Turn");
        writer.String(turn->c_str(), static_cast<rapidjson::SizeType>(turn->size()));
    }
    if (duckPercent) {
        writer.Key("DuckPercent");
        // Widening the float by itself would print its rounding tail: 33.3 would come out as
        // 33.29999923706055.
        writer.Double(eng::shortestAsDouble(*duckPercent));
    }
    writer.Key("DiceArray");
    writer.StartArray();
    // The game is saved after every move: the texts are written without printf.
    for (const Dice& d : dice) {
        const std::string pos = Station::keyOf(d.tag);
        char color[16];
        // to_chars writes no terminator, so the text's length comes from the returned end pointer.
        // Sixteen characters hold any 32-bit int, which needs 11 at most.
        const char* colorEnd = std::to_chars(color, color + sizeof color, d.value).ptr;
        writer.StartObject();
        writer.Key("hasCoin");
        writer.Bool(d.hasCoin);
        writer.Key("pos");
        writer.String(pos.data(), static_cast<rapidjson::SizeType>(pos.size()));
        writer.Key("color");
        writer.String(color, static_cast<rapidjson::SizeType>(colorEnd - color));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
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
    if (auto turn = doc.FindMember("Turn"); turn != doc.MemberEnd()) {
        if (turn->value.IsString() && PieceTurn::find(turn->value.GetString()))
            record.turn = turn->value.GetString();
        else
            ++wrongTypes;
    }
    if (auto duck = doc.FindMember("DuckPercent"); duck != doc.MemberEnd()) {
        // IsNumber accepts 50 as well as 50.0. The clamp works on the double, before the cast,
        // because a value such as 1e300 does not fit a float.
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
                // The insert must stay last: a tag is claimed only by a die that passed every
                // other test. With value 9 on tag 12, then value 3 on tag 12, the first is dropped
                // without claiming the station and the second is kept; a third die on 12 is
                // dropped as a duplicate.
                if (!value || *value < 1 || *value > 7 || !tag || !isStationTag(*tag) ||
                    !taken.insert(*tag).second) {
                    ++droppedDice;
                    continue;
                }
                // The element is known to be an object here, since value and tag are set only for
                // objects. A missing or non-bool coin means no coin; the die is kept and nothing
                // is counted.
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
