// Frame animations of the dice: the throw into the tray, the merge flash, the burst at the end of a
// game, the fragments' sparkle, the shards under an item, the magic box's turn and spin, and the
// golden light of the magic-box blast.
#include <algorithm>
#include <cmath>

#include "Cube.h"
#include "Dice.h"
#include "Jobs.h"
#include "Paint.h"
#include "Rng.h"
#include "Sheet.h"

namespace ag {

namespace {

// Fast at first, slow at the end: half the time covers 0.75 of the way.
double easeOut(double t) {
    return 1 - (1 - t) * (1 - t);
}

// Values on the other faces of a die showing `v` on top (opposite faces add up to 7).
struct DieFaces {
    // Three faces are enough, since faceValue derives each opposite one as 7 minus its partner.
    int top, front, right;
};
// Takes the smallest values that clash neither with a chosen face nor with its opposite: v 1 gives
// front 2 and right 3, v 3 gives front 1 and right 2. For 7 the opposite would be 0, so nothing in
// 1..6 is excluded and the result is front 1, right 2.
DieFaces facesFor(int v) {
    int front = 1;
    while (front == v || front == 7 - v) ++front;
    int right = 1;
    while (right == v || right == 7 - v || right == front || right == 7 - front) ++right;
    return {v, front, right};
}

int faceValue(const DieFaces& f, CubeFace face) {
    switch (face) {
        case CubeFace::Top:
            return f.top;
        case CubeFace::Bottom:
            return 7 - f.top;
        case CubeFace::Front:
            return f.front;
        case CubeFace::Back:
            return 7 - f.front;
        case CubeFace::Right:
            return f.right;
        case CubeFace::Left:
            return 7 - f.right;
    }
    // Reached only by a value outside the six enumerators.
    return f.top;
}

// One face of a turning die on its unit square: dark edge, lit rounded face, pips.
void paintDieFace(cairo_t* cr, int value, int pips, double light) {
    // The value picks the colour and pips the count, because a thrown die has one colour on all
    // its faces. Light 1 means a shade change of 0, light 0.8 one of -0.2.
    Rgba c = dieColor(value);
    // The dark square fills the whole face, so the rounded corners of the inset panel show an edge
    // colour instead of a hole.
    cairo_rectangle(cr, 0, 0, 1, 1);
    fillColor(cr, shade(shade(c, -0.35), light - 1));
    cairo_new_path(cr);
    roundedRect(cr, 0.03, 0.03, 0.94, 0.94, 0.2);
    fillVertical(cr, 0, 1, shade(shade(c, 0.2), light - 1), shade(c, light - 1));
    cairo_new_path(cr);
    // The special die has no pips; the caller adds its star.
    if (value == 7) return;
    cairo_save(cr);
    cairo_translate(cr, 0.03, 0.03);
    cairo_scale(cr, 0.94, 0.94);
    drawPips(cr, 0, 0, 1, pips, shade(c, light - 1));
    cairo_restore(cr);
}

// A 124 x 124 frame with the die's centre in the middle (the still die sits 16, 10 in).
constexpr int kFrame = 124;
// Subtracting half the scaled size keeps the die centred at any scale.
void stillDie(cairo_t* cr, int v, double scale = 1, double bright = 0) {
    drawDie(cr, kFrame / 2.0 - kDieW * scale / 2, kFrame / 2.0 - kDieH * scale / 2, scale, v, 0, bright);
}

void makeThrow(Output& out) {
    Sheet sheet("diu");
    for (int v = 1; v <= 7; ++v) {
        DieFaces faces = facesFor(v);
        for (int i = 1; i <= 8; ++i) {
            Image img(kFrame, kFrame);
            // The last frame is the flat drawing itself, so the throw ends exactly on the resting
            // die.
            if (i == 8) {
                stillDie(img.cr(), v);
            } else {
                double t = (i - 1) / 7.0;  // 0 at the first frame
                // Turn still left to go: about 5.1 radians in frame 1 and 0.15 in frame 7, so the
                // cube is nearly upright when the still die takes over.
                double roll = (1 - easeOut(t)) * 1.5 * M_PI + (1 - t) * 0.4;
                double scale = 0.82 + 0.18 * t;
                Cube cube(kFrame / 2.0, kFrame / 2.0, 86 * scale, rotX(-roll) * rotZ(0.25 * std::sin(t * 5)));
                cube.draw(img.cr(), [&](cairo_t* cr, CubeFace f, double light) {
                    if (v == 7) {
                        paintDieFace(cr, 7, 0, light);
                        star(cr, 0.5, 0.5, 0.3, 0.08, 4);
                        fillColor(cr, hex(0xffe57f));
                        cairo_new_path(cr);
                    } else {
                        paintDieFace(cr, v, faceValue(faces, f), light);
                    }
                });
            }
            sheet.add(strf("diu%d_%d.png", v, i), std::move(img));
        }
    }
    sheet.write(out);
}

// Eight pieces flying apart from the centre; `t` 0..1.
void drawBurst(cairo_t* cr, int w, int h, int v, double t) {
    double cx = w / 2.0, cy = h / 2.0;
    Rgba c = dieColor(v);
    // The flash is gone once t reaches 1/3.
    double flash = std::max(0.0, 1 - t * 3);
    if (flash > 0) {
        circle(cr, cx, cy, 34 + 20 * t);
        fillRadial(cr, cx, cy, 34 + 20 * t, withAlpha(hex(0xffffff), 0.9 * flash),
                   withAlpha(shade(c, 0.5), 0));
        cairo_new_path(cr);
    }
    // A puff ring behind the pieces.
    circle(cr, cx, cy, 20 + 48 * t);
    strokeColor(cr, withAlpha(shade(c, 0.6), 0.7 * (1 - t)), 6 * (1 - t) + 1);
    cairo_new_path(cr);
    // Seeded by the value alone, so each frame of a burst draws the same numbers and every piece
    // keeps its direction and speed. The count of draws must not depend on t, or the pieces would
    // jump between frames.
    Rng rng(static_cast<uint64_t>(v) * 31 + 7);
    for (int k = 0; k < 9; ++k) {
        double a = k * 2 * M_PI / 9 + rng.uniform(-0.25, 0.25);
        double d = (8 + 58 * easeOut(t)) * rng.uniform(0.75, 1.0);
        double size = 30 * (1 - 0.45 * t) * rng.uniform(0.8, 1.1);
        cairo_save(cr);
        // Grouping the shard fades it as one picture; fading its shapes one by one would let them
        // show through each other.
        cairo_push_group(cr);
        // The 18 * t * t term is gravity: the pieces sag by up to 18 pixels.
        drawShard(cr, cx + std::cos(a) * d, cy + std::sin(a) * d + 18 * t * t, size, v, k, a + t * 4);
        cairo_pop_group_to_source(cr);
        // Opaque until 0.6, then a straight fade: 0.8 gives 0.5 and 1 gives 0.
        cairo_paint_with_alpha(cr, t < 0.6 ? 1 : (1 - t) / 0.4);
        cairo_restore(cr);
    }
    for (int k = 0; k < 5; ++k) {
        double a = rng.uniform(0, 2 * M_PI), d = 20 + 50 * t * rng.uniform(0.6, 1.0);
        star(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, 7 * (1 - t) + 1, 2, 4);
        fillColor(cr, withAlpha(hex(0xffffff), 1 - t));
        cairo_new_path(cr);
    }
}

void makeBurst(Output& out) {
    Sheet sheet("baozha");
    constexpr int S = 150;
    for (int v = 1; v <= 7; ++v)
        for (int i = 1; i <= 8; ++i) {
            Image img(S, S);
            if (i <= 2) {
                double s = i == 1 ? 1.0 : 1.08;
                drawDie(img.cr(), S / 2.0 - kDieW * s / 2, S / 2.0 - kDieH * s / 2, s, v, 0,
                        i == 1 ? 0.35 : 0.7);
            } else {
                // Frames 3 to 8 run t from 0.1 to 1 in steps of 0.18. At 1 every alpha is 0, so
                // the last frame is empty.
                drawBurst(img.cr(), S, S, v, (i - 3) / 5.0 * 0.9 + 0.1);
            }
            sheet.add(strf("bao%d_%d.png", v, i), std::move(img));
        }
    sheet.write(out);
}

void makeFragmentDrop(Output& out) {
    Sheet sheet("drop");
    constexpr int S = 72;
    for (int v = 1; v <= 7; ++v)
        for (int i = 1; i <= 8; ++i) {
            Image img(S, S);
            double t = (i - 1) / 7.0;
            cairo_t* cr = img.cr();
            cairo_push_group(cr);
            drawShard(cr, S / 2.0, S / 2.0, 36 * (1 - 0.7 * t), v, v, 0.3 * v + t * 2.5);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 1 - t * 0.8);
            // Unlike in drawBurst, the seed includes the frame number, so the stars land elsewhere
            // in each frame and twinkle.
            Rng rng(static_cast<uint64_t>(v) * 97 + i);
            for (int k = 0; k < 4 + i; ++k) {
                double a = rng.uniform(0, 2 * M_PI), d = rng.uniform(6, 12 + 22 * t);
                star(cr, S / 2.0 + std::cos(a) * d, S / 2.0 + std::sin(a) * d, 2.5 + 3 * std::sin(M_PI * t),
                     1, 4);
                fillColor(cr, withAlpha(shade(dieColor(v), 0.7), 0.9 * (1 - t * 0.6)));
                cairo_new_path(cr);
            }
            sheet.add(strf("overdiu%d_%d.png", v, i), std::move(img));
        }
    sheet.write(out);
}

// The new die's flash after a merge: a glow that swells and settles, with a ring.
void makeMergeFlash(Output& out) {
    Sheet sheet("huang");
    constexpr int W = 132, H = 140;
    for (int v = 1; v <= 7; ++v)
        for (int i = 1; i <= 8; ++i) {
            Image img(W, H);
            cairo_t* cr = img.cr();
            double t = (i - 1) / 7.0;
            // Swells to its maximum near t 0.31 and is back to about 0 from t 0.625. Without the
            // cap at 1 the sine would turn negative and give the glow a negative alpha.
            double peak = std::sin(std::min(1.0, t * 1.6) * M_PI);
            Rgba c = shade(dieColor(v), 0.45);
            glow(
                cr, W, H, [](cairo_t* c2) { roundedRect(c2, 22, 18, 88, 98, 22); }, 6 + 6 * peak,
                withAlpha(c, 0.95 * peak));
            drawDie(cr, W / 2.0 - kDieW / 2.0, H / 2.0 - kDieH / 2.0, 1, v, t, 0.55 * peak);
            double ring = 30 + 40 * t;
            circle(cr, W / 2.0, H / 2.0 - 6, ring);
            strokeColor(cr, withAlpha(hex(0xffffff), 0.8 * (1 - t)), 5 * (1 - t) + 0.5);
            cairo_new_path(cr);
            sheet.add(strf("h%d_%d.png", v, i), std::move(img));
        }
    sheet.write(out);
}

// A die dissolving in golden light; the twelve frames loop (rays turn a twelfth of their period).
void makeGoldenLight(Output& out) {
    Sheet sheet("guanghuang");
    // Being constexpr, S can be read in the glow's lambda without a capture.
    constexpr int S = 140;
    for (int v = 1; v <= 7; ++v)
        for (int i = 1; i <= 12; ++i) {
            Image img(S, S);
            cairo_t* cr = img.cr();
            // Dividing by 12, not 11, leaves out the repeat of frame 1: frame 12 stops one step
            // short and the loop has no doubled frame.
            double t = (i - 1) / 12.0;
            double pulse = 0.5 + 0.5 * std::cos(t * 2 * M_PI);
            cairo_save(cr);
            cairo_translate(cr, S / 2.0, S / 2.0);
            // The whole loop turns the rays by 45 degrees, the gap between two of them, so the
            // eight-fold pattern meets itself again.
            cairo_rotate(cr, t * 2 * M_PI / 8);
            for (int k = 0; k < 8; ++k) {
                // The rotations add up, so the same upright ray is drawn in eight directions.
                cairo_rotate(cr, 2 * M_PI / 8);
                polygon(cr, {{-9, 0}, {9, 0}, {22, -70}, {-22, -70}});
                fillVertical(cr, -40, -70, withAlpha(hex(0xffe082), 0.95), withAlpha(hex(0xffca28), 0));
                cairo_new_path(cr);
            }
            cairo_restore(cr);
            glow(
                cr, S, S, [](cairo_t* c2) { circle(c2, S / 2.0, S / 2.0, 44); }, 10,
                withAlpha(hex(0xffe082), 0.7 + 0.3 * pulse));
            drawDie(cr, S / 2.0 - kDieW / 2.0, S / 2.0 - kDieH / 2.0, 0.95 + 0.05 * pulse, v, t,
                    0.35 + 0.3 * pulse);
            sheet.add(strf("huang%d_%d.png", v, i), std::move(img));
        }
    sheet.write(out);
}

// A shard of a broken die tumbling through the air.
void makeShards(Output& out) {
    Sheet sheet("suikuai");
    constexpr int S = 44;
    for (int v = 1; v <= 7; ++v)
        for (int i = 1; i <= 28; ++i) {
            Image img(S, S);
            cairo_t* cr = img.cr();
            double t = (i - 1) / 28.0;
            cairo_save(cr);
            // With the origin at the centre, the squash that follows acts about the shard's
            // middle. Its factor repeats every 7 frames and gets no lower than about 0.22 with 28
            // frames; the floor of 0.2 matters if the count changes, since a scale of 0 is an
            // invalid matrix that puts cairo in an error state.
            cairo_translate(cr, S / 2.0, S / 2.0);
            // The flip about one axis reads as a 3D tumble.
            cairo_scale(cr, std::max(0.2, std::fabs(std::cos(t * 4 * M_PI))), 1);
            cairo_push_group(cr);
            drawShard(cr, 0, 0, 32, v, v + 3, t * 2 * M_PI);
            cairo_pop_group_to_source(cr);
            // Frames 1 to 22 are opaque, 23 has alpha 5/6, and 28 is fully transparent.
            cairo_paint_with_alpha(cr, i > 22 ? (28 - i) / 6.0 : 1.0);
            cairo_restore(cr);
            sheet.add(strf("suikuai%d_%d.png", v, i), std::move(img));
        }
    sheet.write(out);
}

// Frames 1..15 turn the box once as it appears; 16..60 loop three quarter turns. The second
// set swaps in a sparkling variant for a few frames of each quarter.
void makeMagicSpin(Output& out) {
    Sheet sheet("shaizi");
    auto frame = [](int k, bool sparkle) {
        Image img(kFrame, kFrame);
        cairo_t* cr = img.cr();
        // Angle and aura have no starting value; both branches below must set them.
        double angle, scale = 1, aura;
        if (k <= 15) {
            double t = (k - 1) / 14.0;
            angle = easeOut(t) * M_PI / 2;
            scale = 1 + 0.14 * std::sin(t * M_PI);
            aura = 0.5 + 0.5 * t;
        } else {
            // Goes 6 degrees a frame and restarts at 16, 31 and 46. The full 90 is never drawn, as
            // it would repeat the pose at 0.
            angle = ((k - 16) % 15) / 15.0 * M_PI / 2;
            // One sine wave per 15 frames, between 0.6 and 1, so the glow also joins up when frame
            // 60 is followed by 16.
            aura = 0.8 + 0.2 * std::sin((k - 16) / 45.0 * 6 * M_PI);
        }
        glow(
            cr, kFrame, kFrame, [](cairo_t* c) { circle(c, kFrame / 2.0, kFrame / 2.0, 44); }, 10,
            withAlpha(hex(0xb388ff), 0.75 * aura));
        drawMagicCube(cr, kFrame / 2.0, kFrame / 2.0, 78 * scale, angle, sparkle ? 1 : 0);
        return img;
    };
    for (int k = 1; k <= 60; ++k) sheet.add(strf("zhuand1_%d.png", k), frame(k, false));
    // These share angle, scale and aura with the zhuand1 frame of the same number, so one can
    // stand in for the other without a jump.
    for (int k : {19, 20, 21, 22, 34, 35, 36, 37, 48, 49, 50, 51})
        sheet.add(strf("zhuand2_%d.png", k), frame(k, true));
    sheet.write(out);
}

}  // namespace

// Only pairs each maker with a name, the same one it gives its Sheet; no drawing happens until a
// job is run.
std::vector<Job> diceSheetJobs() {
    return {{"diu", makeThrow},        {"baozha", makeBurst},           {"drop", makeFragmentDrop},
            {"huang", makeMergeFlash}, {"guanghuang", makeGoldenLight}, {"suikuai", makeShards},
            {"shaizi", makeMagicSpin}};
}

}  // namespace ag
