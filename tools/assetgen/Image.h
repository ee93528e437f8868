#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ag {

// A colour with straight (not premultiplied) components in 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};
Rgba hex(uint32_t rgb, double a = 1.0);
Rgba mix(const Rgba& x, const Rgba& y, double t);
// Towards white (f > 0) or black (f < 0), keeping alpha.
Rgba shade(const Rgba& c, double f);
Rgba withAlpha(const Rgba& c, double a);

// An ARGB32 cairo surface with its drawing context; move-only.
class Image {
  public:
    Image() = default;
    Image(int w, int h);
    ~Image();
    Image(Image&& o) noexcept;
    Image& operator=(Image&& o) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return surface_ == nullptr; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

    // Gaussian-like blur (three box passes) of every channel; radius in pixels.
    void blur(double radius);
    // PNG bytes: straight-alpha RGBA, no time or text chunks, so the same pixels give the same bytes.
    std::vector<unsigned char> png() const;
    // Hash of the pixels, for telling identical frames apart.
    uint64_t pixelHash() const;
    bool samePixels(const Image& o) const;

  private:
    int w_ = 0, h_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace ag
