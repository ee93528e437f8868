// Every reader of a JSON text the game keeps takes a good text and refuses the same text with
// anything after it: a second text behind a NUL byte (which the parser would take for the end) or
// plain trailing text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Classes/DailySign.h"
#include "Classes/SaveRecord.h"
#include "Classes/TaskCalendar.h"
#include "app/WindowFile.h"
#include "host/HostConfig.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace {

TEST(JsonReadersTest, EveryReaderRefusesBytesAfterItsText) {
    TempDir temp{"dicejar-readers"};
    ASSERT_TRUE(temp.ok());
    const std::string file = (temp.path() / "file.json").string();
    auto fromFile = [&file](const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    };
    const auto [weekKey, weekText] = takenWeek(1'700'000'000);
    struct Reader {
        const char* what;
        std::string good;
        std::function<bool(const std::string&)> takes;
    };
    const Reader readers[] = {
        {"the saved game", R"({"Score": 120})",
         [](const std::string& t) { return SaveRecord::read(t).score == 120; }},
        {"a task month", TaskCalendar::turnData({DayTaskData{TaskCalendar::getTaskData()}}),
         [](const std::string& t) { return !TaskCalendar::reTurnData(t).empty(); }},
        {"a sign-in week", weekText,
         [key = weekKey](const std::string& t) { return DailySign::loadWeekData(t, key).has_value(); }},
        {"host.json", R"({"storeUrl": "https://store.test/dicejar"})",
         [&](const std::string& t) {
             return host::HostConfig::load(fromFile(t)).storeUrl == "https://store.test/dicejar";
         }},
        {"the window file", R"({"x": 1, "y": 2, "width": 400, "height": 900})",
         [&](const std::string& t) { return dj::readWindowFile(fromFile(t)).has_value(); }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(r.takes(r.good));
        EXPECT_TRUE(r.takes(r.good + "\n  \t"));
        EXPECT_FALSE(r.takes(r.good + std::string(1, '\0') + r.good));
        EXPECT_FALSE(r.takes(r.good + " x"));
    }
}

}  // namespace
