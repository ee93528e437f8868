#pragma once
#include <optional>
#include <string>
#include <vector>

// The saved game as plain data: what the settings key "DiceInfo" holds, apart from any node. The
// game state fills one from the board to save it, and takes the counters and dice of one to restore.
struct SaveRecord {
    struct Dice {
        bool hasCoin = false;
        int tag = 0;    // station tag
        int value = 0;  // die value 1..7
        bool operator==(const Dice&) const = default;
    };

    std::optional<int> score;
    std::optional<int> top;           // the offered piece's first die; 0 when no piece is offered
    std::optional<int> down;          // its second die; 0 for a single die or no piece
    std::optional<std::string> turn;  // a pair's orientation ("Top", "Right", "Down" or "Left")
    std::optional<float> duckPercent;
    std::vector<Dice> dice;  // board dice in list order

    // 4-space pretty JSON: "Score", "Top", "Down", "Turn", "DuckPercent", "DiceArray" in that order;
    // absent members are left out. Builds that know no "Turn" read the rest as before.
    std::string write() const;

    // Never fails. Text that is empty, not JSON or not an object gives an empty record. A member of
    // the wrong type (a "Turn" that names no orientation included) is left absent and the duck meter is kept
    // within 0..100; a die is left out unless its "color" reads as a value 1..7 and its "pos" as a station
    // tag no earlier die took, so every die read lies on a free station. One log line tells what was dropped.
    static SaveRecord read(const std::string& text);

    // Station tags are 10 x row + column, rows and columns 0..4.
    static bool isStationTag(long tag);
};
