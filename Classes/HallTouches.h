#pragma once
#include "Classes/InputHolds.h"

class DiceShape;
class GameHallLayer;

namespace eng {
class Touch;
}

// The tray piece under the finger: taken, dragged with its landing prompts, and let go.
class HallTouches {
  public:
    explicit HallTouches(GameHallLayer& hall) : hall_(hall) {}
    // The tray piece's touch handlers.
    bool began(eng::Touch* touch, DiceShape* piece);
    void moved(eng::Touch* touch, DiceShape* piece);
    void ended(eng::Touch* touch, DiceShape* piece);
    // The system took the finger away: no drop and no turn, the piece goes back to the tray.
    void cancelled(DiceShape* piece);
    // The piece is let go where it is: it lands, or flies back to the tray.
    void letGo(DiceShape* piece);
    // The piece is taken away mid-drag: it hears no end of its touch, so its hold goes now.
    void dropHold() { dragHold_.release(); }

  private:
    // The piece flies back to the tray after a drop that did not land.
    void sendBackToTray(DiceShape* piece);

    GameHallLayer& hall_;
    InputHolds::Hold dragHold_;  // from the piece's touch-down to its end
    bool hasDragged_ = false;
    bool liftedFirst_ = false;
    bool liftedSecond_ = false;
};
