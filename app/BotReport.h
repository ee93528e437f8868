#pragma once
#include <string>
#include <vector>

#include "app/BotGame.h"

namespace dj {

// A few lines for the terminal: per policy the games, the mean and median score, moves and length.
std::string summaryText(const std::vector<BotGame>& games, double seconds, int jobs);

// The balance report in `dir`: report.json (every game, and a summary per policy), report.html and
// the PNG plots it shows. False when a file could not be written.
bool writeReport(const std::string& dir, const std::vector<BotGame>& games, uint32_t seed);

}  // namespace dj
