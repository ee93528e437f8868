/*
 * Converts between PNG bytes and RGBA pixels in memory, with the codec working in straight alpha
 * on both sides. Decoding multiplies colour by alpha once the codec hands pixels over, whole or
 * band by band; encoding divides it out again on a copy, so the picture itself keeps its form.
 * premultiplied_ records which form pixels_ holds, and makes a repeated premultiply() or
 * straighten() do nothing.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/PngCodec.h"

namespace eng {
namespace {
// Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The loop can't tell whether
// pixels are already multiplied, so a second run would darken them; callers see to it that it runs
// once.
void premultiplyPixels(unsigned char* pixels, size_t bytes) {
    for (size_t i = 0; i < bytes; i += 4) {
        unsigned a = pixels[i + 3];
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<unsigned char>((pixels[i + c] * a + 127) / 255);
    }
}
}  // namespace

Image::Image(int width, int height, bool premultiplied)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      premultiplied_(premultiplied),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

std::optional<Size> Image::readSize(const std::vector<unsigned char>& bytes, std::string* error) {
    return pngcodec::readSize(bytes, error);
}

std::optional<Image> Image::decode(const std::vector<unsigned char>& bytes, std::string* error) {
    std::optional<Image> image = pngcodec::decode(bytes, error);
    if (image) image->premultiply();
    return image;
}

bool Image::decodeInBands(const std::vector<unsigned char>& bytes, int bandRows, const RowSink& rows,
                          std::string* error) {
    return pngcodec::decodeRows(
        bytes, bandRows,
        [&rows](unsigned char* pixels, int width, int first, int count) {
            premultiplyPixels(pixels, static_cast<size_t>(width) * static_cast<size_t>(count) * 4);
            rows(pixels, first, count);
        },
        error);
}

std::vector<unsigned char> Image::encodePNG() const {
    if (empty()) return {};
    if (!premultiplied_) return pngcodec::encode(*this);
    return pngcodec::encode(straightened());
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

// The colour is stored as given, so for a premultiplied picture the caller passes premultiplied
// channels. Points outside are ignored.
void Image::setPixel(int x, int y, const Color4B& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    unsigned char* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Image Image::straightened() const {
    Image straight = *this;
    straight.straighten();
    return straight;
}

void Image::straighten() {
    if (!premultiplied_) return;
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        // Alpha 0 has no colour to recover and would divide by zero. The cap matters when a
        // channel exceeds its alpha, which setPixel() allows. The round trip can lose a step: 100
        // at alpha 128 gives (25500 + 64) / 128 = 199, not 200.
        for (size_t c = 0; c < 3; ++c)
            pixels_[i + c] =
                a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (pixels_[i + c] * 255u + a / 2) / a));
    }
    premultiplied_ = false;
}

void Image::premultiply() {
    if (premultiplied_) return;
    premultiplyPixels(pixels_.data(), pixels_.size());
    premultiplied_ = true;
}

void Image::flipVertically() {
    const size_t row = static_cast<size_t>(width_) * 4;
    // An odd height leaves the middle row in place; height 0 starts with bottom at -1 and swaps
    // nothing.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels_.begin() + top * row, pixels_.begin() + (top + 1) * row,
                         pixels_.begin() + bottom * row);
}

}  // namespace eng
