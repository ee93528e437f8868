#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Classes/BoardDiceInfo.h"

// What a kept replay knows of a step beyond the record that is sent: when the step was taken and,
// for a placed piece, the game as the step found it. The sent record has neither, and a game cannot
// be checked move by move without them.
struct ReplayFacts {
    double time = -1;  // game seconds since the game began (its first step, or the task's start)
    int score = -1;    // -1 unknown
    // The shared random engine is seeded afresh as each piece lands, with this: what chance decides
    // until the next piece (a flight's length, and so when a task is won) comes out the same again.
    std::optional<uint32_t> seed;
    std::optional<std::vector<BoardDiceInfo>> board;
};
