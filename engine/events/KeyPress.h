#pragma once
#include <optional>
#include <string>

namespace eng {

// Sent through the Director's event dispatcher for every key the game is given; the event's text
// is the key press as KeyPress::text() writes it ("Escape", "ctrl+Q").
inline constexpr const char* kEventKeyPressed = "event_key_pressed";

// A key press: the engine's name of the key ("Escape", "Return", "Space", "Left", "F1", "M", "?")
// and the modifiers that change what it means. Every window backend names its keys so.
struct KeyPress {
    std::string name;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;  // only where it changes the key's meaning (Shift+Tab); '?' is its own name

    // "ctrl+alt+shift+NAME", the modifiers in that order.
    std::string text() const;
    // Text as `text()` writes it, the prefixes in any order and case, the name in any case: the
    // press with the key's own name, or nullopt when the engine knows no such key.
    static std::optional<KeyPress> parse(const std::string& text);
    bool operator==(const KeyPress& o) const {
        return name == o.name && ctrl == o.ctrl && alt == o.alt && shift == o.shift;
    }
};

}  // namespace eng
