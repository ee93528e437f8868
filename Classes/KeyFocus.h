#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/ui/Control.h"

namespace eng {
class Node;
}  // namespace eng

// The keyboard's focus on the top screen (a popup, a card, the settings panel): one of its buttons,
// ringed. When a screen comes up its main action has the focus; Tab and the arrows move it along
// the screen's buttons in reading order (Shift+Tab, Left and Up back), Enter or Space press it, Esc
// presses the screen's close or cancel. Every key given to a screen stays there.
class KeyFocus {
  public:
    // Keeps the focus on `screen` (null: none is up): a new screen, or a focused button that can no
    // longer be pressed, moves it to the screen's main action. Cheap when nothing changed.
    void follow(eng::Node* screen);
    // A key for the screen followed last.
    void pressKey(const std::string& key);
    // The focused button's selector, or "" with none.
    std::string focusedSelector() const;

    // The buttons a screen's keys move among, in reading order (top row first, left to right).
    static std::vector<eng::Control*> buttonsOf(eng::Node* screen);
    // A press on the button: down, then up inside, through its own handlers.
    static bool click(eng::Control* control);

  private:
    void focus(eng::Control* control);
    void moveBy(int step);
    void moveTowards(const eng::Vec2& way);

    eng::RefPtr<eng::Node> screen_;
    eng::RefPtr<eng::Control> focused_;
    eng::RefPtr<eng::Node> ring_;
};
