#include "engine/platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace eng {

namespace {

// Length of the well-formed sequence that starts at `at`, or 0 when the bytes there are malformed
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF).
size_t sequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    for (size_t i = 0; i < text.size();) {
        // Stored texts are mostly plain ASCII, some of them long: those are passed a word at a time.
        if (uint64_t word; i + kWord <= text.size()) {
            std::memcpy(&word, text.data() + i, kWord);
            if ((word & kHighBits) == 0) {
                i += kWord;
                continue;
            }
        }
        const size_t n = sequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace eng
