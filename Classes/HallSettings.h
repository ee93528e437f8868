#pragma once
#include "engine/ui/Control.h"

class GameHallLayer;

namespace eng {
class Ref;
}

// The settings panel on the hall (its scene member "setup"), and what its switches change there.
class HallSettings {
  public:
    explicit HallSettings(GameHallLayer& hall) : hall_(hall) {}
    // The pause button ("setbtn"): unless an input hold is held, at the press and when its action
    // runs, the settings panel opens (holding input) and slides in ("setin") over a blur of the screen.
    void pauseButton(eng::Ref* sender, eng::Control::EventType event);
    // The panel slides away (the hall scene's "setout").
    void close();
    // The dice on the board and in the tray take the pictures of the colour-blind switch's state.
    void refreshDiceLook();

  private:
    GameHallLayer& hall_;
};
