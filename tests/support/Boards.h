#pragma once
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

// A settings file that opens the hall on a saved game: `keys` are the file's other members as JSON
// text (without braces), the game its score, its tray pair (the second 0 for a single) and its dice.
inline std::string savedGameSettings(const std::string& keys, int score, int top, int down,
                                     const std::vector<SavedDie>& dice) {
    std::string array;
    for (const SavedDie& die : dice) {
        char text[96];
        std::snprintf(text, sizeof text, R"(%s{\"hasCoin\": %s, \"pos\": \"%s\", \"color\": \"%d\"})",
                      array.empty() ? "" : ", ", die.coin ? "true" : "false", die.pos.c_str(), die.value);
        array += text;
    }
    return "{" + seenToday(1700000000) + R"("wanguo": true, )" + keys + R"(, "DiceInfo": "{\"Score\": )" +
           std::to_string(score) + R"(, \"Top\": )" + std::to_string(top) + R"(, \"Down\": )" +
           std::to_string(down) + R"(, \"DuckPercent\": 0.0, \"DiceArray\": [)" + array + R"(]}"})";
}

// 24 dice where no two neighbours are equal, station 44 free and a single 1 in the tray, which
// fits there without a merge: the deal after it finds the board full. 120 points, 35 coins.
inline std::string fullBoardSettings() {
    std::vector<SavedDie> dice;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            if (row != 4 || col != 4)
                dice.push_back({std::to_string(row) + std::to_string(col), (2 * row + col) % 6 + 1});
    // The task calendar has opened by itself before, so the new game opens no popup.
    return savedGameSettings(R"("coinNum": 35, "BestScore": 500)", 120, 1, 0, dice);
}
