#pragma once
#include <cstdio>
#include <string>

// Settings files that start a game in a known state, for the tests that drive the binary.

// 24 dice where no two neighbours are equal, station 44 free and a single 1 in the tray, which
// fits there without a merge: the deal after it finds the board full. 120 points, 35 coins.
inline std::string fullBoardSettings() {
    std::string dice;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            if (row == 4 && col == 4) continue;
            char die[96];
            std::snprintf(die, sizeof die, R"(%s{\"hasCoin\": false, \"pos\": \"%d%d\", \"color\": \"%d\"})",
                          dice.empty() ? "" : ", ", row, col, (2 * row + col) % 6 + 1);
            dice += die;
        }
    // The task calendar has opened by itself before, so the new game opens no popup.
    return R"({"wanguo": true, "isPopTaskLayer": true, "coinNum": 35, "BestScore": 500, "DiceInfo": "{\"Score\": 120, \"Top\": 1,)"
           R"( \"Down\": 0, \"DuckPercent\": 0.0, \"DiceArray\": [)" +
           dice + R"(]}"})";
}
