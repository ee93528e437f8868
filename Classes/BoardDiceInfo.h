#pragma once
#include <string>

// One die of a board snapshot in the replay record.
struct BoardDiceInfo {
    bool hasCoin = false;
    std::string pos;    // the die's node name: its station tag as two digits
    std::string color;  // the die's value as "%d"
};
