#pragma once
#include <rapidjson/document.h>

#include <string>

#include "app/ScriptRunner.h"

namespace dj {

// The script commands that play the board: `place TAG [S]` (a drag of S seconds, default 0.3),
// `rotate` and `dump FILE.json|-`.
void addPlayCommands(CommandTable& table);

// What a dump holds: everything, or the play alone (without the view, its buttons and the house
// ads), for a reader that plays the board and answers popups by name, as the bot does.
enum class DumpScope { Everything, Play };

// The game's state as the `dump` command writes it (4-space pretty JSON).
std::string dumpGameState(DumpScope scope = DumpScope::Everything);
// The same values written straight into a document, for a reader in this process.
void dumpGameState(rapidjson::Document& into, DumpScope scope);

}  // namespace dj
