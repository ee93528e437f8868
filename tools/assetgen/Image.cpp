/*
 * Provides straight-alpha colour arithmetic and a cairo-backed picture that can be blurred,
 * encoded as PNG and compared. Cairo keeps ARGB32 pixels as 32-bit words with colour premultiplied
 * by alpha; the blur works on them in that form, while the PNG encoder divides alpha out again.
 * Methods that touch raw pixels flush the surface first, and the blur marks it dirty afterwards so
 * that cairo sees the new bytes. Rows are walked by the surface's stride, which may exceed the
 * width.
 */
#include "Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ag {

// Only the low 24 bits count: 0xff8000 gives r = 1, g = 128/255 (about 0.502), b = 0. Alpha comes
// solely from the second argument.
Rgba hex(uint32_t rgb, double a) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// Alpha is interpolated like the colours. t is not clamped, so a value outside 0..1 extrapolates
// beyond x or y.
Rgba mix(const Rgba& x, const Rgba& y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// The size of f is the share of the way to the target: 0.35 lifts a channel of 0.2 to 0.48. With f
// = 0 black is chosen, but mix moves by nothing and returns c.
Rgba shade(const Rgba& c, double f) {
    Rgba target = f > 0 ? Rgba{1, 1, 1, c.a} : Rgba{0, 0, 0, c.a};
    return mix(c, target, std::fabs(f));
}

Rgba withAlpha(const Rgba& c, double a) {
    return {c.r, c.g, c.b, a};
}

Image::Image(int w, int h) : w_(w), h_(h) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Image::~Image() {
    // The null checks cover default-constructed and moved-from images, which own nothing.
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// Nulling the source's handles leaves one owner, so its destructor frees nothing. Its width and
// height stay as they were; empty() looks at the surface instead.
Image::Image(Image&& o) noexcept
    : w_(o.w_), h_(o.h_), surface_(std::exchange(o.surface_, nullptr)), cr_(std::exchange(o.cr_, nullptr)) {}

Image& Image::operator=(Image&& o) noexcept {
    // Without this test a self-move would destroy the very handles it is about to keep.
    if (this != &o) {
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
        w_ = o.w_;
        h_ = o.h_;
        surface_ = std::exchange(o.surface_, nullptr);
        cr_ = std::exchange(o.cr_, nullptr);
    }
    return *this;
}

namespace {

// One horizontal or vertical box pass over premultiplied ARGB32 rows.
void boxPass(uint32_t* px, int w, int h, int stride, int r, bool horizontal) {
    int n = horizontal ? w : h;
    int lines = horizontal ? h : w;
    // Results go back into px in place, so the window reads from this copy; otherwise it would
    // subtract values that are already blurred.
    std::vector<uint32_t> line(n);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uint32_t& { return horizontal ? px[l * stride + i] : px[i * stride + l]; };
        for (int i = 0; i < n; ++i) line[i] = at(i);
        long sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Pixels beyond the ends count as transparent, yet the divisor stays 2r + 1, so shapes
            // touching the edge fade there.
            if (i < 0 || i >= n) return;
            uint32_t v = line[i];
            for (int c = 0; c < 4; ++c) sum[c] += sign * static_cast<long>((v >> (c * 8)) & 0xff);
        };
        for (int i = -r; i <= r; ++i) add(i, 1);
        int count = 2 * r + 1;
        for (int i = 0; i < n; ++i) {
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                // Adding half the divisor rounds to nearest. With r = 1, a lone 255 among zeros
                // becomes (255 + 1) / 3 = 85 in three neighbouring pixels.
                long v = (sum[c] + count / 2) / count;
                out |= static_cast<uint32_t>(std::clamp(v, 0L, 255L)) << (c * 8);
            }
            at(i) = out;
            // Slides the window to pixel i + 1, so the cost per pixel does not grow with r. For r
            // = 2 and i = 5 it covers 3..7, then drops 3 and adds 8.
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}

}  // namespace

void Image::blur(double radius) {
    if (radius <= 0.5 || empty()) return;
    cairo_surface_flush(surface_);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
    // Converted from bytes to pixels, because boxPass indexes 32-bit words.
    int stride = cairo_image_surface_get_stride(surface_) / 4;
    // Three box passes of this width approximate a gaussian of the given radius.
    int r = std::max(1, static_cast<int>(std::lround(radius / 1.73)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(px, w_, h_, stride, r, true);
        boxPass(px, w_, h_, stride, r, false);
    }
    cairo_surface_mark_dirty(surface_);
}

namespace {

// libpng calls this repeatedly with pieces of the file; the io pointer is the vector that png()
// registered, and each piece is appended in order.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

}  // namespace

std::vector<unsigned char> Image::png() const {
    std::vector<unsigned char> out;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);

    // Un-premultiply into straight RGBA rows.
    std::vector<unsigned char> rgba(static_cast<size_t>(w_) * h_ * 4);
    for (int y = 0; y < h_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w_; ++x) {
            uint32_t v = row[x];
            unsigned a = v >> 24;
            unsigned r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
            unsigned char* o = &rgba[(static_cast<size_t>(y) * w_ + x) * 4];
            // Avoids dividing by zero and stores every fully transparent pixel as four zero bytes.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
            } else {
                // Rounded division by alpha: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128
                // = 128. The cap keeps a channel larger than its alpha from wrapping in the byte.
                o[0] = static_cast<unsigned char>(std::min(255u, (r * 255 + a / 2) / a));
                o[1] = static_cast<unsigned char>(std::min(255u, (g * 255 + a / 2) / a));
                o[2] = static_cast<unsigned char>(std::min(255u, (b * 255 + a / 2) / a));
                o[3] = static_cast<unsigned char>(a);
            }
        }
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The caller then gets an empty vector instead of
    // a partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w_, h_, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h_; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * w_ * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

uint64_t Image::pixelHash() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    // The size is part of the seed, so pictures with equal bytes but different dimensions start
    // from different values.
    uint64_t h = 1469598103934665603ull ^ (static_cast<uint64_t>(w_) << 32 | static_cast<uint64_t>(h_));
    // Only w_ * 4 bytes of each row are hashed, which leaves stride padding out of the result.
    for (int y = 0; y < h_; ++y)
        for (int i = 0; i < w_ * 4; ++i) h = (h ^ data[y * stride + i]) * 1099511628211ull;
    return h;
}

bool Image::samePixels(const Image& o) const {
    // Must come first: the row comparison below assumes that both images have the same width and
    // height.
    if (w_ != o.w_ || h_ != o.h_) return false;
    cairo_surface_flush(surface_);
    cairo_surface_flush(o.surface_);
    const unsigned char* a = cairo_image_surface_get_data(surface_);
    const unsigned char* b = cairo_image_surface_get_data(o.surface_);
    // Each image steps by its own stride, and padding is not compared. Unlike equal hashes, a true
    // result here means the pixel bytes really match.
    int sa = cairo_image_surface_get_stride(surface_), sb = cairo_image_surface_get_stride(o.surface_);
    for (int y = 0; y < h_; ++y)
        if (std::memcmp(a + y * sa, b + y * sb, static_cast<size_t>(w_) * 4) != 0) return false;
    return true;
}

}  // namespace ag
