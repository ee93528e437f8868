// Pictures of the hall the game names: the jar and its figure, item and reward icons, coins and
// their shine, the meter bars, the duck icon, badges, the tutorial's hands, tip cards and covers,
// and the praise words.
#include <cmath>

#include "Dice.h"
#include "Jobs.h"
#include "Layout.h"
#include "Props.h"
#include "Widgets.h"

namespace ag {

namespace {

using namespace pal;

DrawFn jar(double level) {
    // The level is the jar's fill from 0 for empty to 1 for full, as jarPictures passes it.
    return [level](cairo_t* cr, int w, int h) { drawJar(cr, 0, 0, w, h, level, 0); };
}

// Item icons are drawn large (160 x 160): the sign-in shows them at 0.35 and the reward flight at 1.
constexpr int kIcon = 160;

void iconShadow(cairo_t* cr, int w, int h) {
    // Call this before drawing the item, so that the item covers the shadow. At 160 the ellipse is
    // centred at y = 137.6 and is 96 wide.
    softShadow(
        cr, w, h, [&](cairo_t* c) { ellipse(c, w / 2.0, h * 0.86, w * 0.3, h * 0.06); }, 0, 0, 5,
        withAlpha(hex(0x101830), 0.35));
}

void duckEnergyIcon(cairo_t* cr, int w, int h) {
    iconShadow(cr, w, h);
    // The halo comes before the duck and the bolt comes last, so each covers the one before.
    glow(
        cr, w, h, [&](cairo_t* c) { circle(c, w / 2.0, h / 2.0, w * 0.36); }, 10,
        withAlpha(hex(0xfff59d), 0.8));
    DuckPose pose;
    pose.wing = -0.6;
    pose.beak = 0.3;
    drawDuck(cr, w * 0.08, h * 0.06, w * 0.84, pose);
    // An energy bolt says "charges the duck".
    cairo_save(cr);
    // The move comes before the scale, so it is in picture pixels while the bolt's points are in
    // units of a 160 picture. At 160 the bolt covers x from 26 to 54 and y from about 11 to 63.
    cairo_translate(cr, w * 0.2, h * 0.18);
    cairo_scale(cr, w / 160.0, h / 160.0);
    polygon(cr, {{14, -18}, {-6, 10}, {6, 10}, {-4, 34}, {22, 2}, {9, 2}, {18, -18}});
    // The gradient's ends, -18 and 34, are the bolt's own top and bottom. Change them together
    // with the points.
    fillVertical(cr, -18, 34, hex(0xfff176), hex(0xffa000));
    strokeColor(cr, hex(0x8d4a00), 3);
    cairo_new_path(cr);
    cairo_restore(cr);
}

DrawFn percentOverlay(const char* text) {
    // Only the pointer is captured, not the characters, so the text must outlive the returned
    // function. String literals do.
    return [text](cairo_t* cr, int w, int h) {
        drawTitle(cr, text, w / 2.0, h / 2.0, h * 0.62, hex(0xffffff), hex(0xfff176), hex(0x2e7d32));
    };
}

void coinPicture(cairo_t* cr, int w, int h) {
    // The shadow's circle lies 2 lower than the coin, so it shows below the coin's edge.
    softShadow(
        cr, w, h, [&](cairo_t* c) { circle(c, w / 2.0, h / 2.0 + 2, w * 0.42); }, 0, 1, 3,
        withAlpha(hex(0x3b2000), 0.4));
    drawCoin(cr, w / 2.0, h / 2.0, w * 0.42);
}

// The shine that sweeps over a clipped coin or trophy: a soft slanted white band.
void shineBand(cairo_t* cr, int w, int h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    // With y pointing down, a positive turn leans the band's top to the right, by about 20
    // degrees.
    cairo_rotate(cr, 0.35);
    cairo_pattern_t* p = cairo_pattern_create_linear(-w * 0.35, 0, w * 0.35, 0);
    // The alpha is zero at both edges of the rectangle filled below, so the band has no hard
    // sides.
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    // The rectangle reaches a full picture height above and below the middle, so its ends stay
    // outside the picture once turned. At 80 x 200 a corner lies about 108 along the band, and the
    // band reaches 200.
    cairo_rectangle(cr, -w * 0.35, -h, w * 0.7, 2 * h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void ringPicture(cairo_t* cr, int w, int h) {
    glow(
        cr, w, h,
        [&](cairo_t* c) {
            // The callback strokes the circle itself, so the halo comes from a ring and not from a
            // disc. cairo_stroke also clears the path, leaving no circle behind to be filled.
            circle(c, w / 2.0, h / 2.0, w * 0.42);
            cairo_set_line_width(c, 8);
            cairo_stroke(c);
        },
        5, withAlpha(hex(0xfff59d), 0.9));
    // The sharp ring is 5 wide over the halo's 8, so 1.5 of the halo's shape shows on each side
    // even before it is softened.
    circle(cr, w / 2.0, h / 2.0, w * 0.42);
    strokeColor(cr, hex(0xffffff), 5);
    cairo_new_path(cr);
}

void rewardGlow(cairo_t* cr, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    for (int k = 0; k < 16; ++k) {
        // The turns add up, 22.5 degrees a ray, and come full circle after sixteen.
        cairo_rotate(cr, 2 * M_PI / 16);
        // Each ray points up in its own turned frame, 10 wide at the middle and 44 at the far end.
        // At 320 wide the ends are about 63 apart, so gaps remain between the rays.
        polygon(cr, {{-5, 0}, {5, 0}, {22, -w * 0.5}, {-22, -w * 0.5}});
        // The gradient is set in the turned frame, so it runs along each ray and is clear at the
        // picture's edge.
        fillVertical(cr, 0, -w * 0.5, withAlpha(hex(0xfff8c4), 0.6), withAlpha(hex(0xffd54f), 0));
        cairo_new_path(cr);
    }
    // The disc below uses plain picture coordinates, so the turning must be undone first. It
    // covers the crowded roots of the rays.
    cairo_restore(cr);
    circle(cr, cx, cy, w * 0.32);
    fillRadial(cr, cx, cy, w * 0.32, withAlpha(hex(0xffffff), 0.95), withAlpha(hex(0xffe082), 0));
    cairo_new_path(cr);
}

DrawFn barFill(const Rgba& colour) {
    // The colour arrives by reference but is captured as a copy, so a temporary may be passed.
    return [colour](cairo_t* cr, int w, int h) {
        // The inset of 1 is half the outline's width, which keeps the 2 wide outline just inside
        // the picture.
        roundedRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2.0);
        fillVertical(cr, 1, h - 1, shade(colour, 0.3), shade(colour, -0.1));
        strokeColor(cr, shade(colour, -0.45), 2);
        cairo_new_path(cr);
        gloss(
            cr, [&](cairo_t* c) { roundedRect(c, 6, 3, w - 12, h * 0.4, h * 0.2); }, 3, h * 0.45, 0.6);
    };
}

DuckPose iconPose() {
    // One pose for both the duck button and the lesson's text, so the two ducks match. Fields not
    // set here keep their defaults.
    DuckPose p;
    p.wing = -0.3;
    return p;
}

void duckIcon(cairo_t* cr, int w, int h) {
    drawDuck(cr, w * 0.04, h * 0.02, w * 0.92, iconPose());
}

void duckBase(cairo_t* cr, int w, int h) {
    // At 96 the circle's radius is 44.2 and its outline adds 2, which still fits within 48.
    circle(cr, w / 2.0, h / 2.0, w * 0.46);
    fillVertical(cr, 0, h, hex(0x8fd3ff), hex(0x3e8ef7));
    strokeColor(cr, hex(0xffffff), 4);
    cairo_new_path(cr);
}

void countBadge(cairo_t* cr, int w, int h) {
    // Only the empty disc is drawn; no number is part of this picture.
    drawBadge(cr, w / 2.0, h / 2.0 - 1, w * 0.42, kRed);
}

void plusBadge(cairo_t* cr, int w, int h) {
    // Same place and size as countBadge's disc, in green. The plus is centred on the disc, which
    // sits 1 above the picture's middle.
    drawBadge(cr, w / 2.0, h / 2.0 - 1, w * 0.42, kGreen);
    drawIcon(cr, Icon::Plus, w / 2.0, h / 2.0 - 1, w * 0.5);
}

// A cartoon hand with the index finger at the picture's top-left corner (the hint's anchor).
// The tutorial hand points up and left. The game anchors it at its top-left corner and puts that
// corner 80 points left of and above what it points at, so the fingertip sits at (80, 80) here.
constexpr double kFingertip = 80;

DrawFn hand(bool pressing) {
    // The picture's size is ignored: the hand is laid out in fixed pixels around kFingertip, so
    // resizing the picture would not scale it.
    return [pressing](cairo_t* cr, int, int) {
        cairo_save(cr);
        // (7, 0) is the fingertip in the hand's own turned frame.
        const double turn = -0.55;
        // Turning (7, 0) gives (7 cos, 7 sin), so taking that away from the fingertip's place
        // makes the two meet. With -0.55 the frame's origin lands at about (74, 83.7).
        cairo_translate(cr, kFingertip - 7 * std::cos(turn), kFingertip - 7 * std::sin(turn));
        cairo_rotate(cr, turn);
        // Pressing shortens the finger from the top: its upper end moves from y = 0 to y = 14 in
        // the hand's frame, while its lower end stays at 54.
        double finger = pressing ? 26 : 40;
        const Rgba skin = hex(0xffe0c2), line = hex(0x6d3b1f);
        // Each part is filled and outlined at once, so the order of the calls is the stacking
        // order.
        auto part = [&](double x, double y, double w2, double h2, double r) {
            roundedRect(cr, x, y, w2, h2, r);
            fillVertical(cr, y, y + h2, hex(0xffffff), skin);
            strokeColor(cr, line, 3);
            cairo_new_path(cr);
        };
        // The finger's last 14 units run under the palm, which starts at 40 and hides the joint.
        part(-2, 40 - finger, 18, finger + 14, 9);  // index finger
        part(-8, 40, 60, 52, 18);                   // palm with folded fingers
        // Short lines at x = 16, 28 and 40 divide the folded fingers.
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 16 + i * 12, 44);
            cairo_line_to(cr, 16 + i * 12, 58);
            strokeColor(cr, withAlpha(line, 0.6), 2.5);
            cairo_new_path(cr);
        }
        // It reaches to x = 62, so it sticks out 10 beyond the palm's right side at 52.
        part(40, 56, 22, 16, 8);  // thumb
        // The press lines are placed in picture coordinates, so the hand's frame must end here.
        cairo_restore(cr);
        if (pressing) {
            // Press lines around the fingertip, up and to the left.
            for (int i = 0; i < 3; ++i) {
                // The angles are -2.4, -1.9 and -1.4; with y pointing down, negative ones point
                // upwards.
                double a = -2.4 + i * 0.5;
                cairo_move_to(cr, kFingertip + std::cos(a) * 12, kFingertip + std::sin(a) * 12);
                cairo_line_to(cr, kFingertip + std::cos(a) * 22, kFingertip + std::sin(a) * 22);
            }
            strokeColor(cr, hex(0xffffff), 3);
            cairo_new_path(cr);
        }
    };
}

void tapRing(cairo_t* cr, int w, int h) {
    circle(cr, w / 2.0, h / 2.0, w * 0.4);
    // Filling leaves the path in place, so the stroke below outlines the same circle.
    fillColor(cr, withAlpha(hex(0xffffff), 0.25));
    strokeColor(cr, hex(0xffffff), 5);
    cairo_new_path(cr);
    circle(cr, w / 2.0, h / 2.0, w * 0.26);
    strokeColor(cr, withAlpha(hex(0xffffff), 0.7), 3);
    cairo_new_path(cr);
}

void tipCard(cairo_t* cr, int w, int h) {
    drawPanel(cr, w, h, 10, 10, w - 20, h - 24, 26, kPanel, kPanelEdge);
}

void tipHeader(cairo_t* cr, int w, int h) {
    drawRibbon(cr, 20, 6, w - 40, h - 18, kOrange);
    // The ribbon runs from y = 6 to h - 12, and this height is its middle: 32 for a picture 70
    // high.
    drawTitle(cr, "TIP", w / 2.0, (h - 12) / 2.0 + 3, h * 0.48, hex(0xffffff), hex(0xfff3c4),
              shade(kOrange, -0.55));
}

DrawFn tipText(const char* line1, const char* line2) {
    return [line1, line2](cairo_t* cr, int w, int h) {
        TextStyle t;
        t.size = 30;
        // Equal top and bottom colours turn the text's gradient into plain ink.
        t.fillTop = t.fillBottom = kInk;
        drawText(cr, line1, w / 2.0, h * 0.3, t);
        drawText(cr, line2, w / 2.0, h * 0.72, t);
    };
}

// The duck lesson's text, shown on the tip card like the other steps' texts.
void duckTipText(cairo_t* cr, int w, int h) {
    // The duck takes the left 84 pixels, so the text below moves 44 right of the middle. At 430
    // wide its centre is 259, close to the middle of the space that is left.
    drawDuck(cr, 0, 8, 84, iconPose());
    TextStyle t;
    t.size = 28;
    t.fillTop = t.fillBottom = kInk;
    drawText(cr, "Your duck is ready!", w / 2.0 + 44, h * 0.3, t);
    t.size = 25;
    drawText(cr, "Tap it to pick a helper.", w / 2.0 + 44, h * 0.72, t);
}

// The tutorial's dimming covers: the whole design in dark ink with holes over the stations the
// step leaves free (tags row * 10 + column).
DrawFn cover(std::vector<int> freeTags) {
    // The list is copied into the function, which needs it when the picture is drawn.
    return [freeTags](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillColor(cr, hex(0x0b1024));
        cairo_new_path(cr);
        // A step with no free stations gets the plain dark sheet.
        if (freeTags.empty()) return;
        // The holes are drawn on a layer of their own so that their edges can be softened before
        // they are cut out.
        Image holes(w, h);
        for (int tag : freeTags) {
            // Stations are measured upwards from the bottom and pictures downwards from the top,
            // hence the subtraction from h. Tag 13 means row 1, column 3. The 7 is the same lift
            // boardBackdrop gives its sockets, so holes and sockets line up.
            double cx = layout::stationX(tag % 10), cy = h - (layout::stationY(tag / 10) + 7);
            // At a pitch of 98, squares of 100 overlap by 2, so two neighbouring stations open as
            // one hole.
            roundedRect(holes.cr(), cx - 50, cy - 50, 100, 100, 22);
        }
        // One fill for all the squares together. Only its opacity counts, as the layer is used to
        // erase.
        fillColor(holes.cr(), hex(0xffffff));
        cairo_new_path(holes.cr());
        holes.blur(3);
        // DEST_OUT removes the ink where the layer is opaque, and removes part of it along the
        // blurred edges.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_set_source_surface(cr, holes.surface(), 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    };
}

void filledCircle(cairo_t* cr, int w, int h) {
    // Staying 1 pixel inside the border keeps the smoothed edge from being cut off. holeRim
    // repeats this radius, so change both together.
    circle(cr, w / 2.0, h / 2.0, w / 2.0 - 1);
    fillColor(cr, hex(0xffffff));
    cairo_new_path(cr);
}

// Laid over the spotlight's hole, as large as "yuan1.png": the lesson's shade fading in from the
// hole's middle to its edge, so the stencil's hard edge lies where both are equally dark.
void holeRim(cairo_t* cr, int w, int h) {
    const double cx = w / 2.0, cy = h / 2.0, edge = w / 2.0 - 1;  // the hole's own circle
    const Rgba c = hex(0x0b1024);
    circle(cr, cx, cy, edge);
    // This first pass makes the ink's opacity grow evenly from the middle to the edge. The second
    // pass then erases the inner part.
    fillRadial(cr, cx, cy, edge, withAlpha(c, 0), c);
    cairo_new_path(cr);
    // Clear in the middle: the fade takes the outer sixth only.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, edge);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
    // Up to 0.82 of the radius everything is erased, and from 0.97 nothing is. For a radius of 74
    // the ink starts at about 61 and has its full first-pass strength from about 72; halfway
    // between, 0.9 x 0.5 leaves about 0.45.
    cairo_pattern_add_color_stop_rgba(p, 0.82, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.97, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    circle(cr, cx, cy, edge);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The erasing operator must not stay on the caller's context.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(p);
}

// Praise words: big outlined text with sparkles.
DrawFn praise(const char* word, Rgba top, Rgba bottom, Rgba outline) {
    // The colours are copied, but the word is kept as a pointer and must outlive the function.
    return [=](cairo_t* cr, int w, int h) {
        drawTitle(cr, word, w / 2.0, h / 2.0, h * 0.58, top, bottom, outline);
        // Each entry holds a place as shares of the width and height, and a radius in pixels. The
        // first one names std::tuple so that the other lists take its type.
        for (auto [x, y, r] :
             {std::tuple{0.08, 0.25, 10.0}, {0.93, 0.2, 8.0}, {0.88, 0.82, 11.0}, {0.12, 0.8, 7.0}}) {
            star(cr, w * x, h * y, r, r * 0.3, 4);
            fillColor(cr, hex(0xffffff));
            strokeColor(cr, withAlpha(outline, 0.6), 1.5);
            cairo_new_path(cr);
        }
    };
}

std::vector<PictureDef> jarPictures() {
    // The empty jar has its own name; the five filled ones follow at levels 0.2, 0.4, 0.6, 0.8 and
    // 1.
    std::vector<PictureDef> defs = {{"img_single/yuan.png", 160, 176, jar(0)}};
    // Dividing by 5.0 matters: with whole numbers the first four jars would come out empty.
    for (int d = 1; d <= 5; ++d) defs.push_back({strf("img_single/man%d.png", d), 160, 176, jar(d / 5.0)});
    return defs;
}

std::vector<PictureDef> iconPictures() {
    return {
        {"img_single/r_daoju8.png", kIcon, kIcon,
         [](cairo_t* cr, int w, int h) {
             // Each item puts the shared shadow down first, then draws itself a few pixels off the
             // middle.
             iconShadow(cr, w, h);
             drawArm(cr, w / 2.0, h / 2.0 - 4, w * kArmIcon, 0.5);
         }},
        {"img_single/r_daoju9.png", kIcon, kIcon,
         [](cairo_t* cr, int w, int h) {
             iconShadow(cr, w, h);
             drawBomb(cr, w / 2.0, h / 2.0 + 6, w * 0.86, 0.8);
         }},
        {"img_single/r_daoju10.png", kIcon, kIcon,
         [](cairo_t* cr, int w, int h) {
             iconShadow(cr, w, h);
             drawMissile(cr, w / 2.0, h / 2.0 - 4, w * 0.9, 0.6, 0.55);
         }},
        {"img_single/r_daoju1.png", kIcon, kIcon, duckEnergyIcon},
        {"img_single/r_daoju2.png", 130, 60, percentOverlay("+50%")},
        {"img_single/r_daoju3.png", 130, 60, percentOverlay("+20%")},
        {"img_single/r_daoju4.png", 130, 60, percentOverlay("+80%")},
    };
}

std::vector<PictureDef> coinPictures() {
    // shineBand appears twice with different sizes: a tall one for the coins and a square one that
    // matches the duck button's two layers.
    return {
        {"img_single/j_zhuan0.png", 96, 96, coinPicture},
        {"img_single/j_zouguang.png", 80, 200, shineBand},
        {"img_single/a_circle.png", 130, 130, ringPicture},
        {"img_single/guangguang.png", 320, 320, rewardGlow},
        {"img_single/progress2.png", 120, 28, barFill(kGold)},
        {"img_single/cotnine_play.png", 380, 28, barFill(kGreen)},
        {"img_single/duck_icon1.png", 96, 96, duckBase},
        {"img_single/duck_icon2.png", 96, 96, duckIcon},
        {"img_single/duck_icon3.png", 96, 96, shineBand},
        {"img_single/tishi1.png", 44, 44, countBadge},
        {"img_single/z_jia.png", 44, 44, plusBadge},
    };
}

std::vector<PictureDef> tutorialPictures() {
    // The covers are as large as the whole design, because their holes are placed in design
    // coordinates.
    int w = static_cast<int>(layout::kDesignW), h = static_cast<int>(layout::kDesignH);
    return {
        {"img_single/zhi.png", 180, 180, hand(false)},
        {"img_single/zhi1.png", 180, 180, hand(true)},
        {"img_single/tap.png", 120, 120, tapRing},
        {"img_single/xinshou1.png", 460, 250, tipCard},
        {"img_single/z5.png", 220, 70, tipHeader},
        {"img_single/z1.png", 420, 100, tipText("Drag the die", "onto the lit square")},
        {"img_single/z2.png", 420, 100, tipText("Tap the pair", "to turn it")},
        {"img_single/z3.png", 420, 100, tipText("Three of a kind", "merge into one!")},
        {"img_single/z4.png", 430, 100, duckTipText},
        {"img_single/board_blackBox0.png", w, h, cover({})},
        {"img_single/board_blackBox1.png", w, h, cover({22, 12})},
        {"img_single/board_blackBox2.png", w, h, cover({13, 23})},
        {"img_single/board_blackBox3.png", w, h, cover({11, 12})},
        {"img_single/board_blackBox4.png", w, h, cover({22})},
        {"img_single/yuan1.png", 150, 150, filledCircle},
        {"img_single/yuan1_rim.png", 150, 150, holeRim},
        {"img_single/yuan2.png", 280, 280, filledCircle},
    };
}

std::vector<PictureDef> wordPictures() {
    // The text's size follows the picture's height, so the 110 high word is also drawn larger:
    // about 64 against 58.
    return {
        {"img_single/lianxiao_good.png", 280, 100,
         praise("Good!", hex(0xe8ffd0), hex(0x7ed957), hex(0x1b5e20))},
        {"img_single/lianxiao_cool.png", 280, 100,
         praise("Cool!", hex(0xe3f6ff), hex(0x4fc3f7), hex(0x0d3c78))},
        {"img_single/lianxiao_fancy.png", 300, 100,
         praise("Fancy!", hex(0xffe6ff), hex(0xd17bff), hex(0x4a148c))},
        {"img_single/lianxiao_awesome.png", 380, 110,
         praise("Awesome!", hex(0xfffde0), hex(0xffc107), hex(0x7a2e00))},
    };
}

void makeJar(Output& out) {
    writePictures(out, jarPictures(), "hall");
}
void makeIcons(Output& out) {
    // Two lists, one job: icons and coins are both filed under "hall".
    writePictures(out, iconPictures(), "hall");
    writePictures(out, coinPictures(), "hall");
}
void makeTutorial(Output& out) {
    writePictures(out, tutorialPictures(), "tutorial");
}
void makeWords(Output& out) {
    // The praise words are filed with the tutorial's pictures, not with the hall's.
    writePictures(out, wordPictures(), "tutorial");
}

}  // namespace

std::vector<Job> hallJobs() {
    // Pairs a job's name with its function; the pictures are not drawn until that function is
    // called.
    return {{"jar", makeJar}, {"hall-icons", makeIcons}, {"tutorial", makeTutorial}, {"words", makeWords}};
}

}  // namespace ag
