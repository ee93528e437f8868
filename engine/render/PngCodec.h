#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/Image.h"

// The PNG codec behind Image, one per platform: libpng on the desktop (posix/), stb_image in the
// browser (web/). Pixels here are straight RGBA, rows from the top.
namespace eng::pngcodec {

// Larger than any texture can be: refused before anything is allocated.
inline constexpr int kMaxSide = 16384;

// The size in the header; nullopt with the reason in `error` for what is not a usable PNG.
std::optional<Size> readSize(const std::vector<unsigned char>& bytes, std::string* error);
std::optional<Image> decode(const std::vector<unsigned char>& bytes, std::string* error);
// Straight RGBA rows `width` pixels wide for `rows` to take, `first` the first row's index and
// `count` how many (the buffer lives for the call).
using RowSink = std::function<void(unsigned char* rows, int width, int first, int count)>;
// Decodes as decode() does, handing the rows over in bands of about `bandRows`, from the top. A
// picture that cannot be read row by row comes in one band. False with the reason in `error`
// when the bytes do not decode (bands may have gone out before).
bool decodeRows(const std::vector<unsigned char>& bytes, int bandRows, const RowSink& rows,
                std::string* error);
// Empty when it cannot be encoded.
std::vector<unsigned char> encode(const Image& straight);

}  // namespace eng::pngcodec
