#pragma once
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <utility>

#include "Classes/DailySign.h"

// A player who was here earlier today: every gift of the week around `utcSeconds` taken and the task
// calendar opened once, so a start shows neither the sign-in nor the calendar by itself.

// The week's settings key and its stored text, every day taken.
inline std::pair<std::string, std::string> takenWeek(int64_t utcSeconds) {
    // Fixed rewards: drawing them would move the shared random engine the tests seed.
    DailySign::Week week;
    for (int day = 1; day <= DailySign::kDays; ++day)
        week.push_back({"day_" + std::to_string(day), true, 1, day == DailySign::kDays ? 4 : 0});
    const std::string key = DailySign::getWeekKey(utcSeconds);
    return {key, DailySign::dataToString(key, week)};
}

// The same as members of a settings.json object, each followed by a comma.
inline std::string seenToday(int64_t utcSeconds) {
    const auto [key, text] = takenWeek(utcSeconds);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.String(text.c_str());
    return "\"" + key + "\": " + buffer.GetString() + ", \"isPopTaskLayer\": true, ";
}
