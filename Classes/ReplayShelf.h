#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ReplayFile;

// The kept replays in the writable folder's "replays/": one file per finished game, named
// "<UTC time>-<score>.json", each written whole (a temp file renamed over). The last 50 games and the
// ten best stay; older ones go as new ones come (in a throwaway folder, the bot's, every game stays).
class ReplayShelf {
  public:
    static constexpr size_t kLast = 50;
    static constexpr size_t kBest = 10;

    // Keeps `file` in `folder` (made when missing): the path written, or "" when it could not be
    // (logged; the game goes on).
    static std::string keep(const std::string& folder, const ReplayFile& file);
    // The running game's record, when it has a placed piece, in the writable folder's "replays/".
    static std::string keepRunningGame(int score);
    // The kept replays' paths, oldest first.
    static std::vector<std::string> list(const std::string& folder);
    // The kept replay in `folder` of the game that ended with `score` nearest to `date`, or "".
    static std::string find(const std::string& folder, int score, int64_t date);
    // The file name for a game that ended at `date` with `score`.
    static std::string nameFor(int64_t date, int score);
};
