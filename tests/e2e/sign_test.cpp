// The weekly sign-in played by the binary: the day's first start offers the box, the claim stores the
// week and sends the reward, and a second start on the same day opens the task calendar instead.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "Classes/DailySign.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A Thursday is day 4 of a week counted from Monday, so slot 3 is the one the claim must mark.
constexpr int64_t kThursday = 1798113600;  // 2026-12-24 12:00 UTC

bool hasPopup(const rapidjson::Document& dump, const char* name) {
    const auto& popups = dump["popups"].GetArray();
    return std::any_of(popups.begin(), popups.end(),
                       [name](const auto& p) { return p.GetString() == std::string(name); });
}

// Both runs share one data folder and one clock time. What the first run saves is therefore what
// makes the second start count as a later one on the same day.
TEST(SignByScript, FirstStartOfTheDayOffersTheBoxAndTheNextStartTheCalendar) {
    TempDir temp{"dicejar-sign"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data";
    fs::create_directories(data);
    // Not a first run, so no tutorial; nothing here says today's sign-in was seen, so the box is
    // still due.
    std::ofstream(data / "settings.json") << R"({"wanguo": true})";
    auto run = [&](const std::string& script) {
        RunRequest request;
        request.args = {"--no-render", "--data-dir", data.string(), "--now", std::to_string(kThursday),
                        "--seed",      "5",          "--script",    "-"};
        request.input = script;
        return runDicejar(request);
    };
    auto dump = [&](int n) { return (temp.path() / ("dump" + std::to_string(n) + ".json")).string(); };

    // The first dump is taken with the box open, the second 6 s after the claim, when the box has
    // gone and the reward has landed.
    RunResult first = run(kIntoTheHall + "dump " + dump(0) + "\npress okBtn\nwait 6\ndump " + dump(1) + "\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const rapidjson::Document offered = readJsonFile(dump(0)), taken = readJsonFile(dump(1));
    ASSERT_TRUE(offered.IsObject() && taken.IsObject());
    EXPECT_TRUE(hasPopup(offered, "signLayer"));
    EXPECT_TRUE(offered["inputLocked"].GetBool());
    EXPECT_FALSE(hasPopup(taken, "signLayer"));
    EXPECT_FALSE(taken["inputLocked"].GetBool());

    const rapidjson::Document settings = readJsonFile(data / "settings.json");
    // The week is stored under a key made from the date, so the test asks the game's own code for
    // it, with the same time the binary was given.
    const std::string key = DailySign::getWeekKey(kThursday);
    ASSERT_TRUE(settings.HasMember(key.c_str()));
    const std::optional<DailySign::Week> week =
        DailySign::loadWeekData(settings[key.c_str()].GetString(), key);
    ASSERT_TRUE(week);
    // Days count from 1 and the array from 0; the six other days must stay unsigned.
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ((*week)[static_cast<size_t>(day - 1)].isSign, day == 4) << day;
    // The reward arrived: the duck meter's boost or one item.
    const int kind = (*week)[3].type;
    // Kinds from 4 up are items, so kind 5 is items[1]. Lower kinds raise the duck meter by a
    // percentage that comes as text. The data folder started without items or meter, so the total
    // equals the reward itself.
    if (kind >= 4)
        EXPECT_EQ(taken["items"][kind - 4].GetInt(), 1);
    else
        EXPECT_EQ(taken["duckPercent"].GetDouble(), std::stoi(DailySign::getAddPercent(kind)));

    // No button is pressed this time: the calendar must already be open when the hall is reached.
    RunResult second = run(kIntoTheHall + "dump " + dump(2) + "\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const rapidjson::Document again = readJsonFile(dump(2));
    ASSERT_TRUE(again.IsObject());
    EXPECT_FALSE(hasPopup(again, "signLayer"));
    EXPECT_TRUE(hasPopup(again, "taskLayer")) << "the calendar opens by itself instead";
}

}  // namespace
