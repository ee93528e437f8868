#pragma once
#include <rapidjson/document.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Classes/BoardModel.h"

namespace dj {

// The game's state as the bot sees it: the JSON the `dump` command writes, read back. The bot decides
// from this alone, as a script would, and never reaches into the game's objects.
struct BotView {
    struct Die {
        int tag = 0, value = 0;
        bool coin = false;
    };
    struct Tray {
        int kind = 0, top = 0, down = 0;
        std::string orientation;
        bool settled = false;
    };
    struct Station {
        int tag = 0;
        double x = 0, y = 0;
        bool occupied = false;
    };

    // The running task's goals, in task play.
    struct Task {
        int number = 0, index = 0, goal = 0;       // number 1..3 in its day; goal dice asked for each value
        std::array<int, 2> values{}, collected{};  // second value 0: one goal
        // Goal dice still wanted of dice merged at this value (a goal value g takes merged g + 1s).
        int wanted(int mergedValue) const;
    };
    // The task calendar: today and the selected day's three tasks.
    struct CalendarTask {
        int number = 0, goal = 0;
        bool won = false, locked = false;
    };
    struct Calendar {
        bool open = false;
        int year = 0, month = 0, today = 0, shownMonth = 0, selectedDay = 0;
        std::vector<CalendarTask> tasks;
        // The first task of the selected day that can be played (not won, not locked); 0 for none.
        int firstPlayable() const;
    };

    double time = 0;
    int score = 0, bestScore = 0, coins = 0;
    std::vector<int> items;
    double duckPercent = 0;
    int gameModel = 0;
    bool inputLocked = false;
    std::vector<std::string> holds;  // who holds the input, oldest first
    bool duck = false;               // the full meter's duck waits to be tapped
    int tutorialStep = -1;
    std::vector<Die> board;
    std::optional<Tray> tray;
    std::vector<std::string> popups;
    std::vector<Station> stations;
    std::optional<Task> task;
    std::optional<Calendar> calendar;

    // Null when the text is not a dump.
    static std::optional<BotView> parse(const std::string& json);
    // The same from a dump already read into a document; null when it is not a dump's object.
    static std::optional<BotView> read(const rapidjson::Value& dump);

    // The dice on a grid of values, for the rules.
    BoardModel model() const;
    bool isFree(int tag) const;  // a station that exists and takes a die
    bool hasPopup(const std::string& name) const;
};

}  // namespace dj
