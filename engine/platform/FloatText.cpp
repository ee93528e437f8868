#include "engine/platform/FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {
namespace {

// The fewest significant digits whose text reads back as `value` (the C library rounds both ways
// correctly, so the search finds the shortest round trip), written plainly or with an exponent,
// whichever is shorter ("100", "0.25", "1e+21", "1e-05").
template <typename T, int kMaxDigits>
std::string shortest(T value) {
    char text[40];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }
    int digits = 1;
    for (;; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        T back;
        if constexpr (sizeof(T) == sizeof(float))
            back = std::strtof(text, nullptr);
        else
            back = std::strtod(text, nullptr);
        if (back == value || digits == kMaxDigits) break;
    }
    const std::string scientific = text;
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    char plain[400];  // the largest double written out in full, with room to spare
    std::snprintf(plain, sizeof plain, "%.*f", std::max(0, digits - 1 - exponent),
                  static_cast<double>(value));
    return std::strlen(plain) <= scientific.size() ? plain : scientific;
}

}  // namespace

std::string shortestText(double value) {
    return shortest<double, 17>(value);
}
std::string shortestText(float value) {
    return shortest<float, 9>(value);
}

double shortestAsDouble(float value) {
    return std::isfinite(value) ? *parseDouble(shortestText(value)) : value;
}

std::optional<double> parseDouble(std::string_view text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digits = false;
    for (size_t k = i; k < text.size(); ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c != '.' && c != 'e' && c != 'E' && !((c == '+' || c == '-') && k > i))
            return std::nullopt;
    }
    if (!digits) return std::nullopt;
    const std::string copy(text);  // strtod wants the end of the text marked
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || std::isinf(value)) return std::nullopt;
    return value;
}

}  // namespace eng
