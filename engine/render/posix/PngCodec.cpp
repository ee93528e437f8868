#include "engine/render/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace eng::pngcodec {
namespace {

// Reads the header into `png`; false with the reason in `error` (and `png` freed) when it cannot.
bool beginRead(png_image& png, const std::vector<unsigned char>& bytes, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return fail(png.message);
    // Larger than any texture can be: refuse before allocating.
    if (png.width > static_cast<png_uint_32>(kMaxSide) || png.height > static_cast<png_uint_32>(kMaxSide)) {
        png_image_free(&png);
        return fail("picture too large");
    }
    if (png.width == 0 || png.height == 0) {
        png_image_free(&png);
        return fail("empty picture");
    }
    return true;
}
}  // namespace

std::optional<Size> readSize(const std::vector<unsigned char>& bytes, std::string* error) {
    png_image png;
    if (!beginRead(png, bytes, error)) return std::nullopt;
    const Size size(static_cast<float>(png.width), static_cast<float>(png.height));
    png_image_free(&png);
    return size;
}

std::optional<Image> decode(const std::vector<unsigned char>& bytes, std::string* error) {
    png_image png;
    if (!beginRead(png, bytes, error)) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height), false);
    if (!png_image_finish_read(&png, nullptr, image.data(), 0, nullptr)) {
        if (error) *error = png.message;
        return std::nullopt;
    }
    return image;
}

std::vector<unsigned char> encode(const Image& straight) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(straight.width());
    png.height = static_cast<png_uint_32>(straight.height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, straight.data(), 0, nullptr)) return {};
    std::vector<unsigned char> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, straight.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace eng::pngcodec
