#pragma once
#include "engine/core/Ref.h"

class GameHallLayer;

namespace eng {
class LoadingBar;
}

// The helper duck: its meter under the top bar, the duck that comes when it is full, its picker
// and the gift it drops into the tray.
class HallDuck {
  public:
    explicit HallDuck(GameHallLayer& hall);
    ~HallDuck();
    // The meter bar in the member "bar", empty (the hall starts with an empty meter).
    void initBar();
    // Shows the game state's duckPercent on the meter.
    void showPercent();
    // Shows a gain of `amount` the meter already holds: the bar climbs in ten steps of amount / 10,
    // 0.05 s apart, never past the meter, and shows it exactly at the last. A request made while
    // another is climbing replaces the steps that one has left.
    void changePercent(int amount);
    // The meter bar, a child of the member "bar"; null without that member.
    eng::LoadingBar* bar() const;
    // The full meter's duck flies from the jar to its place and waits there, quacking now and then;
    // a tap on it while no item effect runs (and nothing but the duck lesson holds input) opens the
    // item picker.
    void duckFullCall();
    // The first-time guide to the full duck, once in a player's life ("newOneDuck") and in normal play
    // only; a meter below full or the sign-in on screen uses the chance up without a guide.
    void showDuckHelper();
    // A tap on the waiting duck (or its key): false when there is none or it is out of reach.
    bool tapDuck();
    // The duck was tapped: the guide goes, the screen frosts, and 0.1 s later the picker opens as
    // "itemsLayer" (unless one is open). The duck waits until a reward is chosen.
    void clickDuckCallBack();
    // The duck leaves the board and the meter is empty at once; its bar drains, 5 points every 0.02 s.
    void removeDuck();
    // The picker's choice 1..3: the duck goes and its reward (column breaker, magic box, row
    // breaker) drops into the tray in place of the piece there; an armed item goes back to its stock.
    void takeDuckReward(int choice);

  private:
    GameHallLayer& hall_;
    eng::RefPtr<eng::LoadingBar> bar_;
};
