#pragma once
#include <optional>
#include <string>

#include "Classes/ReplayFile.h"
#include "app/ScriptRunner.h"

namespace eng {
class AppDelegate;
}

namespace dj {

struct Options;

// Plays a finished game again through the hall itself: each piece is dealt with its recorded values
// and coins, turned and dragged onto the stations it landed on; items are armed and duck rewards
// taken as the player did, the missile strikes its recorded targets, purchases, reward coins and
// continues (with their recorded pattern) come at their step, and the app leaves and comes back
// where the player's did. Where the kept replay knows when a step was taken, it waits until then.
// Every step's outcome is checked against the record: its move record as the game writes it again,
// the board and score the step found (kept replays), and the final score.
class ReplayPlayer {
  public:
    struct Disagreement {
        int step = 0;  // index into the record's steps
        std::string what;
        std::string recordedBoard, replayedBoard;  // drawn as a 5 x 5 grid, or ""
    };

    ReplayPlayer(ScriptContext& context, const CommandTable& table, const ReplayFile& file);
    // Plays to the game's end; the first disagreement stops it.
    std::optional<Disagreement> play();
    // The replayed game's score at its end.
    int finalScore() const { return finalScore_; }
    size_t stepsPlayed() const { return stepsPlayed_; }
    // While it is watched: `played` hears of every step taken, `stopped` ends the replay early.
    void watchWith(std::function<void(size_t)> played, std::function<bool()> stopped) {
        played_ = std::move(played);
        stopped_ = std::move(stopped);
    }

    // The board as rows from the top, "." for a free station, a trailing "c" for a coin.
    static std::string drawBoard(const std::vector<BoardDiceInfo>& board);

  private:
    bool advanceUntil(const std::function<bool()>& done, double seconds);
    // The next piece dealt gets the values and coins of the first placed piece from step `from` on.
    void forceNextDeal(size_t from);
    std::optional<Disagreement> placePiece(size_t i);
    std::optional<Disagreement> otherStep(size_t i);
    std::optional<Disagreement> waitForEnd();
    // Game seconds in the replayed game on the kept replay's clock.
    double clock() const;
    // The replayed game is `lead` seconds short of step i's time, or past it (or the time is unknown).
    bool reached(size_t i, double lead) const;
    // Step i was just taken: later steps' times count from it.
    void anchorAt(size_t i);
    std::string run(const std::string& command, const ScriptCommand::Args& args);
    // Step i disagrees; the replayed board is the one given, or the board now.
    Disagreement differ(size_t i, const std::string& what,
                        const std::optional<std::vector<BoardDiceInfo>>& replayed = std::nullopt) const;

    ScriptContext& context_;
    const CommandTable& table_;
    const ReplayFile& file_;
    int finalScore_ = -1;
    bool rescueTaken_ = false;
    double anchorRecorded_ = 0, anchorReplayed_ = 0;
    std::function<void(size_t)> played_;
    size_t stepsPlayed_ = 0;
    std::function<bool()> stopped_;
};

// `dicejar --replay FILE [--verify]`: the exit status (0 agreed, 3 a disagreement, 2 an unreadable
// file).
int runReplay(const Options& options, eng::AppDelegate& delegate);

}  // namespace dj
