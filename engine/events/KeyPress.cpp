#include "engine/events/KeyPress.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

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

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The keys the engine names, beside letters, digits and the printable signs, which are their own
// names ("M", "7", "?"). The names are those desktop key tables use, so scripts read the same on
// every platform.
constexpr std::array kNamedKeys{"Escape", "Return", "Space",  "Tab",      "Backspace", "Delete", "Insert",
                                "Home",   "End",    "PageUp", "PageDown", "Left",      "Right",  "Up",
                                "Down",   "F1",     "F2",     "F3",       "F4",        "F5",     "F6",
                                "F7",     "F8",     "F9",     "F10",      "F11",       "F12"};

// The key's own name for `name` in any case, or "" when the engine knows no such key.
std::string canonicalName(std::string_view name) {
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isalpha(c)) return std::string(1, static_cast<char>(std::toupper(c)));
        return std::isgraph(c) ? std::string(name) : std::string();
    }
    for (const char* known : kNamedKeys)
        if (equalNoCase(name, known)) return known;
    return "";
}

}  // namespace

std::string KeyPress::text() const {
    return std::string(ctrl ? "ctrl+" : "") + (alt ? "alt+" : "") + (shift ? "shift+" : "") + name;
}

std::optional<KeyPress> KeyPress::parse(const std::string& text) {
    KeyPress press;
    size_t at = 0;
    // A name of its own may hold a '+' ("Keypad +"), so only the known prefixes are taken off.
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, flag] : {std::pair{"ctrl+", &press.ctrl}, std::pair{"alt+", &press.alt},
                                    std::pair{"shift+", &press.shift}})
            if (text.size() > at + std::char_traits<char>::length(prefix) &&
                startsWithNoCase(text, at, prefix)) {
                *flag = true;
                at += std::char_traits<char>::length(prefix);
                more = true;
            }
    }
    press.name = canonicalName(std::string_view(text).substr(at));
    if (press.name.empty()) return std::nullopt;
    return press;
}

}  // namespace eng
