#pragma once

class GameHallLayer;

// The weekly sign-in on the hall, and the day it follows.
class HallSign {
  public:
    explicit HallSign(GameHallLayer& hall) : hall_(hall) {}
    // Opens the sign-in ("signLayer" at z 20000) unless a popup holds input or it is already there.
    void open();
    // Today follows the clock: at the next UTC midnight and on coming back to the foreground the
    // calendar takes today again, and a new day opens its tasks and offers its sign-in gift.
    void followToday();

  private:
    GameHallLayer& hall_;
};
