#pragma once

// A screen over the hall that plays by the keyboard and has a way out that takes time (a slide, a
// reward's flight): while it goes away, keys reach nothing, neither its buttons nor the board.
class KeyScreen {
  public:
    virtual ~KeyScreen() = default;
    virtual bool goingAway() const = 0;
};
