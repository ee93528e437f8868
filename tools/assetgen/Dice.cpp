/*
 * Draws the dice, the item pieces, the shards and the coin with cairo from shape, fill and stroke
 * helpers. drawDie is the main path: it picks a colour by value, lays down a tile body, maps the
 * face to a unit square for pips, arrows or the magic star, then adds gloss and an edge; kinds 103
 * to 105 go to the item painters instead. The fill and stroke helpers leave the path in place, so
 * one outline can be filled and then stroked, and cairo_new_path must clear it before the next
 * shape. Later shapes cover earlier ones, so the order of the blocks matters. Random shapes are
 * seeded from the arguments, so the same call gives the same picture.
 */
#include "Dice.h"

#include <array>
#include <cmath>
#include <functional>

#include "Cube.h"
#include "Paint.h"
#include "Rng.h"

namespace ag {

// The base colour from which faces, sides, rims and shards derive their lighter and darker shades.
// 7 and 101 share an entry because drawDie and drawShard treat both as the magic box. A number
// outside the list gets grey, and since pipLayout has no pips for it, drawDie shows a blank grey
// tile.
Rgba dieColor(int value) {
    switch (value) {
        case 1:
            return hex(0xff5a5f);  // coral red
        case 2:
            return hex(0xff9f1c);  // orange
        case 3:
            return hex(0xf7c928);  // sunflower
        case 4:
            return hex(0x35c979);  // green
        case 5:
            return hex(0x3a9dff);  // sky blue
        case 6:
            return hex(0xa861ff);  // violet
        case 7:
        case 101:
            return hex(0x5a2be0);  // the magic box's deep indigo
        case 100:
            return hex(0x16b3a6);  // column breaker teal
        case 102:
            return hex(0xff5fa2);  // row breaker pink
        case 103:
            return hex(0xff7043);
        case 104:
            return hex(0xd83a34);
        case 105:
            return hex(0xef5350);
        default:
            return hex(0x9e9e9e);
    }
}

// Only 1 to 6 differ from the ordinary set. Any other value falls through to dieColor, so a marked
// magic box or item looks the same as an unmarked one.
Rgba markedDieColor(int value) {
    switch (value) {
        case 1:
            return hex(0xb5300b);  // deep vermilion
        case 2:
            return hex(0xee9a00);  // orange
        case 3:
            return hex(0xf6ea6e);  // light yellow
        case 4:
            return hex(0x008f68);  // bluish green
        case 5:
            return hex(0x7cc6f2);  // sky blue
        case 6:
            return hex(0xb5589f);  // reddish purple
        default:
            return dieColor(value);
    }
}

namespace {

// The layout in die pixels at scale 1. Across, 3 + 86 leaves 3 of the 92 free on the right; down,
// 2 + 86 + 14 = 102 leaves 2 of the 104, which is the room for the body's outline stroke.
constexpr double kFace = 86;    // face side
constexpr double kRadius = 18;  // corner radius of the face
constexpr double kFaceX = 3, kFaceY = 2;
constexpr double kSide = 14;  // visible depth under the face

const Rgba kGold = hex(0xffd54a);
const Rgba kPipWhite = hex(0xffffff);

// Pip centres on a unit face, by value.
const std::vector<std::pair<double, double>>& pipLayout(int value) {
    // Built once and kept for the whole run, so the returned reference stays valid. Entry 0 is
    // empty on purpose: it is the answer for values without pips.
    static const std::array<std::vector<std::pair<double, double>>, 7> layouts = {{
        {},
        {{0.5, 0.5}},
        {{0.76, 0.24}, {0.24, 0.76}},
        {{0.76, 0.24}, {0.5, 0.5}, {0.24, 0.76}},
        {{0.24, 0.24}, {0.76, 0.24}, {0.24, 0.76}, {0.76, 0.76}},
        {{0.24, 0.24}, {0.76, 0.24}, {0.5, 0.5}, {0.24, 0.76}, {0.76, 0.76}},
        {{0.27, 0.22}, {0.73, 0.22}, {0.27, 0.5}, {0.73, 0.5}, {0.27, 0.78}, {0.73, 0.78}},
    }};
    // Values outside 1 to 6 are sent to entry 0, so the index cannot leave the array.
    return layouts[value >= 1 && value <= 6 ? value : 0];
}

double pipRadius(int value) {
    // Radii are shares of the face side. The single pip can be large; the six needs the smallest,
    // as its rows are only 0.28 apart and a round pip with its rim, 1.18 times as wide, takes
    // about 0.22 of that.
    return value == 1 ? 0.15 : (value == 6 ? 0.095 : 0.105);
}

// A pip's outline of about radius r around (u, v): round, or for a marked die the value's shape.
void pipPath(cairo_t* cr, double u, double v, double r, int value, bool marked) {
    // Only builds the path; the caller paints it. A one stays round on marked dice too, so the
    // switch below has no case for it.
    if (!marked || value == 1) {
        circle(cr, u, v, r);
        return;
    }
    const double k = r * 1.25;  // shapes reach a little further than a circle of the same weight
    switch (value) {
        case 2:
            // The face's v runs downward, so v - k is the tip and the triangle points up.
            polygon(cr, {{u, v - k}, {u + k * 0.95, v + k * 0.72}, {u - k * 0.95, v + k * 0.72}});
            break;
        case 3:
            roundedRect(cr, u - k * 0.8, v - k * 0.8, k * 1.6, k * 1.6, k * 0.2);
            break;
        case 4:
            polygon(cr, {{u, v - k}, {u + k * 0.85, v}, {u, v + k}, {u - k * 0.85, v}});
            break;
        case 5:
            star(cr, u, v, k * 1.05, k * 0.48, 5);
            break;
        // Reached only for six, because pipLayout returns no centres for values beyond it. The
        // twelve corners trace a plus sign whose arms reach k from the centre and are 2t wide.
        default: {
            const double t = k * 0.36;
            polygon(cr, {{u - t, v - k},
                         {u + t, v - k},
                         {u + t, v - t},
                         {u + k, v - t},
                         {u + k, v + t},
                         {u + t, v + t},
                         {u + t, v + k},
                         {u - t, v + k},
                         {u - t, v + t},
                         {u - k, v + t},
                         {u - k, v - t},
                         {u - t, v - t}});
        }
    }
}

// Expects the context already scaled so that the face is the unit square. Each pip is painted
// twice from the same outline, first enlarged and lowered as the rim, then at its true size on
// top.
void drawPipsUnit(cairo_t* cr, int value, const Rgba& colour, bool marked = false) {
    double r = pipRadius(value);
    for (auto [u, v] : pipLayout(value)) {
        // A sunk rim in the die's dark shade, then the white pip with a faint lower shade.
        cairo_save(cr);
        // cairo applies these to the path last call first: the pip moves to the origin, grows by
        // 1.18, returns to its centre and then drops by 0.16 r. Scaling without the move to the
        // origin would push the pips away from the face's corner.
        cairo_translate(cr, 0, r * 0.16);
        cairo_translate(cr, u, v);
        cairo_scale(cr, 1.18, 1.18);
        cairo_translate(cr, -u, -v);
        pipPath(cr, u, v, r, value, marked);
        // cairo_restore resets the matrix but not the current path, so the enlarged outline
        // survives and is filled below.
        cairo_restore(cr);
        fillColor(cr, withAlpha(shade(colour, -0.5), 0.85));
        cairo_new_path(cr);
        pipPath(cr, u, v, r, value, marked);
        fillVertical(cr, v - r, v + r, kPipWhite, hex(0xe9ecf2));
        cairo_new_path(cr);
    }
}

// The magic box's face on a unit square: indigo, a gold frame and a glowing star.
void drawMagicFaceUnit(cairo_t* cr, double phase, double light) {
    Rgba top = shade(hex(0x8a5cff), light - 1), bottom = shade(hex(0x3a14a8), light - 1);
    roundedRect(cr, 0.03, 0.03, 0.94, 0.94, 0.2);
    fillVertical(cr, 0, 1, top, bottom);
    cairo_new_path(cr);
    roundedRect(cr, 0.12, 0.12, 0.76, 0.76, 0.13);
    // The frame takes only 0.6 of the dimming, so at light 0.55 it darkens by 0.27 and still reads
    // as gold on a side face.
    strokeColor(cr, shade(kGold, (light - 1) * 0.6), 0.045);
    cairo_new_path(cr);
    // Goes from 0.5 at phase 0 up to 1 at 0.25, down to 0 at 0.75 and back, so phase 1 joins phase
    // 0 without a jump.
    double pulse = 0.5 + 0.5 * std::sin(phase * 2 * M_PI);
    circle(cr, 0.5, 0.5, 0.36);
    fillRadial(cr, 0.5, 0.5, 0.36, withAlpha(hex(0xfff3b0), 0.85 + 0.15 * pulse),
               withAlpha(hex(0xffc93c), 0));
    cairo_new_path(cr);
    // A quarter turn per phase looks like no turn at all on a star with four points, which keeps
    // the loop seamless.
    star(cr, 0.5, 0.5, 0.3 + 0.03 * pulse, 0.075, 4, phase * M_PI / 2);
    fillVertical(cr, 0.2, 0.8, hex(0xffffff), hex(0xffe07a));
    cairo_new_path(cr);
    // Naming std::pair on the first entry fixes the element type for the bare braces after it.
    // These stars grow as the pulse falls, so they swell while the middle one shrinks.
    for (auto [u, v] : {std::pair{0.24, 0.24}, {0.76, 0.24}, {0.24, 0.76}, {0.76, 0.76}}) {
        star(cr, u, v, 0.06 + 0.02 * (1 - pulse), 0.02, 4);
        fillColor(cr, withAlpha(hex(0xffffff), 0.9));
        cairo_new_path(cr);
    }
}

// Arrow shaft with a head at both ends, along the unit square's horizontal middle.
void doubleArrowUnit(cairo_t* cr) {
    // Leaves the outline as the current path; the caller fills it, once as a shadow and once in
    // white.
    polygon(cr, {{0.08, 0.5},
                 {0.3, 0.28},
                 {0.3, 0.41},
                 {0.7, 0.41},
                 {0.7, 0.28},
                 {0.92, 0.5},
                 {0.7, 0.72},
                 {0.7, 0.59},
                 {0.3, 0.59},
                 {0.3, 0.72}});
}

// Works on the unit face. One horizontal arrow serves both breakers: kind 100 turns it a quarter
// about the face's centre, and kind 102 uses it as it is.
void drawBreakerFaceUnit(cairo_t* cr, int kind, const Rgba& colour) {
    roundedRect(cr, 0, 0, 1, 1, kRadius / kFace);
    fillVertical(cr, 0, 1, shade(colour, 0.22), colour);
    cairo_new_path(cr);
    cairo_save(cr);
    if (kind == 100) {  // column breaker: the arrow stands up
        cairo_translate(cr, 0.5, 0.5);
        cairo_rotate(cr, M_PI / 2);
        cairo_translate(cr, -0.5, -0.5);
    }
    // A second save, so the shadow's small shift is undone before the white arrow while the
    // quarter turn stays in force until the outer restore.
    cairo_save(cr);
    cairo_translate(cr, 0, 0.03);
    doubleArrowUnit(cr);
    fillColor(cr, withAlpha(shade(colour, -0.55), 0.6));
    cairo_restore(cr);
    cairo_new_path(cr);
    doubleArrowUnit(cr);
    fillVertical(cr, 0.28, 0.72, hex(0xffffff), hex(0xfff2c4));
    cairo_new_path(cr);
    cairo_restore(cr);
    // Little sparks in the free corners say "blast".
    for (auto [u, v] : kind == 100 ? std::vector<std::pair<double, double>>{{0.2, 0.22}, {0.8, 0.78}}
                                   : std::vector<std::pair<double, double>>{{0.22, 0.2}, {0.78, 0.8}}) {
        star(cr, u, v, 0.08, 0.025, 4);
        fillColor(cr, withAlpha(hex(0xffffff), 0.85));
        cairo_new_path(cr);
    }
}

// Body and face outline of a die tile, shared by ordinary dice, the magic box and the breakers.
void tileBody(cairo_t* cr, const Rgba& side) {
    // Starts 4 below the face's top so that it does not show around the upper corners, and ends at
    // 102. The face painted afterwards covers it down to 88, which leaves the 14 deep side in
    // view. It must therefore be drawn before the face.
    roundedRect(cr, kFaceX, kFaceY + 4, kFace, kFace + kSide - 4, kRadius);
    fillVertical(cr, kFaceY + kFace - 10, kFaceY + kFace + kSide, shade(side, -0.05), shade(side, -0.25));
    strokeColor(cr, withAlpha(shade(side, -0.45), 0.55), 1.5);
    cairo_new_path(cr);
}

}  // namespace

// The pips are always the round ones here, since `marked` keeps its default. `colour` affects only
// the rims.
void drawPips(cairo_t* cr, double x, double y, double face, int value, const Rgba& colour) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, face, face);
    drawPipsUnit(cr, value, colour);
    cairo_restore(cr);
}

// The outer save and restore give the caller its matrix back. Everything between is laid out in
// the 92 x 104 box and scaled by `s`.
void drawDie(cairo_t* cr, double x, double y, double s, int value, double phase, double bright, bool marked) {
    cairo_save(cr);
    // A flash is painted over the die alone, so the die is drawn into its own group first.
    if (bright > 0) cairo_push_group(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    Rgba c = marked ? markedDieColor(value) : dieColor(value);
    auto facePath = [](cairo_t* c2) { roundedRect(c2, kFaceX, kFaceY, kFace, kFace, kRadius); };
    switch (value) {
        // The three items have no tile, so they are centred on the box at x = 46 and `marked`
        // makes no difference to them.
        case 103:
            drawArm(cr, kDieW / 2.0, 50, 84);
            break;
        case 104:
            drawBomb(cr, kDieW / 2.0, 52, 86, 0.6);
            break;
        case 105:
            drawMissile(cr, kDieW / 2.0, 50, 92, 0.4);
            break;
        default: {
            bool magic = value == 7 || value == 101;
            tileBody(cr, magic ? hex(0x2b0f7a) : shade(c, -0.32));
            cairo_save(cr);
            cairo_translate(cr, kFaceX, kFaceY);
            cairo_scale(cr, kFace, kFace);
            if (magic)
                drawMagicFaceUnit(cr, phase, 1.0);
            else if (value == 100 || value == 102)
                drawBreakerFaceUnit(cr, value, c);
            else {
                roundedRect(cr, 0, 0, 1, 1, kRadius / kFace);
                fillVertical(cr, 0, 1, shade(c, 0.2), c);
                cairo_new_path(cr);
                drawPipsUnit(cr, value, c, marked);
            }
            // Back from the unit face to die pixels, which facePath, the gloss band and the stroke
            // widths below are given in.
            cairo_restore(cr);
            gloss(cr, facePath, kFaceY, kFaceY + 38, magic ? 0.22 : 0.32);
            facePath(cr);
            strokeColor(cr, withAlpha(shade(c, 0.55), 0.7), 1.2);
            cairo_new_path(cr);
            break;
        }
    }
    if (bright > 0) {
        // ATOP paints only where the group already has something, so white covers the die and its
        // soft edges but not the empty corners of the box. With plain OVER the flash would be a
        // white rectangle.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        setColor(cr, withAlpha(hex(0xffffff), bright));
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // Ends the group opened at the top; both places test the same condition, so pushes and
        // pops stay paired.
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

Image diePicture(int value, bool marked) {
    Image img(kDieW, kDieH);
    drawDie(img.cr(), 0, 0, 1, value, 0, 0, marked);
    return img;
}

void drawMagicCube(cairo_t* cr, double cx, double cy, double size, double angle, double sparkle) {
    Cube cube(cx, cy, size, rotY(angle));
    // The context arrives mapped to one face. The nearly square backing is filled first because
    // the magic tile's rounded corners would otherwise leave holes along the cube's edges. A
    // quarter turn counts as one full phase, so the next face arrives looking just as the first
    // one started.
    cube.draw(cr, [&](cairo_t* c, CubeFace, double light) {
        roundedRect(c, 0, 0, 1, 1, 0.06);
        fillColor(c, shade(hex(0x2b0f7a), light - 1));
        cairo_new_path(c);
        drawMagicFaceUnit(c, angle / (M_PI / 2), light);
    });
    if (sparkle > 0) {
        // Seeding from the angle in thousandths, 1.5 giving 1517, scatters the sparks differently
        // from frame to frame yet repeats them on each run.
        Rng rng(static_cast<uint64_t>(angle * 1000) + 17);
        for (int i = 0; i < 6; ++i) {
            // The angle is drawn before the distance; swapping the two would move every spark.
            double a = rng.uniform(0, 2 * M_PI), d = rng.uniform(0.35, 0.75) * size;
            star(cr, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.8, size * 0.09 * sparkle, size * 0.025,
                 4);
            fillColor(cr, withAlpha(hex(0xfff6c8), 0.95));
            cairo_new_path(cr);
        }
    }
}

void drawShard(cairo_t* cr, double cx, double cy, double size, int value, int k, double rotation) {
    // The seed uses only `k`, so variant k has the same outline for each value and in each frame
    // of its flight, whatever the rotation.
    Rng rng(static_cast<uint64_t>(k) * 7919 + 3);
    // Five to seven corners: k = 7 gives 5 + 1 = 6.
    int n = 5 + k % 3;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        // Neighbours can close in by at most 0.6 radians, less than the 0.898 between corners of a
        // seven-sided chunk, so the corners keep their order and the outline never crosses itself.
        double a = 2 * M_PI * i / n + rng.uniform(-0.3, 0.3);
        double r = size / 2 * rng.uniform(0.55, 1.0);
        pts.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    Rgba c = dieColor(value);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    auto path = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        for (size_t i = 0; i < pts.size(); ++i)
            (i ? cairo_line_to : cairo_move_to)(c2, pts[i].first, pts[i].second);
        cairo_close_path(c2);
    };
    path(cr);
    fillVertical(cr, -size / 2, size / 2, shade(c, 0.3), shade(c, -0.15));
    // The line thins with the chunk but not below one pixel, which is reached at size 22.
    strokeColor(cr, shade(c, -0.45), std::max(1.0, size / 22));
    cairo_new_path(cr);
    // A bright facet and, on a face chunk, part of a pip.
    cairo_move_to(cr, pts[0].first * 0.6, pts[0].second * 0.6);
    cairo_line_to(cr, pts[1].first * 0.6, pts[1].second * 0.6);
    cairo_line_to(cr, 0, 0);
    cairo_close_path(cr);
    fillColor(cr, withAlpha(hex(0xffffff), 0.35));
    cairo_new_path(cr);
    if (value == 7 || value == 101) {
        star(cr, 0, 0, size * 0.22, size * 0.07, 4);
        fillColor(cr, kGold);
    } else if (k % 2 == 0) {
        circle(cr, size * 0.1, size * 0.05, size * 0.13);
        fillColor(cr, kPipWhite);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

// Drawn in units of a hundredth of `size`. At punch 1 a glove ends 42 + 6 + 13 = 61 units out,
// about 62 with its stroke; times kArmIcon that is some 48, inside the icon's half side of 50.
void drawArm(cairo_t* cr, double cx, double cy, double size, double punch) {
    double s = size / 100.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    Rgba armC = hex(0xff8a3d), glove = hex(0xe8413b), steel = hex(0x5d7896);
    double reach = 30 + 12 * punch;
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, i * M_PI / 2);
        roundedRect(cr, -8, -reach, 16, reach, 5);
        fillVertical(cr, -reach, 0, shade(armC, 0.2), shade(armC, -0.1));
        strokeColor(cr, shade(armC, -0.5), 2);
        cairo_new_path(cr);
        circle(cr, 0, -reach - 6, 13);
        fillRadial(cr, -4, -reach - 10, 16, shade(glove, 0.35), glove);
        strokeColor(cr, shade(glove, -0.5), 2.2);
        cairo_new_path(cr);
        cairo_restore(cr);
    }
    // The hub comes last to cover the inner ends of the four arms.
    circle(cr, 0, 0, 19);
    fillRadial(cr, -6, -6, 24, shade(steel, 0.45), steel);
    strokeColor(cr, shade(steel, -0.5), 2.5);
    cairo_new_path(cr);
    star(cr, 0, 0, 9, 4, 4, M_PI / 4);
    fillColor(cr, hex(0xffe082));
    cairo_new_path(cr);
    cairo_restore(cr);
}

void drawBomb(cairo_t* cr, double cx, double cy, double size, double spark) {
    double s = size / 100.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    Rgba red = hex(0xe53935);
    // The fuse, then three sticks, then the band.
    cairo_move_to(cr, 0, -26);
    cairo_curve_to(cr, 2, -38, 14, -36, 16, -44);
    strokeColor(cr, hex(0x5d4037), 4);
    cairo_new_path(cr);
    for (int i = -1; i <= 1; ++i) {
        // The sticks are 20 wide but 19 apart, so they overlap by one unit. The heights subtract
        // `top`, which puts every stick's bottom at 38 although the middle one starts higher.
        double x = i * 19 - 10, top = i == 0 ? -30 : -24;
        roundedRect(cr, x, top, 20, 62 - (top + 24), 6);
        fillVertical(cr, top, 38, shade(red, 0.25), shade(red, -0.15));
        strokeColor(cr, shade(red, -0.55), 2.2);
        cairo_new_path(cr);
        roundedRect(cr, x + 4, top + 4, 4, 50 - (top + 24), 2);
        fillColor(cr, withAlpha(hex(0xffffff), 0.35));
        cairo_new_path(cr);
    }
    roundedRect(cr, -32, 2, 64, 15, 3);
    fillVertical(cr, 2, 17, hex(0x6d4c41), hex(0x4e342e));
    strokeColor(cr, hex(0x3e2723), 1.5);
    cairo_new_path(cr);
    TextStyle t;
    t.size = 12;
    t.fillTop = t.fillBottom = hex(0xffe082);
    drawText(cr, "TNT", 0, 9.5, t);
    if (spark > 0) {
        // glow is given the pixel size of the whole target, so a lit bomb needs an image surface;
        // cairo reports 0 for other kinds.
        glow(
            cr, cairo_image_surface_get_width(cairo_get_target(cr)),
            cairo_image_surface_get_height(cairo_get_target(cr)),
            [&](cairo_t* c2) { circle(c2, 16, -45, 7 + 6 * spark); }, 5, withAlpha(hex(0xffb300), 0.9));
        star(cr, 16, -45, 6 + 7 * spark, 2.5, 6, spark * 2);
        fillColor(cr, hex(0xfff59d));
        cairo_new_path(cr);
    }
    cairo_restore(cr);
}

// The nose points up at rotation 0, and a positive rotation turns it clockwise. The flame hangs
// below the tail: at 0.4 it is 14 + 8.8 = 22.8 long and ends at 52.8.
void drawMissile(cairo_t* cr, double cx, double cy, double size, double flame, double rotation) {
    double s = size / 100.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    cairo_scale(cr, s, s);
    Rgba red = hex(0xef3b36), body = hex(0xf4f6fa);
    if (flame > 0) {
        double len = 14 + 22 * flame;
        cairo_move_to(cr, -9, 30);
        cairo_curve_to(cr, -10, 30 + len * 0.6, -2, 30 + len, 0, 30 + len);
        cairo_curve_to(cr, 2, 30 + len, 10, 30 + len * 0.6, 9, 30);
        cairo_close_path(cr);
        fillVertical(cr, 30, 30 + len, hex(0xfff176), withAlpha(hex(0xff7043), 0.6));
        cairo_new_path(cr);
    }
    // Fins behind the body.
    polygon(cr, {{-13, 10}, {-24, 30}, {-24, 36}, {-11, 28}});
    fillColor(cr, shade(red, -0.1));
    strokeColor(cr, shade(red, -0.55), 2);
    cairo_new_path(cr);
    polygon(cr, {{13, 10}, {24, 30}, {24, 36}, {11, 28}});
    fillColor(cr, shade(red, -0.1));
    strokeColor(cr, shade(red, -0.55), 2);
    cairo_new_path(cr);
    // Body with a rounded nose.
    cairo_move_to(cr, -13, 32);
    cairo_line_to(cr, -13, -14);
    cairo_curve_to(cr, -13, -32, -4, -42, 0, -46);
    cairo_curve_to(cr, 4, -42, 13, -32, 13, -14);
    cairo_line_to(cr, 13, 32);
    cairo_close_path(cr);
    fillVertical(cr, -46, 32, body, hex(0xc9d1dc));
    strokeColor(cr, hex(0x4a5568), 2.2);
    cairo_new_path(cr);
    cairo_move_to(cr, -12, -20);
    cairo_curve_to(cr, -11, -33, -4, -41, 0, -45);
    cairo_curve_to(cr, 4, -41, 11, -33, 12, -20);
    cairo_close_path(cr);
    fillVertical(cr, -45, -20, shade(red, 0.2), red);
    cairo_new_path(cr);
    circle(cr, 0, -4, 6);
    fillRadial(cr, -2, -6, 7, hex(0xb3e5fc), hex(0x1e88e5));
    strokeColor(cr, hex(0x37474f), 1.8);
    cairo_new_path(cr);
    roundedRect(cr, -13, 18, 26, 6, 2);
    fillColor(cr, red);
    cairo_new_path(cr);
    cairo_restore(cr);
}

void drawRocket(cairo_t* cr, double cx, double cy, double length, double rotation, double flame) {
    // The last two arguments change places: drawMissile takes the flame before the rotation.
    drawMissile(cr, cx, cy, length, flame, rotation);
}

void drawCoin(cairo_t* cr, double cx, double cy, double r, double turn) {
    double sx = std::cos(turn * 2 * M_PI);
    // The width never falls below 0.12. At a quarter turn the cosine is 0, and a zero scale for
    // the star below would put the cairo context into an error state.
    double w = std::max(0.12, std::fabs(sx));
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The coin's edge shows as a darker band while it is turned.
    if (w < 0.999) {
        // The band is flush with the face on one side and sticks out on the other, the side
        // following the cosine's sign. At w = 0.5 it spans -0.5 r to 0.58 r, so 0.08 r shows.
        ellipse(cr, (sx >= 0 ? 1 : -1) * r * 0.08 * (1 - w), 0, r * w + r * 0.08 * (1 - w), r);
        fillColor(cr, hex(0xc77800));
        cairo_new_path(cr);
    }
    ellipse(cr, 0, 0, r * w, r);
    fillVertical(cr, -r, r, hex(0xffe36e), hex(0xf5a000));
    strokeColor(cr, hex(0xb86b00), std::max(1.0, r * 0.1));
    cairo_new_path(cr);
    ellipse(cr, 0, 0, r * 0.72 * w, r * 0.72);
    strokeColor(cr, withAlpha(hex(0xfff3b0), 0.9), std::max(0.8, r * 0.07));
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_scale(cr, w, 1);
    star(cr, 0, r * 0.02, r * 0.45, r * 0.2, 5);
    fillVertical(cr, -r * 0.45, r * 0.45, hex(0xfff8d0), hex(0xffc107));
    strokeColor(cr, withAlpha(hex(0xb86b00), 0.7), std::max(0.6, r * 0.05));
    cairo_new_path(cr);
    cairo_restore(cr);
    // Shine.
    ellipse(cr, -r * 0.35 * w, -r * 0.4, r * 0.18 * w, r * 0.28);
    fillColor(cr, withAlpha(hex(0xffffff), 0.55));
    cairo_new_path(cr);
    cairo_restore(cr);
}

}  // namespace ag
