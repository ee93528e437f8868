#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/SignIn.h"

// Settings files that start a game in a known state, for the tests that drive the binary.

struct SavedDie {
    std::string pos;  // row then column, "00" to "44"
    int value;
    bool coin = false;
};

// Dice on `tags` with no two equal neighbours: value (2 × row + column) % 6 + 1.
inline std::vector<SavedDie> unequalDice(const std::vector<int>& tags) {
    std::vector<SavedDie> dice;
    for (int tag : tags)
        dice.push_back(
            {std::to_string(tag / 10) + std::to_string(tag % 10), (2 * (tag / 10) + tag % 10) % 6 + 1});
    return dice;
}

// Every station's tag, row by row, but those in `free`.
inline std::vector<int> stationsBut(const std::vector<int>& free) {
    std::vector<int> tags;
    for (int tag = 0; tag < 45; ++tag)
        if (tag % 10 < 5 && std::find(free.begin(), free.end(), tag) == free.end()) tags.push_back(tag);
    return tags;
}

// A settings file that opens the hall on a saved game: `keys` are the file's other members as JSON
// text (without braces, maybe none), the game its score, its tray pair (the second 0 for a single),
// its dice and its duck meter.
inline std::string savedGameSettings(const std::string& keys, int score, int top, int down,
                                     const std::vector<SavedDie>& dice, double duckPercent = 0) {
    std::string array;
    for (const SavedDie& die : dice) {
        char text[96];
        std::snprintf(text, sizeof text, R"(%s{\"hasCoin\": %s, \"pos\": \"%s\", \"color\": \"%d\"})",
                      array.empty() ? "" : ", ", die.coin ? "true" : "false", die.pos.c_str(), die.value);
        array += text;
    }
    char duck[32];
    std::snprintf(duck, sizeof duck, "%.1f", duckPercent);
    return "{" + seenToday(1700000000) + R"("wanguo": true, )" + (keys.empty() ? "" : keys + ", ") +
           R"("DiceInfo": "{\"Score\": )" + std::to_string(score) + R"(, \"Top\": )" + std::to_string(top) +
           R"(, \"Down\": )" + std::to_string(down) + R"(, \"DuckPercent\": )" + duck +
           R"(, \"DiceArray\": [)" + array + R"(]}"})";
}

// 24 dice where no two neighbours are equal, station 44 free and a single 1 in the tray, which
// fits there without a merge: the deal after it finds the board full. 120 points, 35 coins.
inline std::string fullBoardSettings() {
    // The task calendar has opened by itself before, so the new game opens no popup.
    return savedGameSettings(R"("coinNum": 35, "BestScore": 500)", 120, 1, 0, unequalDice(stationsBut({44})));
}
