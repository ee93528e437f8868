#pragma once
#include <string>

class GameHallLayer;

namespace eng {
class Sprite;
}

// The saved game on the hall: the restored board and counters, the tray stored when it changes
// outside a move, and the notice that progress cannot be saved.
class HallSave {
  public:
    explicit HallSave(GameHallLayer& hall) : hall_(hall) {}
    // Restores the saved game's board and counters, then hands the board to the replay record.
    void load();
    // The tray changed outside a move (an item armed or handed back, a gift taken): the game is
    // stored with the tray as it is now, in the frame the counts it goes with are stored.
    void storeTray();
    // A die of value v (with a coin when `coin`) on the station with tag t, as a restored game or a
    // task board has it; null when there is no such station.
    eng::Sprite* placeRestoredDice(int t, int v, bool coin = false);
    // The player hears once per run, by a notice, that progress cannot be saved (a full or
    // read-only disk); the store keeps trying at every change.
    void watch();

  private:
    void showNotice(const std::string& reason);

    GameHallLayer& hall_;
    bool noticeShown_ = false;
};
