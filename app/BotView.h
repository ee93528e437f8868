#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Classes/BoardModel.h"
#include "Classes/DiceShape.h"

namespace dj {

// The game's state as the bot sees it: the JSON the `dump` command writes, read back. The bot decides
// from this alone, as a script would, and never reaches into the game's objects.
struct BotView {
    struct Die {
        int tag = 0, value = 0;
        bool coin = false;
        bool operator==(const Die&) const = default;
    };
    struct Tray {
        int kind = 0, top = 0, down = 0;
        std::string orientation;
        bool settled = false;
        // Two joined dice (kind 2 with a second value); anything else below the items is one die.
        bool isPair() const { return kind == DiceShape::kPair && down != 0; }
        bool operator==(const Tray&) const = default;
    };
    struct Station {
        int tag = 0;
        bool occupied = false;
        bool operator==(const Station&) const = default;
    };

    // The running task's goals, in task play.
    struct Task {
        int number = 0, index = 0, goal = 0;       // number 1..3 in its day; goal dice asked for each value
        std::array<int, 2> values{}, collected{};  // second value 0: one goal
        // Goal dice still wanted of dice merged at this value (a goal value g takes merged g + 1s).
        int wanted(int mergedValue) const;
        bool operator==(const Task&) const = default;
    };
    // The task calendar: today and the selected day's three tasks.
    struct CalendarTask {
        int number = 0, goal = 0;
        bool won = false, locked = false;
        bool operator==(const CalendarTask&) const = default;
    };
    struct Calendar {
        bool open = false;
        int year = 0, month = 0, today = 0, shownMonth = 0, selectedDay = 0;
        std::vector<CalendarTask> tasks;
        // The first task of the selected day that can be played (not won, not locked); 0 for none.
        int firstPlayable() const;
        bool operator==(const Calendar&) const = default;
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
    BoardModel boardModel;  // `board` as the rules see it
    std::optional<Tray> tray;
    std::vector<std::string> popups;
    std::vector<Station> stations;
    std::optional<Task> task;
    std::optional<Calendar> calendar;

    // Null when the text is not a dump. In the bot's process the dump's code writes the view straight
    // through the same reader (BotViewReader).
    static std::optional<BotView> parse(const std::string& json);

    // Empties the view for the next dump read into it; its lists keep their room, as a player's
    // looks are read into the same view many times a move.
    void clear();

    // The dice on a grid of values, for the rules: a station holds the first die listed on it.
    const BoardModel& model() const { return boardModel; }
    bool isFree(int tag) const;  // a station that exists and takes a die
    bool hasPopup(const std::string& name) const;
    bool operator==(const BotView&) const = default;
};

}  // namespace dj
