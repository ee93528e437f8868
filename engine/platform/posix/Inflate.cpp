/*
 * Unpacks zlib or gzip data held in memory, growing the output by up to 64 KiB a step and
 * returning it only if the stream ends within the limit.
 */
#include "engine/platform/Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace eng {

std::optional<std::vector<unsigned char>> inflateData(const std::vector<unsigned char>& in, size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return std::nullopt;  // +32: either header
    stream.next_in = const_cast<unsigned char*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    std::vector<unsigned char> out;
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() >= limit) break;
        size_t used = out.size();
        out.resize(std::min(limit, used + 64 * 1024));
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(out.size() - used);
        // Truncated input ends the loop as well: inflate can make no progress and returns
        // Z_BUF_ERROR, giving nullopt.
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace eng
