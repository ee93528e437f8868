#pragma once
#include <string>

// `text` with the first `from` in it replaced by `to`, for making damaged copies of a good text.
inline std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}
