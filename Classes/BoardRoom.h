#pragma once

// How much room the board has for the next piece, as checkBlankStation tells it (the game's own
// numbers): none, only single stations (no two empty side by side), or room for a pair.
enum class BoardRoom { None = 0, SinglesOnly = 1, PairFits = 2 };
