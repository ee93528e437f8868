#pragma once
#include <cairo.h>

#include "Image.h"

// The dice family: one place that knows how a die of each value and each item piece looks, so
// the tray pictures, the board dice and every animation frame agree.
namespace ag {

// A die picture is 92 x 104: an 86 x 86 face on top of a 13-pixel darker side that gives the
// soft bottom-shadow feel.
constexpr int kDieW = 92;
constexpr int kDieH = 104;

// Main colour of a die value 1..7 (7 is the magic box's violet) or an item kind 100..105.
Rgba dieColor(int value);
// The colour-blind dice's colours of values 1..6 (the magic box keeps its own look): apart under
// deuteranopia and protanopia as well as for everyone else.
Rgba markedDieColor(int value);

// Draws the die of `value` (1..7 or 100..105) with the box's top-left at (x, y), scaled by `s`
// (1 = 92 x 104). `phase` (0..1) animates the magic box's inner light; `bright` (0..1) washes
// the whole die towards white (flashes).
// `marked`: the colour-blind die, in markedDieColor with pips shaped by the value (1 round,
// 2 triangles, 3 squares, 4 diamonds, 5 stars, 6 crosses).
void drawDie(cairo_t* cr, double x, double y, double s, int value, double phase = 0, double bright = 0,
             bool marked = false);
// A whole die picture of the normal size.
Image diePicture(int value, bool marked = false);

// The magic box seen turning about its vertical axis by `angle` radians (a quarter turn shows the
// next face), centred on (cx, cy), face size `size`. `sparkle` adds the flash of a turn frame.
void drawMagicCube(cairo_t* cr, double cx, double cy, double size, double angle, double sparkle);

// Just the pips of `value` on a face of side `face` with top-left (x, y).
void drawPips(cairo_t* cr, double x, double y, double face, int value, const Rgba& dieColour);

// An irregular chunk of a broken die of `value`, about `size` across, centred on (cx, cy),
// variant `k` picks its outline.
void drawShard(cairo_t* cr, double cx, double cy, double size, int value, int k, double rotation);

// Item objects drawn without a die body (icons, board pieces, effect frames), centred on
// (cx, cy), about `size` across.
void drawArm(cairo_t* cr, double cx, double cy, double size, double punch = 0);
// The arm's size on its icon, as a share of the icon's side, so that its idle animation (the arms
// punching out) stays inside the picture.
constexpr double kArmIcon = 0.78;
void drawBomb(cairo_t* cr, double cx, double cy, double size, double spark);
void drawMissile(cairo_t* cr, double cx, double cy, double size, double flame, double rotation = 0);
void drawRocket(cairo_t* cr, double cx, double cy, double length, double rotation, double flame);
void drawCoin(cairo_t* cr, double cx, double cy, double r, double turn = 0);

}  // namespace ag
