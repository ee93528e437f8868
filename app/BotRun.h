#pragma once
#include "app/Options.h"
#include "engine/platform/Application.h"

namespace dj {

// `--bot N`: the games are played by players of a fixed number of games each, every player from a
// fresh data folder below the given one and with a seed of its own, so a game's course
// depends on the run's seed and its place in the run only, however many worker processes share the
// players out. Prints a summary; writes the report when asked. The exit status: 0, 2 for an unusable
// folder, 3 when a check broke (or a game stopped answering), 1 when the app did not start.
int runBot(const Options& options, eng::AppDelegate& delegate);

}  // namespace dj
