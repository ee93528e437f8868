#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Control.h"

class GameHallLayer;
class NumberScroller;

namespace eng {
class Ref;
struct Vec2;
}  // namespace eng

// The hall's coin counter and the coins that fly to it.
class HallCoins {
  public:
    explicit HallCoins(GameHallLayer& hall) : hall_(hall) {}
    // Builds the five counter digits in coinNumParent, all showing 0.
    void init();
    // Redraws the counter from the game state's coinNum 0.2 s later; every call makes its own redraw.
    void refresh();
    // Coins earned now fly from `from` (a point in the hall's space) to the counter: credited and
    // stored at once, they reach the counter's display 1.2 s later, when the flight lands.
    void addCoinAction(const eng::Vec2& from, int amount);
    // Coins won now, not by a move (a task's reward, a new game's bonus): stored at once, kept off the
    // counter until flyCredited or showCredited shows them.
    void creditToShowLater(int amount);
    // Coins already credited fly from `from` to the counter, which shows them when they land.
    void flyCredited(const eng::Vec2& from, int amount);
    // Coins already credited reach the counter now, without a flight of their own.
    void showCredited(int amount);
    // The "+" beside the counter: opens the coin offer unless an input hold is held, at the press and
    // when its action runs, or the offer is open.
    void buyButton(eng::Ref* sender, eng::Control::EventType event);
    // The counter's digit displays: units first.
    const std::vector<NumberScroller*>& digits() const { return digits_; }

  private:
    void showCount();
    // Runs `call` on the hall `seconds` later under a key of its own.
    void later(float seconds, std::function<void()> call);

    GameHallLayer& hall_;
    std::vector<NumberScroller*> digits_;
    unsigned calls_ = 0;
    int flying_ = 0;  // credited, not yet shown by the counter
};
