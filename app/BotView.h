#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Classes/BoardModel.h"

namespace dj {

// The game's state as the bot sees it: the JSON the `dump` command writes, read back. The bot decides
// from this alone, as a script would, and never reaches into the game's objects.
struct BotView {
    struct Die {
        int tag = 0, value = 0;
        bool coin = false;
    };
    struct Tray {
        int kind = 0, top = 0, down = 0;
        std::string orientation;
        bool settled = false;
    };
    struct Station {
        int tag = 0;
        double x = 0, y = 0;
        bool occupied = false;
    };

    double time = 0;
    int score = 0, bestScore = 0, coins = 0;
    std::vector<int> items;
    double duckPercent = 0;
    int gameModel = 0;
    bool inputLocked = false;
    std::vector<std::string> holds;  // who holds the input, oldest first
    bool duck = false;               // the full meter's duck waits to be tapped
    int tutorialStep = -1;
    std::vector<Die> board;
    std::optional<Tray> tray;
    std::vector<std::string> popups;
    std::vector<Station> stations;

    // Null when the text is not a dump.
    static std::optional<BotView> parse(const std::string& json);

    // The dice on a grid of values, for the rules.
    BoardModel model() const;
    bool isFree(int tag) const;  // a station that exists and takes a die
    bool hasPopup(const std::string& name) const;
};

}  // namespace dj
