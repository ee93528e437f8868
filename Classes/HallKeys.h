#pragma once
#include <span>
#include <string>

#include "Classes/KeyFocus.h"

class GameHallLayer;

namespace eng {
class Node;
}

// Keyboard play on the hall: the board cursor, the keys bound to the board and its buttons, and the
// focus ring on the screen on top.
class HallKeys {
  public:
    explicit HallKeys(GameHallLayer& hall) : hall_(hall) {}
    // The focus ring follows the top screen on every drawn frame, from the hall's set-up on.
    void start();
    // A key the app passes on (kEventKeyPressed, as eng::KeyPress::text() writes it). While a
    // screen is up (or going away) it takes every key, through the focus; otherwise each board
    // binding goes the way its touch or button press goes, so nothing answers while input is held
    // that a finger could not reach either.
    void onKeyPressed(const std::string& key);
    // The station under the board cursor: the centre (22) until an arrow moves it.
    int getKeyCursor() const { return keyCursor_; }
    // The screen on top of the hall (a popup, the shown settings panel, the house interstitial over
    // the scene, or one still going away), or null.
    eng::Node* topPopup() const;
    // The keyboard's focus on that screen, brought up to date.
    const KeyFocus& keyFocus();

  private:
    struct Binding;
    static std::span<const Binding> bindings();
    // Esc with no screen up: the pause button.
    void keyEscape();
    // Arrows: the board cursor one station along, stopping at the edges.
    void keyLeft();
    void keyRight();
    void keyUp();
    void keyDown();
    // Enter: the piece dropped with its first die on the cursor's station, as if dragged there.
    void keyDrop();
    // Backspace: the armed item in the tray back to the bar.
    void keyHandBack();
    // Space or R: a tap on the piece.
    void keyTurn();
    // D: a tap on the waiting duck.
    void keyDuck();
    // M: the settings' sound switch.
    void keySound();
    // F1 or '?': the key card.
    void keyHelp();
    // S: the statistics panel, when nothing holds the input.
    void keyStats();
    void moveKeyCursor(int rows, int columns);
    // The landing prompt of the tray piece at the cursor, in a refusing look where it does not fit.
    void showKeyCursor();
    void followKeyFocus(eng::Node* screen);

    GameHallLayer& hall_;
    int keyCursor_ = 22;
    bool keyCursorShown_ = false;
    int keyCursorLook_ = -1;  // what the cursor shows, to redraw it only when that changes
    KeyFocus keyFocus_;
};
