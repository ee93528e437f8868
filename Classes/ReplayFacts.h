#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Classes/BoardDiceInfo.h"

// What a kept replay knows of a step beyond the record that is sent: when the step was taken and,
// for a placed piece, the game as the step found it. The sent record has neither, and a game cannot
// be checked move by move without them.
struct ReplayFacts {
    double time = -1;        // game seconds since the game began (its first step, or the task's start)
    int score = -1;          // -1 unknown
    float duckPercent = -1;  // the duck's meter; -1 unknown
    // The kind of piece placed: 1 single, 2 pair or an item 100..105 (the duck's magic box lands as a
    // 7, and the record says no more); 0 unknown or no piece.
    int piece = 0;
    // The shared random engine is seeded afresh as each piece lands, with this: what chance decides
    // until the next piece (a flight's length, and so when a task is won) comes out the same again.
    std::optional<uint32_t> seed;
    std::optional<std::vector<BoardDiceInfo>> board;
};
