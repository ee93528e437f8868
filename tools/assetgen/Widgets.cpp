/*
 * Draws the interface's panels, buttons, ribbons, badges, icons and titles with cairo, and renders
 * tables of pictures to the output. Shapes are layered from back to front: shadow, dark base,
 * gradient face, then gloss or outline. A path is often filled and stroked in turn, so the code
 * calls cairo_new_path before starting the next shape; leaving that out would paint the old shape
 * again with the new one. writePictures passes each definition through render, which stops on a
 * cairo error before the picture is written.
 */
#include "Widgets.h"

#include <cmath>

namespace ag {

Image render(int w, int h, const DrawFn& draw) {
    Image img(w, h);
    draw(img.cr(), w, h);
    // A cairo context keeps its first error and ignores later drawing, so one check after the
    // callback covers everything it drew.
    if (cairo_status(img.cr()) != CAIRO_STATUS_SUCCESS)
        fatal(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(img.cr())));
    return img;
}

void writePictures(Output& out, const std::vector<PictureDef>& defs, const std::string& contactPage) {
    for (const auto& d : defs) out.picture(d.path, render(d.w, d.h, d.draw), contactPage);
}

void drawPanel(cairo_t* cr, int imgW, int imgH, double x, double y, double w, double h, double r,
               const Rgba& face, const Rgba& edge) {
    softShadow(
        cr, imgW, imgH, [&](cairo_t* c) { roundedRect(c, x, y, w, h, r); }, 0, 6, 8,
        withAlpha(hex(0x101830), 0.35));
    roundedRect(cr, x, y, w, h, r);
    fillColor(cr, edge);
    cairo_new_path(cr);
    // The face is 8 shorter than the edge-coloured shape beneath, which leaves that colour showing
    // as the lip. `h` must therefore be well above 8.
    roundedRect(cr, x, y, w, h - 8, r);
    fillVertical(cr, y, y + h - 8, shade(face, 0.25), face);
    cairo_new_path(cr);
    // Insetting by half the stroke width keeps the 3-wide line inside the panel's bounds; the
    // radius shrinks equally so the corners stay concentric.
    roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, r - 1.5);
    strokeColor(cr, withAlpha(shade(edge, -0.35), 0.6), 3);
    cairo_new_path(cr);
}

void drawButton(cairo_t* cr, int imgW, int imgH, double x, double y, double w, double h, double r,
                const Rgba& colour, bool pressed) {
    // Pressing moves the top down by 5 and shrinks the lip by 5, so the face keeps its height and
    // the bottom edge stays still. With h = 60, the raised face spans y to y + 53 and the pressed
    // one y + 5 to y + 58.
    double lip = pressed ? 2 : 7;
    double top = pressed ? y + 5 : y;
    softShadow(
        cr, imgW, imgH, [&](cairo_t* c) { roundedRect(c, x, top, w, h - (top - y), r); }, 0, pressed ? 2 : 4,
        pressed ? 3 : 5, withAlpha(hex(0x101830), 0.35));
    Rgba c = pressed ? shade(colour, -0.12) : colour;
    roundedRect(cr, x, top, w, h - (top - y), r);
    fillColor(cr, shade(c, -0.35));
    cairo_new_path(cr);
    roundedRect(cr, x, top, w, h - (top - y) - lip, r);
    fillVertical(cr, top, top + h - lip, shade(c, 0.22), c);
    cairo_new_path(cr);
    // The highlight covers a little under half the face, inset 5 at the sides, and is half as
    // strong when pressed.
    gloss(
        cr, [&](cairo_t* c2) { roundedRect(c2, x + 5, top + 4, w - 10, (h - lip) * 0.45, r * 0.8); }, top + 4,
        top + (h - lip) * 0.5, pressed ? 0.2 : 0.4);
    roundedRect(cr, x + 1, top + 1, w - 2, h - (top - y) - 2, r - 1);
    strokeColor(cr, withAlpha(shade(c, -0.55), 0.7), 2);
    cairo_new_path(cr);
}

void drawButtonGlow(cairo_t* cr, int imgW, int imgH, double x, double y, double w, double h, double r) {
    // The halo goes down first so the solid shape covers its middle. The rectangle is the one
    // drawButton uses when raised, so the same arguments line the two layers up.
    glow(
        cr, imgW, imgH, [&](cairo_t* c) { roundedRect(c, x, y, w, h, r); }, 6, withAlpha(hex(0xffffff), 0.9));
    roundedRect(cr, x, y, w, h, r);
    fillColor(cr, hex(0xffffff));
    cairo_new_path(cr);
}

void drawRibbon(cairo_t* cr, double x, double y, double w, double h, const Rgba& colour) {
    // Tails are painted before the body, which hides their inner ends. `dir` mirrors one outline
    // for both sides. With x = 100 and h = 40, the left tail runs from 118 out to tips at 89.2,
    // with its notch at 96.4, and hangs 6 below the body.
    double tail = h * 0.45;
    for (int side = 0; side < 2; ++side) {
        double ex = side == 0 ? x : x + w;
        double dir = side == 0 ? -1 : 1;
        polygon(cr, {{ex - dir * tail, y + h * 0.25},
                     {ex + dir * tail * 0.6, y + h * 0.25},
                     {ex + dir * tail * 0.2, y + h * 0.7},
                     {ex + dir * tail * 0.6, y + h * 1.15},
                     {ex - dir * tail, y + h * 1.15}});
        fillColor(cr, shade(colour, -0.3));
        strokeColor(cr, shade(colour, -0.55), 2.5);
        cairo_new_path(cr);
    }
    roundedRect(cr, x, y, w, h, 8);
    fillVertical(cr, y, y + h, shade(colour, 0.2), colour);
    strokeColor(cr, shade(colour, -0.5), 3);
    cairo_new_path(cr);
    gloss(
        cr, [&](cairo_t* c) { roundedRect(c, x + 4, y + 3, w - 8, h * 0.4, 6); }, y + 3, y + h * 0.45, 0.35);
}

void drawBadge(cairo_t* cr, double cx, double cy, double r, const Rgba& colour) {
    circle(cr, cx, cy + 1.5, r);
    fillColor(cr, withAlpha(hex(0x101830), 0.3));
    cairo_new_path(cr);
    circle(cr, cx, cy, r);
    fillVertical(cr, cy - r, cy + r, shade(colour, 0.25), shade(colour, -0.05));
    // The ring is centred on the radius, so half of it lies outside: r = 20 gives a 2.8 line and
    // an outer radius of 21.4. Leave room for that around the badge.
    strokeColor(cr, hex(0xffffff), std::max(2.0, r * 0.14));
    cairo_new_path(cr);
}

namespace {

// Builds the icon's path in a 100 x 100 box centred on the origin.
void iconPath(cairo_t* cr, Icon icon) {
    // Adds shapes to the current path without painting, which lets drawIcon reuse it for shadow
    // and glyph. Overlapping bars, as in Plus, merge when filled because they wind the same way.
    switch (icon) {
        case Icon::Pause:
            roundedRect(cr, -26, -32, 18, 64, 6);
            roundedRect(cr, 8, -32, 18, 64, 6);
            break;
        case Icon::Plus:
            roundedRect(cr, -10, -34, 20, 68, 7);
            roundedRect(cr, -34, -10, 68, 20, 7);
            break;
        case Icon::Close:
            // Path points are transformed as they are added, so restoring the matrix afterwards
            // leaves the cross tilted.
            cairo_save(cr);
            cairo_rotate(cr, M_PI / 4);
            roundedRect(cr, -10, -38, 20, 76, 7);
            roundedRect(cr, -38, -10, 76, 20, 7);
            cairo_restore(cr);
            break;
        case Icon::Sound:
            polygon(cr, {{-34, -12}, {-16, -12}, {4, -32}, {4, 32}, {-16, 12}, {-34, 12}});
            // A new sub-path stops cairo from joining the speaker to the arc with a line. The
            // outer arc and the reversed inner one close into a band 8 wide.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 6, 0, 22, -0.8, 0.8);
            cairo_arc_negative(cr, 6, 0, 14, 0.8, -0.8);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 6, 0, 36, -0.8, 0.8);
            cairo_arc_negative(cr, 6, 0, 28, 0.8, -0.8);
            cairo_close_path(cr);
            break;
        case Icon::Calendar:
            roundedRect(cr, -34, -26, 68, 60, 9);
            roundedRect(cr, -24, -38, 10, 18, 4);
            roundedRect(cr, 14, -38, 10, 18, 4);
            break;
        case Icon::Refresh:
            cairo_new_sub_path(cr);
            // The ring covers 4.7 of the 6.28 radians in a circle, leaving a gap at the upper
            // right.
            cairo_arc(cr, 0, 0, 30, -0.3, 4.4);
            cairo_arc_negative(cr, 0, 0, 16, 4.4, -0.3);
            cairo_close_path(cr);
            polygon(cr, {{10, -6}, {42, -6}, {26, 14}});
            break;
        case Icon::Arrow:
            polygon(cr, {{-16, -34}, {22, 0}, {-16, 34}, {-26, 24}, {2, 0}, {-26, -24}});
            break;
        case Icon::Video:
            roundedRect(cr, -38, -24, 56, 48, 9);
            polygon(cr, {{22, -6}, {40, -18}, {40, 18}, {22, 6}});
            break;
        case Icon::Check:
            polygon(cr, {{-36, 0}, {-24, -12}, {-10, 2}, {24, -32}, {36, -20}, {-10, 26}});
            break;
        case Icon::Back:
            polygon(cr, {{-36, 0}, {-6, -30}, {-6, -12}, {34, -12}, {34, 12}, {-6, 12}, {-6, 30}});
            break;
        case Icon::Star:
            star(cr, 0, 2, 38, 17, 5);
            break;
        case Icon::Home:
            polygon(cr, {{0, -36},
                         {38, -2},
                         {26, -2},
                         {26, 32},
                         {8, 32},
                         {8, 12},
                         {-8, 12},
                         {-8, 32},
                         {-26, 32},
                         {-26, -2},
                         {-38, -2}});
            break;
    }
}

}  // namespace

void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size, const Rgba& colour) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Everything below is in icon units, line widths included: at size 50 the 8-unit outline is 4
    // pixels wide.
    cairo_scale(cr, size / 100.0, size / 100.0);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, 4);
    iconPath(cr, icon);
    fillColor(cr, withAlpha(pal::kInk, 0.35));
    cairo_restore(cr);
    // cairo_restore brings back the matrix but not the path, so the shadow's outline must be
    // cleared before the glyph is built.
    cairo_new_path(cr);
    iconPath(cr, icon);
    // Stroking before filling lets the fill cover the inner half of the line, so about 4 units of
    // outline remain around an opaque glyph and its shape isn't thinned.
    strokeColor(cr, withAlpha(pal::kInk, 0.85), 8);
    fillColor(cr, colour);
    cairo_new_path(cr);
    // Day cells go on top of the filled body, as part of the path they would vanish into it.
    // Columns start at -24, -6 and 12, rows at -8 and 10, which keeps them inside the page.
    if (icon == Icon::Calendar) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                roundedRect(cr, -24 + i * 18, -8 + j * 18, 12, 11, 3);
                fillColor(cr, withAlpha(pal::kInk, 0.6));
                cairo_new_path(cr);
            }
    }
    cairo_restore(cr);
}

void drawTitle(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Rgba& top,
               const Rgba& bottom, const Rgba& outline) {
    TextStyle t;
    t.size = size;
    t.fillTop = top;
    t.fillBottom = bottom;
    t.outline = outline;
    // Outline and shadow grow with the text but have minimums for small sizes: size 40 gives 6.4
    // and 2.8, size 18 falls back to 3 and 2.
    t.outlineWidth = std::max(3.0, size * 0.16);
    t.shadow = withAlpha(hex(0x0d1433), 0.45);
    t.shadowDy = std::max(2.0, size * 0.07);
    drawText(cr, text, cx, cy, t);
}

}  // namespace ag
