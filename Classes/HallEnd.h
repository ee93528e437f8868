#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"

class GameHallLayer;

namespace eng {
class FiniteTimeAction;
class Node;
}  // namespace eng

// The end of a game on the hall: the continue offer and its rescue, the end screens, the dice
// blown away, and the hall's half of a new game.
class HallEnd {
  public:
    explicit HallEnd(GameHallLayer& hall) : hall_(hall) {}
    // The board is full: input locked, the saved game forgotten (normal play), and 0.8 s later the
    // continue offer, the task-lost screen or, after a continue was used, the shake and the end.
    void toGameOver();
    // An interstitial, then the game-over screen 2.5 s later.
    void downAndOver();
    // The "downAndOver" event: the same, and for a new best the board shakes 6 s later.
    void downAndOverEvent();
    // Every board die shakes for 2.4 s; 1 s after the start they are all blown away.
    void allDiceMove();
    // One round of the shake, eight 0.02 s moves summing to zero: pattern A (0) or B (1).
    static eng::FiniteTimeAction* myActionDrop(int pattern);
    // Each board die bursts and flies off the board after a random 0.3..0.5 s; boardDice is emptied at once.
    void alldiceRemove();
    // The hall's half of a new game: "over" after a lost game (with the coin bonus), "restart" from the
    // settings (the game is reported and a piece dealt at once).
    void recreateFunc(const std::string& mode);
    // The continue was paid for: one of the six station patterns, drawn, or the one given (0..5), is
    // cleared on its timing and play goes on with the piece in the tray.
    void clearAndRescue();
    void clearAndRescue(int pattern);
    static constexpr int kRescuePatterns = 6;

  private:
    void diceDropFunc();
    void showContinueOffer();
    void payNewGameBonus(int bonus);
    // The rescued game is saved again from now on, first as it is once these stations are cleared.
    void storeRescuedGame(const std::vector<int>& clearedTags);
    // Starts saving the new game, after dealing its first piece when `deal` is set.
    void startNewGame(bool deal);

    GameHallLayer& hall_;
};
