#pragma once
#include <string>
#include <string_view>

namespace eng {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` with each malformed sequence replaced by U+FFFD, so it can be written where UTF-8 is required.
std::string toValidUtf8(std::string_view text);

}  // namespace eng
