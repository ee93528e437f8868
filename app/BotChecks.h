#pragma once
#include <optional>
#include <string>

#include "app/BotView.h"

namespace dj {

// What `--bot-check` watches while the bot plays. Each look at the game goes through `observe`; the
// first rule it breaks comes back as a message and stops the run.
class BotChecks {
  public:
    // The input may stay held this long with no popup up before it counts as stuck (a magic box's
    // blast holds it 3 s).
    static constexpr double kHeldLimit = 5;
    // The holds of the change between the normal game and a task, left out of the held input: after
    // a won task the input stays held with no popup up for 5.0 s, from the end of the win screen
    // through the dissolve (2.5 s) and the normal game's return (0.7 s) to the calendar's (1.8 s).
    static bool isTaskChange(const std::string& hold);

    // A new game starts: its score and coins may start lower than the last game's.
    void newGame() { last_.reset(); }
    // Coins went to the shop: they may be fewer at the next look.
    void coinsSpent() {
        if (last_) last_->coins = 0;
    }
    // A screen or an effect of the game's own holds the input now (a task's start or end).
    void effectRunning() { heldSince_.reset(); }
    // `now` is the game time of the look, in seconds since the launch.
    std::optional<std::string> observe(const BotView& view, double now);
    // Taken when the game is settled and a move is due: the board's dice lie exactly on the occupied
    // stations (the first-run lesson locks empty stations, so it is left out).
    static std::optional<std::string> boardMatchesStations(const BotView& view);
    // After the app went to the background: the stored game (the "DiceInfo" text) holds the live
    // board, score and tray piece.
    static std::optional<std::string> storedGameMatches(const BotView& view, const std::string& stored);

    // After a move has settled: the board holds the values the rules foresaw (coins aside); otherwise
    // the stations that differ.
    static std::optional<std::string> boardForeseen(const BoardModel& foreseen, const BoardModel& found);

    // After a task: the normal game is back as it was when the task began (its dice and score).
    static std::optional<std::string> sameGame(const BotView& before, const BotView& after);

  private:
    std::optional<BotView> last_;
    std::optional<double> heldSince_;
};

}  // namespace dj
