#pragma once
#include <cairo.h>

#include <functional>
#include <string>

#include "Image.h"

// Shared drawing helpers: shapes, fills, soft shadows, glows and outlined text. Every picture of
// the game is built from these so the look stays consistent.
namespace ag {

using PathFn = std::function<void(cairo_t*)>;

void setColor(cairo_t* cr, const Rgba& c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A star of `points` tips; rotation in radians, 0 = a tip straight up.
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation = 0);
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts);

// Fills the current path with a vertical gradient from `top` (at y0) to `bottom` (at y1); keeps the path.
void fillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);
void fillRadial(cairo_t* cr, double cx, double cy, double r, const Rgba& inner, const Rgba& outer);
void fillColor(cairo_t* cr, const Rgba& c);                  // keeps the path
void strokeColor(cairo_t* cr, const Rgba& c, double width);  // keeps the path

// Soft shape drawn under what comes next: the path is filled with `c` into a scratch layer,
// blurred by `radius` and composited at offset (dx, dy).
void softShadow(cairo_t* cr, int w, int h, const PathFn& path, double dx, double dy, double radius,
                const Rgba& c);
// The same without offset, additive-looking halo for lights.
void glow(cairo_t* cr, int w, int h, const PathFn& path, double radius, const Rgba& c);
// A glossy highlight: a white band over the upper part of the path, fading downward.
void gloss(cairo_t* cr, const PathFn& path, double y0, double y1, double strength);

enum class Weight { Regular, Bold };

struct TextStyle {
    double size = 32;
    Rgba fillTop = {1, 1, 1, 1};
    Rgba fillBottom = {1, 1, 1, 1};
    Rgba outline = {0, 0, 0, 0};
    double outlineWidth = 0;  // total stroke width; half of it lies outside the glyphs
    Rgba shadow = {0, 0, 0, 0};
    double shadowDx = 0, shadowDy = 0;
    Weight weight = Weight::Bold;
};

// Draws `text` centred on (cx, cy) (the middle of its ascent + descent box).
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style);
// The font faces, made once from the DejaVu files through FreeType.
cairo_font_face_t* fontFace(Weight w);
void setFont(cairo_t* cr, Weight w, double size);

// Scales `src` into `dst`'s context at (x, y) with size (w, h).
void drawImage(cairo_t* cr, const Image& src, double x, double y, double w, double h);

}  // namespace ag
