/*
 * Converts key presses between text and KeyPress values. parse() strips the modifier prefixes and
 * has SDL look up the rest, storing SDL's own spelling, so presses typed differently compare
 * equal.
 */
#include "engine/events/KeyPress.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace eng {
namespace {

// The prefix must be lower case, since only the text is lowered.
bool startsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    return true;
}

}  // namespace

std::string KeyPress::text() const {
    return std::string(ctrl ? "ctrl+" : "") + (alt ? "alt+" : "") + name;
}

std::optional<KeyPress> KeyPress::parse(const std::string& text) {
    KeyPress press;
    size_t at = 0;
    // A name of its own may hold a '+' ("Keypad +"), so only the known prefixes are taken off.
    for (bool more = true; more;) {
        more = false;
        // Needs at least one character after the prefix, so a bare "ctrl+" goes to SDL whole.
        // "Alt+CTRL+q" loses "Alt+" first, then "CTRL+" on the next round, and ends as
        // "ctrl+alt+Q".
        for (auto [prefix, flag] : {std::pair{"ctrl+", &press.ctrl}, std::pair{"alt+", &press.alt}})
            if (text.size() > at + std::char_traits<char>::length(prefix) &&
                startsWithNoCase(text, at, prefix)) {
                *flag = true;
                at += std::char_traits<char>::length(prefix);
                more = true;
            }
    }
    const SDL_Keycode key = SDL_GetKeyFromName(text.c_str() + at);
    if (key == SDLK_UNKNOWN) return std::nullopt;
    press.name = SDL_GetKeyName(key);
    return press;
}

}  // namespace eng
