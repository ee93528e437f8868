#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace eng {

// Gzip or zlib data inflated whole; nullopt when it is damaged, cut short or would pass `limit`
// bytes. zlib on the desktop (posix/), stb_image's inflater in the browser (web/).
std::optional<std::vector<unsigned char>> inflateData(const std::vector<unsigned char>& in, size_t limit);

}  // namespace eng
