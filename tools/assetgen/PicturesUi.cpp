// Screen pictures: the loading screen, the shop's price and title pictures, the sign-in plates,
// the house-ad frames and icon, the end screen's trophy, and the kit the scene files are built
// from (backgrounds, board, bars, panels, buttons with their glow and pressed looks).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Dice.h"
#include "Jobs.h"
#include "Layout.h"
#include "Props.h"
#include "Rng.h"
#include "Widgets.h"

namespace ag {

namespace {

using namespace pal;

// Full-screen backdrop: a bright sky gradient with a few soft dice drifting in it.
DrawFn backdrop(Rgba top, Rgba bottom, uint64_t seed, double diceAlpha) {
    // Everything is captured by copy, so one function can make differently coloured skies: the
    // loading screen uses seed 3 and the hall seed 9.
    return [=](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillVertical(cr, 0, h, top, bottom);
        cairo_new_path(cr);
        // Both loops below draw from this one sequence, so one more random number in the dice loop
        // would move all the circles too.
        Rng rng(seed);
        for (int i = 0; i < 14; ++i) {
            // Starting at -30 lets dice hang over the left and top borders; those near w and h are
            // cut off on the other two sides.
            double x = rng.uniform(-30, w), y = rng.uniform(-30, h), s = rng.uniform(0.5, 1.1);
            cairo_save(cr);
            // The die is drawn at (0, 0) after this move, so it turns about its own top-left
            // corner.
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rng.uniform(-0.5, 0.5));
            // The die is built opaque in a group and then faded as a whole. Drawn directly with a
            // low alpha, its overlapping parts would show through one another.
            cairo_push_group(cr);
            drawDie(cr, 0, 0, s, rng.uniformInt(1, 6));
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, diceAlpha);
            // Undoes the move and the turn, and also drops the group as the source.
            cairo_restore(cr);
        }
        for (int i = 0; i < 30; ++i) {
            circle(cr, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(6, 40));
            // Alphas of 0.03 to 0.09 keep these spots faint even where several overlap.
            fillColor(cr, withAlpha(hex(0xffffff), rng.uniform(0.03, 0.09)));
            cairo_new_path(cr);
        }
    };
}

void loadingLogo(cairo_t* cr, int w, int h) {
    // The sizes are fixed and only the places follow the picture. At 500 wide the jar covers x
    // from 195 to 305, with a die starting at 100 and another at 334.
    drawJar(cr, w / 2.0 - 55, 4, 110, 121, 0.6, 0.4);
    drawDie(cr, w / 2.0 - 150, 40, 0.72, 5);
    drawDie(cr, w / 2.0 + 84, 34, 0.72, 2);
    // Drawn last, so the title lies over the jar and dice wherever they meet.
    drawTitle(cr, "DICE JAR", w / 2.0, h - 52, 78, hex(0xfff8d6), hex(0xffb300), hex(0x4a2a8a));
}

void loadingFrame(cairo_t* cr, int w, int h) {
    softShadow(
        cr, w, h, [&](cairo_t* c) { roundedRect(c, 4, 4, w - 8, h - 10, (h - 10) / 2.0); }, 0, 3, 4,
        withAlpha(hex(0x101830), 0.4));
    // The same outline as the shadow's. At 470 x 60 it is 462 x 50, which leaves 9 on each side
    // around the 444 x 32 fill when the two are centred.
    roundedRect(cr, 4, 4, w - 8, h - 10, (h - 10) / 2.0);
    fillColor(cr, withAlpha(hex(0x1f1646), 0.85));
    strokeColor(cr, hex(0xffffff), 4);
    cairo_new_path(cr);
}

void loadingFill(cairo_t* cr, int w, int h) {
    // No inset here: the fill reaches all four borders of its picture.
    roundedRect(cr, 0, 0, w, h, h / 2.0);
    fillVertical(cr, 0, h, hex(0xfff176), hex(0xffa000));
    cairo_new_path(cr);
    cairo_save(cr);
    // The path is built again because it was dropped after the fill; cairo_clip then uses it up.
    // Without the clip the stripes would run past the round ends.
    roundedRect(cr, 0, 0, w, h, h / 2.0);
    cairo_clip(cr);
    // Stripes 12 wide repeat every 28 and lean right by the bar's height. Starting at -h puts the
    // first stripe's top at x = 0, so the left end is covered as well.
    for (double x = -h; x < w + h; x += 28) {
        polygon(cr, {{x, h}, {x + 12, h}, {x + 12 + h, 0}, {x + h, 0}});
        fillColor(cr, withAlpha(hex(0xffffff), 0.22));
        cairo_new_path(cr);
    }
    // Ends the clip before the gloss is laid on.
    cairo_restore(cr);
    gloss(
        cr, [&](cairo_t* c) { roundedRect(c, 8, 3, w - 16, h * 0.4, h * 0.2); }, 3, h * 0.45, 0.55);
}

void priceTag(cairo_t* cr, int w, int h, const char* price) {
    // The coin's place and size follow the height alone. At 200 x 64 it is centred at x = 35 with
    // radius 23, and the price is centred at 116.
    drawCoin(cr, h * 0.55, h / 2.0, h * 0.36);
    drawTitle(cr, price, w * 0.58, h / 2.0, h * 0.55, hex(0xffffff), hex(0xfff1c2), hex(0x7a3500));
}

DrawFn price(const char* p) {
    // The pointer is captured, so the price must be a literal or otherwise outlive the picture
    // list.
    return [p](cairo_t* cr, int w, int h) { priceTag(cr, w, h, p); };
}

DrawFn word(const char* text, Rgba top, Rgba bottom, Rgba outline) {
    // The text is held by pointer and the three colours by copy.
    return [=](cairo_t* cr, int w, int h) {
        drawTitle(cr, text, w / 2.0, h / 2.0, h * 0.62, top, bottom, outline);
    };
}

DrawFn countBadge(const char* text) {
    return [text](cairo_t* cr, int w, int h) {
        // A pill with a caption, unlike the plain disc of the same name in the hall's pictures.
        // Both are local to their source files, so the names do not clash.
        roundedRect(cr, 3, 3, w - 6, h - 8, (h - 8) / 2.0);
        // The gradient runs from the pill's top at 3 to its bottom at h - 5.
        fillVertical(cr, 3, h - 5, hex(0xff8a65), hex(0xe53935));
        strokeColor(cr, hex(0xffffff), 3);
        cairo_new_path(cr);
        drawTitle(cr, text, w / 2.0, h / 2.0 - 2, h * 0.5, hex(0xffffff), hex(0xffffff), hex(0x7f1d1d));
    };
}

// The plate behind a sign-in cover: a burst of light that fades when the cover falls.
void signPlate(cairo_t* cr, int w, int h) {
    // The glow's shape is 4 larger on each side than the plate drawn over it, so a lit border
    // remains.
    glow(
        cr, w, h, [&](cairo_t* c) { roundedRect(c, 12, 12, w - 24, h - 24, 20); }, 8,
        withAlpha(hex(0xfff59d), 0.95));
    roundedRect(cr, 16, 16, w - 32, h - 32, 18);
    // The larger side sets the radius, so the wide plate stays lit to its ends: at 268 x 128 it is
    // 161, while a corner lies at most 127 from the middle.
    fillRadial(cr, w / 2.0, h / 2.0, std::max(w, h) * 0.6, hex(0xffffff), withAlpha(hex(0xffe082), 0.4));
    cairo_new_path(cr);
}

void appIcon(cairo_t* cr, int w, int h) {
    roundedRect(cr, 4, 4, w - 8, h - 8, w * 0.22);
    fillVertical(cr, 4, h - 4, hex(0x7c4dff), hex(0x3a1c99));
    cairo_new_path(cr);
    // The order is tile, jar, dice, then gloss, so the dice stand in front of the jar and the
    // shine covers everything.
    drawJar(cr, w * 0.22, h * 0.12, w * 0.56, h * 0.62, 0.65, 0.3);
    // The dice's scale grows with the width, here 0.38 at 96, so the icon can be made at another
    // size.
    drawDie(cr, w * 0.1, h * 0.55, w / 250.0, 6);
    drawDie(cr, w * 0.55, h * 0.58, w / 260.0, 3);
    gloss(
        cr, [&](cairo_t* c) { roundedRect(c, 4, 4, w - 8, h * 0.45, w * 0.22); }, 4, h * 0.45, 0.25);
}

// The desktop's icon of the game: its 5 die, large, on the game's rounded purple tile; from 48
// pixels on a small 2 leans on it, as dice gather in the jar.
void gameIcon(cairo_t* cr, int w, int h) {
    // The margin is a share of the width, so even the 16 pixel icon gets its proportion, about
    // 0.6.
    const double inset = w * 0.04;
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, w * 0.22);
    fillVertical(cr, inset, h - inset, hex(0x7c4dff), hex(0x3a1c99));
    cairo_new_path(cr);
    const bool two = w >= 48;
    // Turns a wanted width into the die's scale: 0.78 of the picture when the die is alone, 0.62
    // when it has company. At 32 pixels the die is 25 wide, at 64 it is about 40.
    const double s = w * (two ? 0.62 : 0.78) / kDieW;
    // The die is centred first; with a second one it then moves left by 0.08 and down by 0.04 of
    // the picture to make room.
    drawDie(cr, (w - kDieW * s) / 2 - (two ? w * 0.08 : 0), (h - kDieH * s) / 2 + (two ? h * 0.04 : 0), s, 5);
    // Drawn after the large die, so it lies in front. It is 0.3 of the picture wide.
    if (two) drawDie(cr, w * 0.6, h * 0.5, w * 0.3 / kDieW, 2);
    gloss(
        cr, [&](cairo_t* c) { roundedRect(c, inset, inset, w - 2 * inset, h * 0.45, w * 0.22); }, inset,
        h * 0.45, 0.2);
}

// The shelf behind a house-ad strip (the strip's 119 points run through its middle): a calm band
// the icons sit on, with a "MORE GAMES" tab above them; the game's own icon is laid on as a badge at
// the top right.
void iconFrame(cairo_t* cr, int w, int h) {
    // At 220 high the band runs from 26 to 194, and a strip of 119 through the middle from 50.5 to
    // 169.5.
    const double band = 84;  // half the band's height, about the middle
    drawPanel(cr, w, h, 6, h / 2.0 - band, w - 12, 2 * band, 30, withAlpha(hex(0x2c3e75), 0.88),
              withAlpha(hex(0x1f2a5a), 0.92));
    // The gold line follows the panel 3 inside its sides and top, with the corner radius smaller
    // by the same 3.
    roundedRect(cr, 9, h / 2.0 - band + 3, w - 18, 2 * band - 14, 27);
    strokeColor(cr, withAlpha(pal::kGold, 0.9), 4);
    cairo_new_path(cr);
    // Drawn after the panel, because the tab overlaps the band's top edge. It ends at y = 48, just
    // above where the strip begins.
    drawRibbon(cr, 40, 2, 280, 46, pal::kOrange);
    drawTitle(cr, "MORE GAMES", 180, 24, 26, hex(0xffffff), hex(0xfff1c2), hex(0x7a3500));
}

void roundedMask(cairo_t* cr, int w, int h) {
    // Opaque white right up to the borders, with corners of 0.22 of the width. roundedRing uses
    // the same share, so mask and ring have matching corners at any size.
    roundedRect(cr, 0, 0, w, h, w * 0.22);
    fillColor(cr, hex(0xffffff));
    cairo_new_path(cr);
}

void roundedRing(cairo_t* cr, int w, int h) {
    // The inset is half the wider stroke, so the ring's outer edge touches the border. Gold over
    // white leaves 1.5 of white on each side.
    roundedRect(cr, 3, 3, w - 6, h - 6, w * 0.22);
    strokeColor(cr, hex(0xffffff), 6);
    strokeColor(cr, hex(0xffc928), 3);
    cairo_new_path(cr);
}

// The end screen's trophy and its silhouette (the stencil the shine is clipped to).
void trophyPath(cairo_t* cr, int w, int h) {
    // Only adds to the current path; the caller clears it before, and fills or strokes it after.
    // Restoring at the end does not move the points already added, but it does undo the scale for
    // later line widths.
    cairo_save(cr);
    cairo_scale(cr, w / 220.0, h / 240.0);
    cairo_move_to(cr, 40, 20);
    cairo_line_to(cr, 180, 20);
    cairo_curve_to(cr, 180, 110, 150, 140, 110, 142);
    cairo_curve_to(cr, 70, 140, 40, 110, 40, 20);
    cairo_close_path(cr);
    // Stem, foot and base each overlap the piece above by 2 to 4 units, so no gap opens between
    // them when filled.
    roundedRect(cr, 96, 138, 28, 40, 6);
    roundedRect(cr, 62, 176, 96, 22, 8);
    roundedRect(cr, 48, 196, 124, 30, 10);
    cairo_restore(cr);
}

// The two handles, as a path to be stroked 12 wide (in the trophy's 220 x 240 units).
void trophyHandles(cairo_t* cr, int w, int h) {
    cairo_save(cr);
    cairo_scale(cr, w / 220.0, h / 240.0);
    for (int s = -1; s <= 1; s += 2) {
        // Without a new sub-path, cairo_arc would join the first ring to the second with a
        // straight line.
        cairo_new_sub_path(cr);
        // The rings are centred at x = 40 and x = 180, so half of each lies behind the cup.
        cairo_arc(cr, 110 + s * 70, 62, 22, 0, 2 * M_PI);
    }
    cairo_restore(cr);
}

void trophy(cairo_t* cr, int w, int h) {
    // The handles come first so that the cup covers their inner halves.
    trophyHandles(cr, w, h);
    // trophyHandles has already undone its scale, so the width is scaled here by hand. Brown 17
    // wide under gold 11 leaves a rim of 3 on each side.
    strokeColor(cr, hex(0x8d4a00), 17 * w / 220.0);
    strokeColor(cr, hex(0xf7b733), 11 * w / 220.0);
    cairo_new_path(cr);
    trophyPath(cr, w, h);
    fillVertical(cr, 0, h, hex(0xfff08a), hex(0xf39c12));
    strokeColor(cr, hex(0x8d4a00), 5);
    cairo_new_path(cr);
    star(cr, w / 2.0, h * 0.27, w * 0.16, w * 0.07, 5);
    fillColor(cr, withAlpha(hex(0xffffff), 0.85));
    cairo_new_path(cr);
    // A narrow bright strip on the cup's left side, laid over the star and the gold.
    roundedRect(cr, w * 0.26, h * 0.13, w * 0.07, h * 0.3, w * 0.035);
    fillColor(cr, withAlpha(hex(0xffffff), 0.5));
    cairo_new_path(cr);
}

void trophyStencil(cairo_t* cr, int w, int h) {
    // The widths 17 and 5 repeat the outer strokes in trophy. Change them in both places, or the
    // shine will stop short of the trophy's edge or spill past it.
    trophyHandles(cr, w, h);
    strokeColor(cr, hex(0xffffff), 17 * w / 220.0);
    cairo_new_path(cr);
    trophyPath(cr, w, h);
    fillColor(cr, hex(0xffffff));
    strokeColor(cr, hex(0xffffff), 5);
    cairo_new_path(cr);
}

// The board backdrop: a rounded well with the 25 station sockets at the stations' places
// (board origin (124, 400), pitch 98). Put its centre at (320, 601) in the hall.
void boardBackdrop(cairo_t* cr, int w, int h) {
    // One large panel carries all the sockets, which are drawn over it.
    drawPanel(cr, w, h, 6, 6, w - 12, h - 12, 34, hex(0x4a63a8), hex(0x2f427d));
    // Turns design coordinates into the picture's own. At 528 x 540 the left edge is 56 and the
    // top edge 871, so these two values hold only while the picture is centred at (320, 601).
    double left = 320 - w / 2.0, top = 601 + h / 2.0;  // design coordinates of the picture's top-left
    // Row 0 is the lowest, since design heights grow upwards.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            // Station (0, 0) at (124, 400) gives cx = 68 and cy = 464. The first socket then
            // starts 24 from the left, the same margin that the last column has on the right.
            double cx = layout::stationX(c) - left, cy = top - (layout::stationY(r) + 7);
            // The dark box is 6 higher than the light one drawn over it, so it shows as a lip
            // along the bottom. At a pitch of 98, sockets of 88 stand 10 apart.
            roundedRect(cr, cx - 44, cy - 44, 88, 92, 18);
            fillColor(cr, withAlpha(hex(0x23336a), 0.9));
            cairo_new_path(cr);
            roundedRect(cr, cx - 44, cy - 44, 88, 86, 18);
            fillVertical(cr, cy - 44, cy + 42, hex(0x5b78c4), hex(0x4f6ab3));
            cairo_new_path(cr);
        }
}

DrawFn plate(Rgba face, Rgba edge, double radius) {
    // The panel is 8 in from the sides, 6 from the top and 10 from the bottom. The one function
    // makes the large, medium, small and square panels.
    return [=](cairo_t* cr, int w, int h) { drawPanel(cr, w, h, 8, 6, w - 16, h - 16, radius, face, edge); };
}

DrawFn pill(Rgba fill, Rgba rim) {
    return [=](cairo_t* cr, int w, int h) {
        // The radius is half the inner height, which makes the ends half circles at any size.
        roundedRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2.0);
        // The fills used here are partly clear, so what lies behind the bar shows through; the rim
        // is stroked afterwards to stay clear at its full width.
        fillColor(cr, fill);
        strokeColor(cr, rim, 3);
        cairo_new_path(cr);
    };
}

void topBar(cairo_t* cr, int w, int h) {
    softShadow(
        cr, w, h, [&](cairo_t* c) { roundedRect(c, -40, -40, w + 80, h + 6, 40); }, 0, 2, 8,
        withAlpha(hex(0x101830), 0.35));
    // The box starts 40 outside the picture at the left, right and top, and its corner radius is
    // also 40. The round corners therefore fall outside, and the bar looks straight from side to
    // side.
    roundedRect(cr, -40, -40, w + 80, h + 12 + 28, 40);
    fillVertical(cr, 0, h - 12, hex(0x5f7fe0), hex(0x3e5bbd));
    cairo_new_path(cr);
}

void itemBarPanel(cairo_t* cr, int w, int h) {
    // Flat on the right, where it meets the screen edge.
    softShadow(
        cr, w, h, [&](cairo_t* c) { roundedRect(c, 8, 6, w + 30, h - 16, 26); }, 0, 4, 6,
        withAlpha(hex(0x101830), 0.35));
    // The box runs on to w + 38 and its right corners begin to curve at w + 12, both past the
    // picture's edge. So the fill and the outline are simply cut off there, with no closing line.
    roundedRect(cr, 8, 6, w + 30, h - 16, 26);
    fillVertical(cr, 6, h - 10, hex(0xfdf6e9), hex(0xf0e2c6));
    strokeColor(cr, hex(0xd9c29a), 3);
    cairo_new_path(cr);
}

void itemSlot(cairo_t* cr, int w, int h) {
    // At 100 the radius is 44 and half the outline adds 1.5, which fits within 50.
    circle(cr, w / 2.0, h / 2.0, w * 0.44);
    fillVertical(cr, 0, h, hex(0xe3ecfb), hex(0xc9d8f3));
    strokeColor(cr, hex(0xffffff), 3);
    cairo_new_path(cr);
}

void crown(cairo_t* cr, int w, int h) {
    // The points go from the bottom left over the three tips to the bottom right. All are shares
    // of the size, so the crown scales with its picture.
    polygon(cr, {{w * 0.08, h * 0.85},
                 {w * 0.04, h * 0.25},
                 {w * 0.3, h * 0.5},
                 {w * 0.5, h * 0.1},
                 {w * 0.7, h * 0.5},
                 {w * 0.96, h * 0.25},
                 {w * 0.92, h * 0.85}});
    fillVertical(cr, 0, h, hex(0xfff176), hex(0xffa000));
    strokeColor(cr, hex(0x8d4a00), 2.5);
    cairo_new_path(cr);
}

void lightRays(cairo_t* cr, int w, int h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    for (int k = 0; k < 12; ++k) {
        // Each turn adds 30 degrees to the last, so twelve of them go once round.
        cairo_rotate(cr, 2 * M_PI / 12);
        // The ray's length comes from the width alone, which suits a square picture. At 520 it is
        // 260 long and widens from 16 to 72.
        polygon(cr, {{-8, 0}, {8, 0}, {36, -w * 0.5}, {-36, -w * 0.5}});
        // Fully clear at the ray's end, so the picture's border does not show.
        fillVertical(cr, 0, -w * 0.5, withAlpha(hex(0xfffde7), 0.55), withAlpha(hex(0xfff59d), 0));
        cairo_new_path(cr);
    }
    cairo_restore(cr);
}

void sparkleRow(cairo_t* cr, int w, int h) {
    Rng rng(77);
    for (int i = 0; i < 9; ++i) {
        // The radius is drawn first because the ranges for the place depend on it: keeping r away
        // from each border means no sparkle is cut. The picture must be more than 32 wide and high
        // for this.
        double r = rng.uniform(6, 16);
        star(cr, rng.uniform(r, w - r), rng.uniform(r, h - r), r, r * 0.3, 4);
        fillColor(cr, hex(0xffffff));
        cairo_new_path(cr);
    }
}

void countdownRing(cairo_t* cr, int w, int h) {
    circle(cr, w / 2.0, h / 2.0, w * 0.42);
    fillColor(cr, withAlpha(hex(0x1f2a5a), 0.85));
    // At 220 the gold ring runs from about 87 to 97 from the middle, and covers the edge of the
    // dark disc.
    strokeColor(cr, hex(0xffc928), 10);
    cairo_new_path(cr);
    // A thin second ring at 79, just inside the gold one.
    circle(cr, w / 2.0, h / 2.0, w * 0.36);
    strokeColor(cr, withAlpha(hex(0xffffff), 0.5), 3);
    cairo_new_path(cr);
}

void pickerBase(cairo_t* cr, int w, int h) {
    // The halo starts from the same circle as the ring. At 180 that leaves about 25 pixels around
    // it for the light to fade.
    glow(
        cr, w, h, [&](cairo_t* c) { circle(c, w / 2.0, h / 2.0, w * 0.36); }, 10,
        withAlpha(hex(0xfff59d), 0.95));
    circle(cr, w / 2.0, h / 2.0, w * 0.36);
    strokeColor(cr, hex(0xffffff), 4);
    cairo_new_path(cr);
}

DrawFn signTile(bool seventh) {
    return [seventh](cairo_t* cr, int w, int h) {
        // The flag only picks the colours; the seventh day's extra width comes from the picture
        // list.
        drawPanel(cr, w, h, 6, 6, w - 12, h - 12, 18, seventh ? hex(0xfff3c4) : hex(0xeaf2ff),
                  seventh ? hex(0xe0b54a) : hex(0xb9c9ea));
    };
}

// The glowing rim around today's tile, a little larger than the tile.
DrawFn signToday() {
    return [](cairo_t* cr, int w, int h) {
        glow(
            cr, w, h, [&](cairo_t* c) { roundedRect(c, 8, 8, w - 16, h - 16, 22); }, 6,
            withAlpha(hex(0xffe082), 0.8));
        // The rim's box is 16 smaller than its picture. The pictures are 24 larger than the tiles
        // each way, so with both centred the rim runs 10 outside the tile's panel.
        roundedRect(cr, 8, 8, w - 16, h - 16, 22);
        strokeColor(cr, hex(0xffb300), 6);
        strokeColor(cr, hex(0xfff3c4), 2);
        cairo_new_path(cr);
    };
}

// The box lid that covers a day's reward until it is knocked open.
DrawFn signCover(bool seventh) {
    return [seventh](cairo_t* cr, int w, int h) {
        Rgba c = seventh ? hex(0xff7043) : hex(0x5c7cfa);
        roundedRect(cr, 6, 6, w - 12, h - 12, 16);
        fillVertical(cr, 6, h - 6, shade(c, 0.2), shade(c, -0.1));
        strokeColor(cr, shade(c, -0.5), 3);
        cairo_new_path(cr);
        // Two bands 18 wide cross in the middle, each set back by 9, half its width, to centre it.
        roundedRect(cr, w / 2.0 - 9, 6, 18, h - 12, 4);
        fillColor(cr, hex(0xffd54f));
        cairo_new_path(cr);
        roundedRect(cr, 6, h / 2.0 - 9, w - 12, 18, 4);
        fillColor(cr, hex(0xffd54f));
        cairo_new_path(cr);
        // Drawn last, over the crossing of the bands.
        drawTitle(cr, "?", w / 2.0, h / 2.0, h * 0.42, hex(0xffffff), hex(0xfff3c4), shade(c, -0.6));
    };
}

// One entry per button colour: the face, its pressed look and the glow layer of the press effect.
struct ButtonDef {
    // The name has no folder and no ending; addButtonPictures adds both and derives the other two
    // file names from it.
    const char* name;
    int w, h;
    Rgba colour;
    // Picks corners that follow the height instead of the fixed 26.
    bool round;
    bool hasIcon;
    // Read only when hasIcon is true; the plain buttons carry Check merely to fill the field.
    Icon icon;
};

void addButtonPictures(std::vector<PictureDef>& defs, const ButtonDef& b) {
    // All three pictures share this radius, so the glow follows the button's corners.
    double r = b.round ? b.h / 2.0 - 4 : 26;
    // Builds the drawing function for either look. The inner function copies b, so it does not
    // depend on the reference passed in.
    auto face = [b, r](bool pressed) -> DrawFn {
        return [b, r, pressed](cairo_t* cr, int w, int h) {
            drawButton(cr, w, h, 4, 4, w - 8, h - 10, r, b.colour, pressed);
            // Pressed, the icon moves down by 3 along with the face: at a height of 100 from y =
            // 46 to y = 49.
            if (b.hasIcon) drawIcon(cr, b.icon, w / 2.0, (h - 14) / 2.0 + (pressed ? 6 : 3), h * 0.46);
        };
    };
    std::string base = std::string("img_single/") + b.name;
    // The three pictures are equally large so they can replace or cover one another in place.
    // onTheHall relies on the underscore before the endings.
    defs.push_back({base + ".png", b.w, b.h, face(false)});
    defs.push_back({base + "_pressed.png", b.w, b.h, face(true)});
    defs.push_back({base + "_glow.png", b.w, b.h,
                    [r](cairo_t* cr, int w, int h) { drawButtonGlow(cr, w, h, 6, 6, w - 12, h - 14, r); }});
}

// One more row here is enough for a new button and yields three pictures. To put it on the hall's
// page, its name must also go into kHallPieces.
const ButtonDef kButtons[] = {
    {"btn_green", 280, 100, hex(0x43c463), false, false, Icon::Check},
    {"btn_orange", 280, 100, hex(0xffa22b), false, false, Icon::Check},
    {"btn_blue", 280, 100, hex(0x3e8ef7), false, false, Icon::Check},
    {"btn_red", 280, 100, hex(0xf2545b), false, false, Icon::Check},
    {"btn_purple", 280, 100, hex(0x8a5cf6), false, false, Icon::Check},
    {"btn_small_green", 200, 80, hex(0x43c463), false, false, Icon::Check},
    {"btn_small_orange", 200, 80, hex(0xffa22b), false, false, Icon::Check},
    {"btn_video", 280, 100, hex(0xffa22b), false, true, Icon::Video},
    {"btn_pause", 88, 92, hex(0x3e8ef7), true, true, Icon::Pause},
    {"btn_close", 88, 92, hex(0xf2545b), true, true, Icon::Close},
    {"btn_plus", 64, 68, hex(0x43c463), true, true, Icon::Plus},
    {"btn_calendar", 96, 100, hex(0xffa22b), true, true, Icon::Calendar},
    {"btn_sound", 120, 120, hex(0x3e8ef7), true, true, Icon::Sound},
    {"btn_restart", 120, 120, hex(0x43c463), true, true, Icon::Refresh},
    {"btn_home", 120, 120, hex(0x8a5cf6), true, true, Icon::Home},
    {"btn_back", 88, 92, hex(0x8a5cf6), true, true, Icon::Back},
    {"btn_left", 80, 84, hex(0x3e8ef7), true, true, Icon::Back},
    {"btn_right", 80, 84, hex(0x3e8ef7), true, true, Icon::Arrow},
    {"btn_check", 120, 120, hex(0x43c463), true, true, Icon::Check},
    {"btn_star", 120, 120, hex(0xffc928), true, true, Icon::Star},
};

std::vector<PictureDef> namedScreenPictures() {
    // Whole numbers are needed for picture sizes, so the design's size is converted once here.
    int W = static_cast<int>(layout::kDesignW), H = static_cast<int>(layout::kDesignH);
    return {
        // The loading background is named .jpg by the game; it holds PNG data, which the texture
        // loader recognises by its signature.
        {"img_single/j_jiesuan1.jpg", W, H, backdrop(hex(0x5b3cc4), hex(0x2a8fd8), 3, 0.18)},
        {"img_single/loadinglogo.png", 500, 230, loadingLogo},
        {"img_single/loading1.png", 470, 60, loadingFrame},
        {"img_single/loading2.png", 444, 32, loadingFill},
        {"img_single/z_button_800.png", 200, 64, price("800")},
        {"img_single/z_button_1200.png", 220, 64, price("1200")},
        {"img_single/z_zi1.png", 320, 76, word("ARM", hex(0xffffff), hex(0xffe0b2), hex(0xbf360c))},
        {"img_single/z_zi2.png", 320, 76, word("TNT", hex(0xffffff), hex(0xffcdd2), hex(0xb71c1c))},
        {"img_single/z_zi3.png", 320, 76, word("MISSILE", hex(0xffffff), hex(0xbbdefb), hex(0x0d47a1))},
        {"img_single/z_biaozhi1.png", 84, 52, countBadge("x1")},
        {"img_single/z_biaozhi3.png", 84, 52, countBadge("x3")},
        {"img_single/r_biaoqian_8.png", 128, 128, signPlate},
        {"img_single/r_biaoqian_9.png", 268, 128, signPlate},
        {"img_single/game_icon.png", 96, 96, appIcon},
        {"img_single/overqvIncon.png", 640, 220, iconFrame},
        {"img_single/tubiaobiankuang.png", 200, 200, roundedMask},
        {"img_single/tubiaobiankuang1.png", 118, 118, roundedRing},
        {"img_single/j_trophy1.png", 220, 240, trophy},
        {"img_single/j_trophy1_30.png", 220, 240, trophyStencil},
    };
}

std::vector<PictureDef> kitPictures() {
    int W = static_cast<int>(layout::kDesignW), H = static_cast<int>(layout::kDesignH);
    // Kept in a variable because the buttons are appended after the fixed entries.
    std::vector<PictureDef> defs = {
        {"img_single/hall_bg.png", W, H, backdrop(hex(0x63c7f5), hex(0xb7ecd6), 9, 0.1)},
        {"img_single/board_bg.png", 528, 540, boardBackdrop},
        {"img_single/topbar_bg.png", W, 150, topBar},
        {"img_single/banner_bg.png", W, 100,
         [](cairo_t* cr, int w, int h) {
             // Both ends are partly clear, 0.55 at the top and 0.75 at the bottom, so the banner
             // darkens what lies behind it.
             cairo_rectangle(cr, 0, 0, w, h);
             fillVertical(cr, 0, h, withAlpha(hex(0x1f2a5a), 0.55), withAlpha(hex(0x1f2a5a), 0.75));
             cairo_new_path(cr);
         }},
        {"img_single/panel_large.png", 600, 800, plate(kPanel, kPanelEdge, 40)},
        {"img_single/panel_medium.png", 580, 600, plate(kPanel, kPanelEdge, 40)},
        {"img_single/panel_small.png", 520, 380, plate(kPanel, kPanelEdge, 36)},
        {"img_single/panel_9.png", 120, 120, plate(kPanel, kPanelEdge, 36)},
        {"img_single/panel_inner.png", 480, 200,
         [](cairo_t* cr, int w, int h) {
             roundedRect(cr, 4, 4, w - 8, h - 8, 22);
             fillColor(cr, hex(0xf1e4c9));
             strokeColor(cr, hex(0xe0cba4), 3);
             cairo_new_path(cr);
         }},
        {"img_single/title_ribbon.png", 460, 100,
         [](cairo_t* cr, int w, int h) { drawRibbon(cr, 40, 10, w - 80, h - 34, kOrange); }},
        {"img_single/dim.png", 16, 16,
         [](cairo_t* cr, int w, int h) {
             // One opaque colour throughout, so 16 x 16 is enough however far it is stretched.
             cairo_rectangle(cr, 0, 0, w, h);
             fillColor(cr, hex(0x000000));
             cairo_new_path(cr);
         }},
        {"img_single/coin_bar_bg.png", 230, 60,
         pill(withAlpha(hex(0x1f2a5a), 0.55), withAlpha(hex(0xffffff), 0.7))},
        {"img_single/score_bg.png", 250, 84,
         pill(withAlpha(hex(0x1f2a5a), 0.45), withAlpha(hex(0xffffff), 0.6))},
        {"img_single/duckbar_bg.png", 300, 44, pill(withAlpha(hex(0x1f2a5a), 0.6), hex(0xffffff))},
        {"img_single/best_icon.png", 52, 42, crown},
        {"img_single/itembar_bg.png", 112, 340, itemBarPanel},
        {"img_single/itembar_arrow.png", 36, 44,
         [](cairo_t* cr, int w, int h) { drawIcon(cr, Icon::Arrow, w / 2.0, h / 2.0, h * 0.9); }},
        {"img_single/item_slot.png", 100, 100, itemSlot},
        {"img_single/light_rays.png", 520, 520, lightRays},
        {"img_single/sparkles.png", 320, 120, sparkleRow},
        {"img_single/countdown_ring.png", 220, 220, countdownRing},
        {"img_single/picker_base.png", 180, 180, pickerBase},
        {"img_single/sign_day.png", 136, 160, signTile(false)},
        {"img_single/sign_day7.png", 290, 160, signTile(true)},
        {"img_single/sign_today.png", 160, 184, signToday()},
        {"img_single/sign_today7.png", 314, 184, signToday()},
        {"img_single/sign_cover.png", 116, 116, signCover(false)},
        {"img_single/sign_cover7.png", 256, 116, signCover(true)},
        {"img_single/jar_halo.png", 240, 240,
         [](cairo_t* cr, int w, int h) {
             // The circle's radius is 82 of the 120 available, which leaves room for the glow to
             // fade before the border.
             glow(
                 cr, w, h, [&](cairo_t* c) { circle(c, w / 2.0, h / 2.0, w * 0.34); }, w * 0.08,
                 withAlpha(hex(0xfff8d0), 0.7));
         }},
        {"img_single/bar_track.png", 396, 40, pill(withAlpha(hex(0x1f2a5a), 0.7), hex(0xffffff))},
        {"img_single/itembar_tab.png", 60, 100,
         [](cairo_t* cr, int w, int h) {
             // Open on the right like the item bar's panel: the box runs to x = 94 and its right
             // corners begin at 72, both beyond the 60 pixel picture.
             roundedRect(cr, 4, 6, w + 30, h - 12, 22);
             fillVertical(cr, 6, h - 6, hex(0xffc46b), hex(0xff9f1c));
             strokeColor(cr, hex(0xb86b00), 3);
             cairo_new_path(cr);
         }},
        // Laid over a task button that cannot be played yet.
        {"img_single/lock.png", 200, 80,
         [](cairo_t* cr, int w, int h) {
             // The grey is partly clear, so the button stays visible beneath. The size matches the
             // small buttons.
             roundedRect(cr, 2, 2, w - 4, h - 4, 20);
             fillColor(cr, withAlpha(hex(0x5a6275), 0.75));
             cairo_new_path(cr);
             roundedRect(cr, w / 2.0 - 16, h / 2.0 - 4, 32, 24, 5);
             fillColor(cr, hex(0xffffff));
             cairo_new_path(cr);
             // With y pointing down, the half turn from pi to 2 pi passes over the top and forms
             // the shackle. Its ends rest on the upper edge of the lock's body at h / 2 - 4.
             cairo_arc(cr, w / 2.0, h / 2.0 - 4, 10, M_PI, 2 * M_PI);
             strokeColor(cr, hex(0xffffff), 5);
             cairo_new_path(cr);
         }},
        {"img_single/rate_stars.png", 380, 84,
         [](cairo_t* cr, int w, int h) {
             // The centres fall at 0.1, 0.3, 0.5, 0.7 and 0.9 of the width. At 380 that is every
             // 76 pixels for icons of about 76, so the stars nearly touch.
             for (int i = 0; i < 5; ++i)
                 drawIcon(cr, Icon::Star, w * (0.1 + 0.2 * i), h / 2.0, h * 0.9, pal::kGold);
         }},
        // The settings panel's switch: an empty box, and the tick laid over it while it is on.
        {"img_single/switch_box.png", 64, 64,
         [](cairo_t* cr, int w, int h) {
             // Box and tick are separate pictures of the same size and are both centred, so
             // placing them at one point lines them up.
             roundedRect(cr, 4, 4, w - 8, h - 8, 14);
             fillVertical(cr, 4, h - 4, hex(0xffffff), hex(0xeef1f7));
             strokeColor(cr, hex(0x8a93a6), 4);
             cairo_new_path(cr);
         }},
        {"img_single/switch_tick.png", 64, 64,
         [](cairo_t* cr, int w, int h) {
             drawIcon(cr, Icon::Check, w / 2.0, h / 2.0, h * 0.8, hex(0x2e9d4f));
         }},
        // The settings panel's sound-off marker, laid over btn_sound at the same place.
        {"img_single/sound_off_mark.png", 120, 120,
         [](cairo_t* cr, int w, int h) {
             // Off the middle to the lower right, at (91, 84) in 120 x 120, so that most of the
             // sound icon remains visible. The cross shares the badge's centre.
             drawBadge(cr, w * 0.76, h * 0.7, w * 0.18, pal::kRed);
             drawIcon(cr, Icon::Close, w * 0.76, h * 0.7, w * 0.2);
         }},
    };
    // Each button definition adds its normal, pressed and glow pictures to the list.
    for (const auto& b : kButtons) addButtonPictures(defs, b);
    return defs;
}

void makeScreens(Output& out) {
    writePictures(out, namedScreenPictures(), "screens");
}
// The kit's pieces the hall shows all the time go on the hall's page (and so share its atlas).
bool onTheHall(const std::string& path) {
    static const char* const kHallPieces[] = {"board_bg",      "topbar_bg",  "banner_bg",   "coin_bar_bg",
                                              "score_bg",      "duckbar_bg", "best_icon",   "itembar_bg",
                                              "itembar_arrow", "item_slot",  "itembar_tab", "jar_halo",
                                              "btn_pause",     "btn_plus",   "btn_calendar"};
    // Drops the folder: "img_single/btn_plus_glow.png" becomes "btn_plus_glow.png". With no slash,
    // npos + 1 wraps to 0 and the whole path is kept.
    const std::string name = path.substr(path.find('/') + 1);
    return std::any_of(std::begin(kHallPieces), std::end(kHallPieces), [&name](const char* piece) {
        const size_t n = std::strlen(piece);
        // The piece's name must be followed by a dot or an underscore, so "btn_plus.png" and
        // "btn_plus_pressed.png" both match, but a longer word that merely starts the same does
        // not. The comparison fails for names shorter than the piece, so name[n] is never read
        // past the end.
        return name.compare(0, n, piece) == 0 && (name[n] == '.' || name[n] == '_');
    });
}

// The window's and the desktop menu's icons, one square PNG a size, outside the search path.
void makeIcons(Output& out) {
    // Each size is drawn afresh, not shrunk from a large one, which lets gameIcon show one die at
    // 16, 24 and 32 and two from 48 up. The PNG bytes are written directly, without a page name.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        out.write(strf("icons/%d.png", size), render(size, size, gameIcon).png());
}

void makeKit(Output& out) {
    // Written as a loop of its own because the page is chosen for each picture, while
    // writePictures is given one name for a whole list.
    for (const auto& d : kitPictures())
        out.picture(d.path, render(d.w, d.h, d.draw), onTheHall(d.path) ? "hall" : "kit");
}

}  // namespace

std::vector<Job> popupJobs() {
    // The names and functions of this group's jobs; the icons have their own job, apart from the
    // kit.
    return {{"screens", makeScreens}, {"kit", makeKit}, {"icons", makeIcons}};
}

}  // namespace ag
