#pragma once

class GameHallLayer;

// The first-run lesson on the hall: it runs instead of the weekly sign-in on the very first start,
// and the game after it offers the sign-in.
class HallTutorial {
  public:
    explicit HallTutorial(GameHallLayer& hall) : hall_(hall) {}
    // At set-up: the lesson when the tutorial counter is 4 (the first run); otherwise the weekly sign-in.
    void start();
    // Runs the lesson's step for the current counter (after the set-up and after every placement).
    void runStep();
    // The lesson ran in this hall: its new game offers the sign-in.
    void noteRan() { ran_ = true; }
    bool ran() const { return ran_; }
    // The new game's turn for the sign-in: true once after the lesson ran, then false.
    bool takeSignInTurn();

  private:
    GameHallLayer& hall_;
    bool ran_ = false;
};
