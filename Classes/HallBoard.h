#pragma once
#include "Classes/BoardRoom.h"

class GameHallLayer;

// The board's stations on the hall: laid out from stationPoints.plist, and the room they leave for
// the next piece, with the value assist for a board of lone empty stations.
class HallBoard {
  public:
    explicit HallBoard(GameHallLayer& hall) : hall_(hall) {}
    // False when stationPoints.plist cannot be read as rows of station cells.
    bool loadStations();
    // A station of key "%02d" of n exists and is empty.
    bool isfind(int n) const;
    void setHasFriendKey();
    // None: no empty station; SinglesOnly: empty stations but no two side by side (and the value
    // assist, while it has uses left); PairFits. Fewer than 7 empty stations makes the room low.
    BoardRoom checkBlankStation();
    // Sets the game state's forcedSingleValue to a value that completes three at an empty station.
    void findCanAliveNum();
    // The room was low at a check since the last deal that asked; asking clears it.
    bool takeLowSpace();
    bool lowSpace() const { return lowSpace_; }
    int assistLeft() const { return assistLeft_; }

  private:
    GameHallLayer& hall_;
    bool lowSpace_ = false;
    int assistLeft_ = 3;  // value assists left for this hall; never refilled
};
