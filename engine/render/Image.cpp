/*
 * Converts between PNG bytes and an RGBA buffer through libpng's simplified API. Decoding and size
 * reading share one header check, which bounds the sides before pixel memory is allocated.
 * Decoding then premultiplies the buffer, while encoding works on a copy turned back to straight
 * alpha. Rows are packed, so pixel (x, y) starts at byte (y * width + x) * 4.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace eng {
namespace {
// At this limit a decoded picture takes 16384 * 16384 * 4 bytes, which is 1 GiB.
constexpr png_uint_32 kMaxSide = 16384;

// Reads the header into `png`; false with the reason in `error` (and `png` freed) when it cannot.
bool beginRead(png_image& png, const std::vector<unsigned char>& bytes, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The length is tested first because png_sig_cmp reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");
    // libpng needs the structure zeroed and its version set before reading begins.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return fail(png.message);
    // Larger than any texture can be: refuse before allocating.
    if (png.width > kMaxSide || png.height > kMaxSide) {
        // A successful begin allocates reader state inside `png`, so refusing the picture has to
        // release it.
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

// Negative sides become 0. The buffer size uses the clamped members, which are declared before
// pixels_ and so initialised first.
Image::Image(int width, int height, bool premultiplied)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      premultiplied_(premultiplied),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

std::optional<Size> Image::readSize(const std::vector<unsigned char>& bytes, std::string* error) {
    png_image png;
    if (!beginRead(png, bytes, error)) return std::nullopt;
    const Size size(static_cast<float>(png.width), static_cast<float>(png.height));
    // The read is never finished here, so the reader state is freed by hand.
    png_image_free(&png);
    return size;
}

std::optional<Image> Image::decode(const std::vector<unsigned char>& bytes, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<Image> {
        if (error) *error = why;
        return std::nullopt;
    };
    png_image png;
    if (!beginRead(png, bytes, error)) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    // Marked as straight alpha, which is what libpng delivers; otherwise premultiply() below would
    // return at once.
    Image image(static_cast<int>(png.width), static_cast<int>(png.height), false);
    // A row stride of 0 means packed rows. This call releases the reader state whether it succeeds
    // or fails.
    if (!png_image_finish_read(&png, nullptr, image.data(), 0, nullptr)) return fail(png.message);
    image.premultiply();
    return image;
}

std::vector<unsigned char> Image::encodePNG() const {
    if (empty()) return {};
    Image straight = *this;
    if (premultiplied_) {
        for (size_t i = 0; i < straight.pixels_.size(); i += 4) {
            // Divides by alpha with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
            // Alpha 0 would divide by zero, so it yields black, and the cap at 255 handles a
            // colour above its alpha, which setPixel() can store.
            unsigned a = straight.pixels_[i + 3];
            for (size_t c = 0; c < 3; ++c)
                straight.pixels_[i + c] =
                    a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (straight.pixels_[i + c] * 255u + a / 2) / a));
        }
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width_);
    png.height = static_cast<png_uint_32>(height_);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only works out the size; the second one writes the bytes.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, straight.data(), 0, nullptr)) return {};
    std::vector<unsigned char> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, straight.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

bool Image::saveToFile(const std::string& path) const {
    std::vector<unsigned char> bytes = encodePNG();
    if (bytes.empty()) {
        LOG_WARN("image: cannot encode a %dx%d picture for %s", width_, height_, path.c_str());
        return false;
    }
    if (!FileUtils::getInstance().writeDataToFile(bytes, path)) {
        LOG_WARN("image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

Color4B Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const unsigned char* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Stores `c` as given: on a premultiplied picture the caller passes premultiplied colour.
void Image::setPixel(int x, int y, const Color4B& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    unsigned char* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The flag keeps a second
// call from darkening the colours again.
void Image::premultiply() {
    if (premultiplied_) return;
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        for (size_t c = 0; c < 3; ++c) pixels_[i + c] = static_cast<unsigned char>((pixels_[i + c] * a + 127) / 255);
    }
    premultiplied_ = true;
}

void Image::flipVertically() {
    const size_t row = static_cast<size_t>(width_) * 4;
    // With 5 rows this swaps 0 with 4 and 1 with 3, and row 2 stays.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels_.begin() + top * row, pixels_.begin() + (top + 1) * row, pixels_.begin() + bottom * row);
}

}  // namespace eng
