#pragma once
#include <string>
#include <vector>

#include "app/BotGame.h"

namespace dj {

// A few lines for the terminal: per policy the games, the mean and median score, moves and length.
std::string summaryText(const std::vector<BotGame>& games, double seconds, int jobs);

// The balance report in `dir`: report.json (every game, and a summary per policy), report.html and
// the PNG plots it shows, with each policy's best, median and worst game to watch again (their kept
// replays within `dataDir`). False when a file could not be written.
bool writeReport(const std::string& dir, const std::vector<BotGame>& games, uint32_t seed,
                 const std::string& dataDir);

}  // namespace dj
