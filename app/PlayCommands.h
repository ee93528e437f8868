#pragma once
#include <string>

#include "app/ScriptRunner.h"

namespace dj {

class BotViewReader;

// The script commands that play the board: `place TAG [S]` (a drag of S seconds, default 0.3),
// `rotate` and `dump FILE.json|-`.
void addPlayCommands(CommandTable& table);

// What a dump holds: everything, or the play alone (without the view, its buttons, the stations'
// places and the house ads), for a reader that plays the board and answers popups by name, as the
// bot does.
enum class DumpScope { Everything, Play };

// The game's state as the `dump` command writes it (4-space pretty JSON).
std::string dumpGameState(DumpScope scope = DumpScope::Everything);
// The same values handed straight to the bot's view, with nothing printed or parsed.
void dumpGameState(BotViewReader& into, DumpScope scope);

}  // namespace dj
