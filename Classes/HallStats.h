#pragma once

class GameHallLayer;

// The statistics panel over the hall.
class HallStats {
  public:
    explicit HallStats(GameHallLayer& hall) : hall_(hall) {}
    // Opens the panel (handler of "showStats", sent by the settings panel, and the S key); one at a time.
    void show();

  private:
    GameHallLayer& hall_;
};
