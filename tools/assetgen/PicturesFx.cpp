// Effect pictures: the bomb's light bars, the missile, its puff and crosshair, the items' base
// shadow, the light streaks, the particle textures, and beams and flashes for the effect scenes.
#include <cmath>

#include "Dice.h"
#include "Jobs.h"
#include "Rng.h"
#include "Widgets.h"

namespace ag {

namespace {

// A horizontal bar of light: white core, warm halo, fading at both ends.
DrawFn lightBar(double core) {
    // The values are captured by copy because the returned function runs after this call has
    // ended. For a 640 x 44 picture with core 10, the white bar starts at (26.4, 17) and is 587.2
    // long and 10 high, with half-round ends.
    return [core](cairo_t* cr, int w, int h) {
        // The core goes on its own layer so that it can be laid over the halo, which is painted
        // straight onto the target further down.
        Image bar(w, h);
        roundedRect(bar.cr(), h * 0.6, h / 2.0 - core / 2, w - h * 1.2, core, core / 2);
        fillColor(bar.cr(), hex(0xffffff));
        cairo_new_path(bar.cr());
        glow(
            cr, w, h, [&](cairo_t* c) { roundedRect(c, h * 0.4, h * 0.25, w - h * 0.8, h * 0.5, h * 0.25); },
            h * 0.22, withAlpha(hex(0xffd54f), 0.9));
        cairo_set_source_surface(cr, bar.surface(), 0, 0);
        cairo_paint(cr);
        // Fade the ends.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        // Only the alpha of these stops matters, since DEST_IN ignores the source's colour. At 640
        // wide the bar rises from nothing at x = 0 to full at 128, holds to 512 and falls back to
        // nothing at 640.
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.2, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.8, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
        // DEST_IN multiplies what is already drawn by the gradient's alpha, so core and halo must
        // both be painted before this point.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        // Back to the default operator, as the context belongs to the caller.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_pattern_destroy(p);
    };
}

void puff(cairo_t* cr, int w, int h) {
    // A fixed seed repeats the same lumps whenever the picture is made.
    Rng rng(21);
    for (int i = 0; i < 7; ++i) {
        double a = i * 2 * M_PI / 7, d = w * 0.18;
        double cx = w / 2.0 + std::cos(a) * d, cy = h / 2.0 + std::sin(a) * d;
        // At 96 wide the seven lumps sit 17.3 from the middle with radii of about 16.3 to 23.
        circle(cr, cx, cy, w * rng.uniform(0.17, 0.24));
        // The gradient's centre is moved up and left of the lump's, which puts the light on that
        // side.
        fillRadial(cr, cx - 4, cy - 4, w * 0.26, withAlpha(hex(0xffffff), 0.95),
                   withAlpha(hex(0xcfd8e3), 0.6));
        cairo_new_path(cr);
    }
    // A lump of the smallest radius does not reach the middle, so this last disc closes the hole
    // there.
    circle(cr, w / 2.0, h / 2.0, w * 0.24);
    fillColor(cr, withAlpha(hex(0xffffff), 0.9));
    cairo_new_path(cr);
}

void crosshair(cairo_t* cr, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0, r = w * 0.36;
    const Rgba red = hex(0xff3d3d);
    circle(cr, cx, cy, r);
    // Both strokes use the same path: white 9 wide, then red 5 wide on top, which leaves a white
    // rim of 2 on each side. The other parts use the same trick.
    strokeColor(cr, hex(0xffffff), 9);
    strokeColor(cr, red, 5);
    cairo_new_path(cr);
    circle(cr, cx, cy, r * 0.35);
    strokeColor(cr, hex(0xffffff), 7);
    strokeColor(cr, red, 3.5);
    cairo_new_path(cr);
    // The four ticks are separate segments of one path, stroked together. With r = 37.4 they run
    // from 22.5 to 48.7, crossing the outer ring but staying clear of the inner one at 13.1.
    for (int k = 0; k < 4; ++k) {
        double a = k * M_PI / 2;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.6, cy + std::sin(a) * r * 0.6);
        cairo_line_to(cr, cx + std::cos(a) * r * 1.3, cy + std::sin(a) * r * 1.3);
    }
    strokeColor(cr, hex(0xffffff), 8);
    strokeColor(cr, red, 4);
    cairo_new_path(cr);
}

void baseShadow(cairo_t* cr, int w, int h) {
    // Nothing is drawn over the shadow, so the picture is the shadow alone. At 112 x 72 the
    // ellipse leaves about 13 pixels at the sides and 14 above and below for its soft edge.
    softShadow(
        cr, w, h, [&](cairo_t* c) { ellipse(c, w / 2.0, h / 2.0, w * 0.38, h * 0.3); }, 0, 0, 5,
        withAlpha(hex(0x101830), 0.5));
}

// Streak textures: bright along the middle of their height, soft to both edges.
DrawFn streak(double softness) {
    return [softness](cairo_t* cr, int w, int h) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
        // The value sets how much of the height stays at 0.85 or brighter: 0.3 puts the stops at
        // 0.35 and 0.65, 0.12 puts them at 0.44 and 0.56. Keep it between 0 and 1 so the stops
        // stay in order.
        cairo_pattern_add_color_stop_rgba(p, 0.5 - softness / 2, 1, 1, 1, 0.85);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.5 + softness / 2, 1, 1, 1, 0.85);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    };
}

// Particle textures are white so the emitters' colours tint them.
void particleStar(cairo_t* cr, int w, int h) {
    glow(
        cr, w, h, [&](cairo_t* c) { circle(c, w / 2.0, h / 2.0, w * 0.16); }, w * 0.12,
        withAlpha(hex(0xffffff), 0.9));
    // The star goes over the glow. At 64 wide its points reach 30.7 of the 32 available.
    star(cr, w / 2.0, h / 2.0, w * 0.48, w * 0.09, 4);
    fillColor(cr, hex(0xffffff));
    cairo_new_path(cr);
}

void particleDot(cairo_t* cr, int w, int h) {
    circle(cr, w / 2.0, h / 2.0, w / 2.0);
    // The fade reaches zero exactly at the circle's edge, so no outline shows, and its end colour
    // is still white to keep grey out of the fade.
    fillRadial(cr, w / 2.0, h / 2.0, w / 2.0, hex(0xffffff), withAlpha(hex(0xffffff), 0));
    cairo_new_path(cr);
}

void particleSmoke(cairo_t* cr, int w, int h) {
    Rng rng(8);
    // The lumps are gathered on a layer so they can be blurred together. Where two overlap, their
    // 0.55 adds up to about 0.8, which gives the smoke its uneven density.
    Image layer(w, h);
    for (int i = 0; i < 6; ++i) {
        double cx = w * rng.uniform(0.35, 0.65), cy = h * rng.uniform(0.35, 0.65);
        // The farthest a lump can reach is 0.65 + 0.28 = 0.93 of the width, which keeps a margin
        // for the blur.
        circle(layer.cr(), cx, cy, w * rng.uniform(0.18, 0.28));
        fillColor(layer.cr(), withAlpha(hex(0xffffff), 0.55));
        cairo_new_path(layer.cr());
    }
    layer.blur(w * 0.08);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_paint(cr);
}

void particleSpark(cairo_t* cr, int w, int h) {
    ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1);
    // The gradient is round although the shape is flat: at 64 x 20 the long tips fade almost away,
    // while the top and bottom edges stay fairly bright.
    fillRadial(cr, w / 2.0, h / 2.0, w / 2.0, hex(0xffffff), withAlpha(hex(0xffffff), 0));
    cairo_new_path(cr);
    ellipse(cr, w / 2.0, h / 2.0, w * 0.3, h * 0.18);
    fillColor(cr, hex(0xffffff));
    cairo_new_path(cr);
}

void particleConfetti(cairo_t* cr, int w, int h) {
    roundedRect(cr, 1, 1, w - 2, h - 2, 2);
    fillColor(cr, hex(0xffffff));
    cairo_new_path(cr);
}

void particleRing(cairo_t* cr, int w, int h) {
    circle(cr, w / 2.0, h / 2.0, w * 0.38);
    strokeColor(cr, hex(0xffffff), w * 0.1);
    cairo_new_path(cr);
}

// Effect-scene pieces: a breaker's beam, a white flash, a star burst and the magic glow.
void beam(cairo_t* cr, int w, int h) {
    glow(
        cr, w, h, [&](cairo_t* c) { roundedRect(c, w * 0.3, 10, w * 0.4, h - 20, w * 0.2); }, w * 0.12,
        withAlpha(hex(0x80deea), 0.9));
    // The core lies inside the glow's shape: 24 wide in 48 at a width of 120, and 4 shorter at
    // each end.
    roundedRect(cr, w * 0.4, 14, w * 0.2, h - 28, w * 0.1);
    fillColor(cr, hex(0xffffff));
    cairo_new_path(cr);
}

void flash(cairo_t* cr, int w, int h) {
    circle(cr, w / 2.0, h / 2.0, w / 2.0);
    fillRadial(cr, w / 2.0, h / 2.0, w / 2.0, hex(0xffffff), withAlpha(hex(0xfff9c4), 0));
    cairo_new_path(cr);
}

void burst(cairo_t* cr, int w, int h) {
    star(cr, w / 2.0, h / 2.0, w * 0.5, w * 0.2, 12);
    // The gradient's radius equals the star's, so the tips end at 0.1 and remain faintly visible.
    fillRadial(cr, w / 2.0, h / 2.0, w * 0.5, withAlpha(hex(0xffffff), 0.95), withAlpha(hex(0xffd54f), 0.1));
    cairo_new_path(cr);
}

void magicGlow(cairo_t* cr, int w, int h) {
    glow(
        cr, w, h, [&](cairo_t* c) { circle(c, w / 2.0, h / 2.0, w * 0.3); }, w * 0.1,
        withAlpha(hex(0xb388ff), 0.95));
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        // At 240 wide the sparkles sit 86 from the middle, just outside the glow's circle of 72.
        star(cr, w / 2.0 + std::cos(a) * w * 0.36, h / 2.0 + std::sin(a) * h * 0.36, w * 0.05, w * 0.015, 4);
        fillColor(cr, hex(0xfff8e1));
        cairo_new_path(cr);
    }
}

std::vector<PictureDef> fxPictures() {
    // Each entry gives the path, the width and height, and the function that draws at that size.
    // Calls such as lightBar(10) only build that function here.
    return {
        {"img_single/a_bar1.png", 640, 44, lightBar(10)},
        {"img_single/a_bar2.png", 640, 28, lightBar(6)},
        {"img_single/h_fei1.png", 64, 140,
         [](cairo_t* cr, int w, int h) { drawMissile(cr, w / 2.0, h * 0.4, 100, 1.0); }},
        {"img_single/h_yan.png", 96, 96, puff},
        {"img_single/h_zhunxing.png", 104, 104, crosshair},
        {"img_single/shizi_dizuo_yin.png", 112, 72, baseShadow},
        {"img_single/steak.png", 64, 32, streak(0.3)},
        {"img_single/steak1.png", 64, 32, streak(0.12)},
        {"particle/p_star.png", 64, 64, particleStar},
        {"particle/p_dot.png", 32, 32, particleDot},
        {"particle/p_smoke.png", 64, 64, particleSmoke},
        {"particle/p_spark.png", 64, 20, particleSpark},
        {"particle/p_confetti.png", 20, 12, particleConfetti},
        {"particle/p_ring.png", 64, 64, particleRing},
        {"img_single/fx_beam.png", 120, 800, beam},
        {"img_single/fx_flash.png", 240, 240, flash},
        {"img_single/fx_burst.png", 300, 300, burst},
        {"img_single/fx_magic_glow.png", 240, 240, magicGlow},
    };
}

void makeFx(Output& out) {
    writePictures(out, fxPictures(), "fx");
}

}  // namespace

std::vector<Job> effectJobs() {
    return {{"fx", makeFx}};
}

}  // namespace ag
