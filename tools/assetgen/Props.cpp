/*
 * Draws a duck and a jar as stacks of cairo shapes, each laid out on its own fixed grid (100 x 100
 * for the duck, 160 x 176 for the jar) and scaled to the box the caller gives. Most layers run the
 * same cycle: lay a path, fill it, perhaps stroke it, then clear it so the next shape starts
 * fresh. Later layers cover earlier ones, so the order of the blocks is part of the picture.
 * Nothing is kept between calls: random placement restarts from fixed seeds, and both functions
 * restore the caller's transform at the end.
 */
#include "Props.h"

#include <cmath>

#include "Dice.h"
#include "Paint.h"
#include "Rng.h"

namespace ag {

void drawDuck(cairo_t* cr, double x, double y, double size, const DuckPose& p) {
    const Rgba yellow = hex(0xffd93b), deep = hex(0xffb300), line = hex(0xb86e00), beak = hex(0xff8f1f);
    cairo_save(cr);
    // The bob is applied before the scaling, so it is a fraction of the box: 0.05 at size 200
    // moves the duck down 10 units.
    cairo_translate(cr, x, y + p.bob * size);
    cairo_scale(cr, size / 100.0, size / 100.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // The feet come first so that the body, which reaches down to y 86, hides the tops of the legs
    // at y 80.
    if (p.feet) {
        for (double fx : {40.0, 54.0}) {
            polygon(cr, {{fx - 2, 80}, {fx + 2, 80}, {fx + 3, 88}, {fx + 10, 92}, {fx - 4, 92}});
            fillColor(cr, beak);
            strokeColor(cr, shade(beak, -0.45), 2);
            cairo_new_path(cr);
        }
    }
    // Tail and body.
    polygon(cr, {{24, 50}, {8, 38}, {12, 58}});
    fillColor(cr, deep);
    strokeColor(cr, line, 2.5);
    cairo_new_path(cr);
    ellipse(cr, 46, 62, 32, 24);
    fillVertical(cr, 38, 86, yellow, deep);
    strokeColor(cr, line, 2.5);
    cairo_new_path(cr);
    ellipse(cr, 50, 70, 18, 10);
    fillColor(cr, withAlpha(hex(0xfff4b8), 0.7));
    cairo_new_path(cr);

    // Head (tilts about the neck).
    cairo_save(cr);
    // Shifting to the neck, turning and shifting back keeps the head's coordinates on the 100
    // grid. With y pointing down, a positive tilt dips the beak. Everything up to the matching
    // restore turns along, the tuft included.
    cairo_translate(cr, 62, 44);
    cairo_rotate(cr, p.tilt);
    cairo_translate(cr, -62, -44);
    circle(cr, 66, 32, 19);
    fillVertical(cr, 13, 51, yellow, shade(yellow, -0.08));
    strokeColor(cr, line, 2.5);
    cairo_new_path(cr);
    // Beak: the lower half opens for a quack.
    double open = 9 * p.beak;
    // Drawn before the upper half, which covers the hinge. Only the tip moves: fully open, its
    // points drop from 35 to 37.7 and from 41 to 50.
    polygon(cr, {{80, 33}, {98, 35 + open * 0.3}, {95, 41 + open}, {80, 39}});
    fillColor(cr, shade(beak, -0.15));
    strokeColor(cr, shade(beak, -0.5), 2);
    cairo_new_path(cr);
    polygon(cr, {{80, 28}, {99, 31}, {98, 35}, {80, 35}});
    fillColor(cr, beak);
    strokeColor(cr, shade(beak, -0.5), 2);
    cairo_new_path(cr);
    // Up to 0.5 the eye flattens, its vertical radius going from 4.4 to 2.2; beyond that a curved
    // lid line replaces it, so the ellipse never shrinks to nothing.
    if (p.blink > 0.5) {
        cairo_move_to(cr, 69, 27);
        cairo_curve_to(cr, 71, 30, 75, 30, 77, 27);
        strokeColor(cr, hex(0x2d1e12), 2.5);
    } else {
        ellipse(cr, 73, 26, 3.6, 4.4 * (1 - p.blink));
        fillColor(cr, hex(0x2d1e12));
        cairo_new_path(cr);
        circle(cr, 74.3, 24.4, 1.3);
        fillColor(cr, hex(0xffffff));
    }
    cairo_new_path(cr);
    circle(cr, 72, 37, 4);
    fillColor(cr, withAlpha(hex(0xff7aa2), 0.45));
    cairo_new_path(cr);
    // A tuft on top.
    cairo_move_to(cr, 60, 14);
    cairo_curve_to(cr, 58, 6, 66, 4, 64, 12);
    strokeColor(cr, line, 2.5);
    cairo_new_path(cr);
    cairo_restore(cr);

    // Wing: a rounded leaf hinged near the shoulder.
    cairo_save(cr);
    // The hinge becomes the origin, so the outline starts at 0, 0 and turns about that point. The
    // head's tilt is already undone here.
    cairo_translate(cr, 40, 54);
    cairo_rotate(cr, p.wing * 0.75);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -10, -4, -26, 4, -24, 16);
    cairo_curve_to(cr, -14, 20, -2, 16, 6, 6);
    cairo_close_path(cr);
    fillVertical(cr, -4, 20, shade(yellow, 0.15), deep);
    strokeColor(cr, line, 2.3);
    cairo_new_path(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

void drawJar(cairo_t* cr, double x, double y, double w, double h, double level, double shine) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / 160.0, h / 176.0);
    // One outline serves the glow, the glass back and the front rim, which keeps the three
    // aligned.
    auto body = [](cairo_t* c) { roundedRect(c, 16, 40, 128, 130, 38); };
    if (shine > 0)
        glow(cr, cairo_image_surface_get_width(cairo_get_target(cr)),
             cairo_image_surface_get_height(cairo_get_target(cr)), body, 12 * shine + 2,
             withAlpha(hex(0xfff3a0), 0.9 * shine));
    // Glass back.
    body(cr);
    fillVertical(cr, 40, 170, withAlpha(hex(0xe8f7ff), 0.28), withAlpha(hex(0xbfe6ff), 0.42));
    cairo_new_path(cr);
    if (level > 0) {
        cairo_save(cr);
        roundedRect(cr, 22, 46, 116, 118, 32);
        cairo_clip(cr);
        // Surface height inside the clipped interior, whose floor is at 164: level 0.5 gives 107,
        // and level 1 gives 50, just under the clip's top edge at 46.
        double top = 164 - 114 * level;
        Rng rng(11);
        // Shards of every colour settle into a heap; the surface is a gentle wave.
        for (int i = 0; i < 90; ++i) {
            double sx = rng.uniform(18, 142), sy = rng.uniform(top - 6, 170);
            int v = rng.uniformInt(1, 6);
            // Heights start 6 above the surface, but centres more than 2 above it are dropped; at
            // level 0.5 that means those between 101 and 105.
            if (sy < top - 2) continue;
            drawShard(cr, sx, sy, rng.uniform(16, 26), v, i, rng.uniform(0, 6.3));
        }
        cairo_restore(cr);
    }
    // Glass front: rim, highlights and a soft bottom.
    body(cr);
    strokeColor(cr, withAlpha(hex(0xffffff), 0.95), 4.5);
    cairo_new_path(cr);
    roundedRect(cr, 30, 56, 12, 92, 6);
    fillColor(cr, withAlpha(hex(0xffffff), 0.55));
    cairo_new_path(cr);
    roundedRect(cr, 118, 70, 7, 40, 3.5);
    fillColor(cr, withAlpha(hex(0xffffff), 0.35));
    cairo_new_path(cr);
    // Neck and lid.
    roundedRect(cr, 46, 30, 68, 14, 5);
    fillColor(cr, withAlpha(hex(0xe0f4ff), 0.6));
    strokeColor(cr, withAlpha(hex(0xffffff), 0.95), 3);
    cairo_new_path(cr);
    roundedRect(cr, 38, 6, 84, 28, 9);
    fillVertical(cr, 6, 34, hex(0xffd86b), hex(0xf39c12));
    strokeColor(cr, hex(0xa35f00), 3);
    cairo_new_path(cr);
    for (int i = 0; i < 5; ++i) {
        roundedRect(cr, 48 + i * 14, 10, 5, 20, 2.5);
        fillColor(cr, withAlpha(hex(0xfff3c4), 0.6));
        cairo_new_path(cr);
    }
    if (shine > 0) {
        // The seed does not depend on shine, so the sparkles stay in place from frame to frame and
        // only grow.
        Rng rng(5);
        for (int i = 0; i < 7; ++i) {
            double sx = rng.uniform(20, 140), sy = rng.uniform(10, 160);
            star(cr, sx, sy, 10 * shine + 2, 3, 4);
            fillColor(cr, withAlpha(hex(0xffffff), 0.95));
            cairo_new_path(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace ag
