#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Numbers as text, the same on every compiler and library we build with (not all of them have the
// floating-point to_chars and from_chars).

// The shortest decimal text that reads back as exactly `value`: "0.1", "33.3", "1e+21".
std::string shortestText(double value);
std::string shortestText(float value);
// The float's shortest text read as a double, so 0.1f is written as 0.1 rather than
// 0.100000001490116 and still reads back as the same float.
double shortestAsDouble(float value);
// The whole of `text` as the nearest double: an optional minus, digits with an optional point and an
// optional exponent. Nullopt for anything else (spaces, a plus, hex, "inf") or a value beyond the
// double's range; a value too small for it reads as zero or a subnormal.
std::optional<double> parseDouble(std::string_view text);

}  // namespace eng
