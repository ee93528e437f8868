#include "engine/platform/Inflate.h"

#include <cstdlib>

// The inflater is the one inside stb_image (compiled in with the PNG codec, web/PngCodec.cpp).
extern "C" char* stbi_zlib_decode_malloc_guesssize_headerflag(const char* buffer, int len, int initial_size,
                                                              int* outlen, int parse_header);

namespace eng {
namespace {

// The bytes after a gzip member's header (RFC 1952), or `in.size()` when the header is damaged.
size_t gzipBodyStart(const std::vector<unsigned char>& in) {
    enum : unsigned char { kText = 1, kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16 };
    if (in.size() < 18 || in[2] != 8) return in.size();  // deflate is the one method
    const unsigned char flags = in[3];
    size_t at = 10;
    if (flags & kExtra) {
        if (at + 2 > in.size()) return in.size();
        at += 2 + (in[at] | (in[at + 1] << 8));
    }
    for (unsigned char zeroEnded : {kName, kComment})
        if (flags & zeroEnded) {
            while (at < in.size() && in[at] != 0) ++at;
            ++at;
        }
    if (flags & kHeaderCrc) at += 2;
    return at < in.size() ? at : in.size();
}

}  // namespace

std::optional<std::vector<unsigned char>> inflateData(const std::vector<unsigned char>& in, size_t limit) {
    const bool gzip = in.size() >= 2 && in[0] == 0x1f && in[1] == 0x8b;
    const size_t start = gzip ? gzipBodyStart(in) : 0;
    if (start >= in.size()) return std::nullopt;
    int length = 0;
    char* out = stbi_zlib_decode_malloc_guesssize_headerflag(reinterpret_cast<const char*>(in.data() + start),
                                                             static_cast<int>(in.size() - start), 64 * 1024,
                                                             &length, gzip ? 0 : 1);
    if (!out) return std::nullopt;
    std::optional<std::vector<unsigned char>> result;
    if (static_cast<size_t>(length) <= limit) result.emplace(out, out + length);
    std::free(out);
    return result;
}

}  // namespace eng
