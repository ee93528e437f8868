#pragma once
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "Image.h"
#include "Output.h"
#include "Paint.h"

// The screen kit: rounded panels, buttons (with their pressed look and their glow layer), badges,
// ribbons and the small vector icons on them; plus the table type every picture job uses.
namespace ag {

using DrawFn = std::function<void(cairo_t*, int w, int h)>;

struct PictureDef {
    std::string path;  // relative to the resources root
    int w, h;
    DrawFn draw;
};

Image render(int w, int h, const DrawFn& draw);
void writePictures(Output& out, const std::vector<PictureDef>& defs, const std::string& contactPage);

// The game's flat palette.
namespace pal {
const Rgba kInk = hex(0x1f2a5a);    // outlines and dark text
const Rgba kPanel = hex(0xfdf6e9);  // popup cards
const Rgba kPanelEdge = hex(0xe7d3b0);
const Rgba kGreen = hex(0x43c463);
const Rgba kOrange = hex(0xffa22b);
const Rgba kBlue = hex(0x3e8ef7);
const Rgba kRed = hex(0xf2545b);
const Rgba kPurple = hex(0x8a5cf6);
const Rgba kGold = hex(0xffc928);
const Rgba kNavy = hex(0x2c3e75);
}  // namespace pal

// A card with a soft shadow, a light face and a darker lip at the bottom.
void drawPanel(cairo_t* cr, int imgW, int imgH, double x, double y, double w, double h, double r,
               const Rgba& face, const Rgba& edge);
// A pill or rounded button face in `colour`; `pressed` sinks it (no lip, darker).
void drawButton(cairo_t* cr, int imgW, int imgH, double x, double y, double w, double h, double r,
                const Rgba& colour, bool pressed);
// The glow layer of a button: its shape in white with a soft halo (shown faintly when pressed).
void drawButtonGlow(cairo_t* cr, int imgW, int imgH, double x, double y, double w, double h, double r);
// A ribbon banner for titles.
void drawRibbon(cairo_t* cr, double x, double y, double w, double h, const Rgba& colour);
// A round badge.
void drawBadge(cairo_t* cr, double cx, double cy, double r, const Rgba& colour);

enum class Icon { Pause, Plus, Close, Sound, Calendar, Refresh, Arrow, Video, Check, Back, Star, Home };
// A white icon glyph with a dark outline, centred on (cx, cy), about `size` across.
void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size, const Rgba& colour = hex(0xffffff));

// Text set in the game's bold style (outlined, with a drop shadow) to fit the box (w x h) at (cx, cy).
void drawTitle(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Rgba& top,
               const Rgba& bottom, const Rgba& outline);

}  // namespace ag
