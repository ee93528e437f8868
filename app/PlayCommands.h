#pragma once
#include <string>

#include "app/ScriptRunner.h"

namespace dj {

// The script commands that play the board: `place TAG [S]` (a drag of S seconds, default 0.3),
// `rotate` and `dump FILE.json|-`.
void addPlayCommands(CommandTable& table);

// The game's state as the `dump` command writes it (4-space pretty JSON).
std::string dumpGameState();

}  // namespace dj
