// Frame animations of the items, the coin, the duck, the jar's celebration and the picker's
// rockets, plus the calendar's day pictures. Where the game also shows a frame as a loose
// picture, the same pixels are written as a file too.
#include <cmath>

#include "Dice.h"
#include "Jobs.h"
#include "Props.h"
#include "Rng.h"
#include "Sheet.h"
#include "Widgets.h"

namespace ag {

namespace {

using namespace pal;

double wave(double t) {
    return std::sin(t * 2 * M_PI);
}

// Adds a frame to the sheet and, when asked, the same picture as a loose file.
void addBoth(Sheet& sheet, Output& out, const std::string& frame, Image img, const std::string& file = "") {
    // The loose file has to go out first, because the next line moves the pixels into the sheet.
    // An empty file name means the picture exists only as a frame.
    if (!file.empty()) out.picture(file, img, "frames-as-files");
    sheet.add(frame, std::move(img));
}

void makeCoinSpin(Output& out) {
    Sheet sheet("coin");
    for (int i = 1; i <= 20; ++i)
        addBoth(sheet, out, strf("j_zhuan%d.png", i),
                render(56, 56,
                       [i](cairo_t* cr, int w, int h) {
                           drawCoin(cr, w / 2.0, h / 2.0, w * 0.42, (i - 1) / 20.0);
                       }),
                i == 1 ? "img_single/j_zhuan1.png" : "");
    sheet.write(out);
}

// The picker's rockets: each points its way and its flame flickers; d_xia and d_you play backwards.
void makeRockets(Output& out) {
    Sheet sheet("Rocket");
    struct Dir {
        const char* prefix;
        double rotation;
        int w, h;
    };
    const Dir dirs[] = {{"d_shang1_", 0, 52, 96},
                        {"d_xia1_", M_PI, 52, 96},
                        {"d_zuo1_", -M_PI / 2, 96, 52},
                        {"d_you1_", M_PI / 2, 96, 52}};
    for (const auto& d : dirs)
        for (int i = 1; i <= 20; ++i) {
            double t = (i - 1) / 20.0;
            Image img = render(d.w, d.h, [&](cairo_t* cr, int w, int h) {
                double jitter = 1.5 * wave(t * 4);
                double flame = 0.55 + 0.45 * std::fabs(wave(t * 3));
                double dx = std::sin(d.rotation) * jitter, dy = -std::cos(d.rotation) * jitter;
                drawRocket(cr, w / 2.0 + dx, h / 2.0 + dy, 58, d.rotation, flame);
            });
            addBoth(sheet, out, strf("%s%d.png", d.prefix, i), std::move(img),
                    i == 1 ? strf("img_single/%s1.png", d.prefix) : "");
        }
    sheet.write(out);
}

// 1..20: flying in with two wing beats; 20..38: standing, a head tilt, a quack and a blink.
DuckPose duckPose(int i) {
    DuckPose p;
    // Frame 20 takes this branch and is the last one in flight, with t exactly 1. The cosine makes
    // two full cycles, so the wing starts and ends at -1, and bob is back at 0 when the flight
    // ends.
    if (i <= 20) {
        double t = (i - 1) / 19.0;
        p.feet = false;
        p.wing = -std::cos(t * 4 * M_PI);
        p.bob = -0.03 * std::sin(t * 4 * M_PI);
    } else {
        // t goes from 1/18 at frame 21 to 1 at frame 38. The wing's swing is damped by 1 - t and
        // the tilt and bob are sines that end at 0, so the last frame is a calm pose with the wing
        // at 0.2.
        double t = (i - 20) / 18.0;
        p.wing = 0.2 + 0.25 * std::sin(t * 6 * M_PI) * (1 - t);
        p.tilt = -0.18 * std::sin(t * M_PI);
        // The beak opens and closes over half a sine: 0 at frame 25, fully open at 28, and 0 again
        // at 31. The range check keeps it shut outside those frames.
        p.beak = i >= 25 && i <= 31 ? std::sin((i - 25) / 6.0 * M_PI) : 0;
        p.blink = i == 35 || i == 36 ? 1 : 0;
        p.bob = 0.02 * std::sin(t * 2 * M_PI);
    }
    return p;
}

void makeDuck(Output& out) {
    Sheet sheet("pigPlay");
    for (int i = 1; i <= 38; ++i) {
        Image img = render(120, 110, [i](cairo_t* cr, int, int) { drawDuck(cr, 10, 6, 100, duckPose(i)); });
        addBoth(sheet, out, strf("d_pig_play%d.png", i), std::move(img),
                i == 1 ? "img_single/d_pig_play1.png" : "");
    }
    sheet.write(out);
}

// The jar's celebration plays 6 down to 1: a glowing full jar draining back to the figure's
// pictures (1..5 are the same pixels as the loose man%d.png files).
void makeJarCelebration(Output& out) {
    Sheet sheet("man");
    // The fill level is d / 5, so frame 1 is at 0.2 and frame 5 at 1. Frame 6 would give 1.2 and
    // is capped, which leaves the glow as its only difference from frame 5.
    for (int d = 1; d <= 6; ++d)
        sheet.add(strf("man%d.png", d), render(160, 176, [d](cairo_t* cr, int w, int h) {
                      drawJar(cr, 0, 0, w, h, std::min(1.0, d / 5.0), d == 6 ? 1.0 : 0.0);
                  }));
    sheet.write(out);
}

constexpr int kIcon = 160;   // item icon frames match the icons' size
constexpr int kPiece = 124;  // board piece frames, centred like the dice frames

// Draws n twinkling stars on a circle around (cx, cy). The generator is seeded afresh on each
// call, so a given seed yields the same angles and phases in every frame and only t moves the
// twinkle on. A seed that changed per frame would make the stars jump about.
void sparkles(cairo_t* cr, double cx, double cy, double radius, double t, int n, uint64_t seed) {
    Rng rng(seed);
    for (int k = 0; k < n; ++k) {
        double a = rng.uniform(0, 2 * M_PI), phase = rng.uniform(0, 1);
        // Each star's life wraps from 1 back to 0. Its opacity is 0 at both ends, so the wrap is
        // not visible, while the size swells from 4 to 10 in the middle.
        double life = std::fmod(t + phase, 1.0);
        double r = 4 + 6 * std::sin(life * M_PI);
        star(cr, cx + std::cos(a) * radius, cy + std::sin(a) * radius, r, r * 0.3, 4);
        fillColor(cr, withAlpha(hex(0xffffff), std::sin(life * M_PI)));
        // Clears the finished star, so that the next one starts a path of its own.
        cairo_new_path(cr);
    }
}

void makeArmBase(Output& out) {
    Sheet sheet("ItemArmLay");
    for (int i = 1; i <= 40; ++i) {
        double t = (i - 1) / 40.0;
        sheet.add(strf("shizi_z_1_%d.png", i), render(kIcon, kIcon, [t](cairo_t* cr, int w, int h) {
                      cairo_save(cr);
                      cairo_translate(cr, w / 2.0, h / 2.0 - 4);
                      cairo_rotate(cr, 0.12 * wave(t));
                      drawArm(cr, 0, 0, w * kArmIcon, 0.5 + 0.5 * wave(2 * t));
                      cairo_restore(cr);
                      // Drawn after the restore, so the stars stay upright while the arm rocks.
                      // Passing t * 2 gives each star two whole lives per loop, which keeps the
                      // ends of the animation matching.
                      sparkles(cr, w / 2.0, h / 2.0, w * 0.4, t * 2, 3, 41);
                  }));
    }
    // The base deploys: a plate appears, the hub rises and the arms tense.
    for (int i = 1; i <= 31; ++i) {
        // Divided by 30 for 31 frames, so t reaches exactly 1: this animation runs to an end state
        // instead of looping.
        double t = (i - 1) / 30.0;
        sheet.add(strf("shizi_dizuo1_%d.png", i), render(kPiece, kPiece, [t](cairo_t* cr, int w, int h) {
                      // The plate is full size from t = 1/3, which is frame 11, and the hub's rise
                      // of 6 pixels uses the same value.
                      double grow = std::min(1.0, t * 3);
                      ellipse(cr, w / 2.0, h / 2.0 + 30, 44 * grow, 14 * grow);
                      fillColor(cr, withAlpha(hex(0x1b2340), 0.35));
                      cairo_new_path(cr);
                      // A ring spreads from radius 30 to 56 while it fades, and is fully
                      // transparent in the last frame.
                      circle(cr, w / 2.0, h / 2.0, 30 + 26 * t);
                      strokeColor(cr, withAlpha(hex(0xffe082), 0.8 * (1 - t)), 4);
                      cairo_new_path(cr);
                      // The shake waits until the plate has grown. The arm's last argument climbs
                      // from 0.2 and is held at 1 from t = 0.5, frame 16.
                      double shake = t > 0.3 ? 1.5 * wave(t * 9) : 0;
                      drawArm(cr, w / 2.0 + shake, h / 2.0 - 6 * grow, 88, 0.2 + 0.8 * std::min(1.0, t * 2));
                  }));
    }
    // The spent device tumbles away.
    for (int i = 1; i <= 20; ++i) {
        double t = (i - 1) / 19.0;
        sheet.add(strf("shizi_diao1_%d.png", i), render(kPiece, kPiece, [t](cairo_t* cr, int w, int h) {
                      cairo_save(cr);
                      cairo_translate(cr, w / 2.0, h / 2.0);
                      cairo_rotate(cr, t * 1.6 * M_PI);
                      // The arm is drawn into a group first and then painted with one alpha.
                      // Fading its parts one by one would let overlapping pieces show through each
                      // other.
                      cairo_push_group(cr);
                      drawArm(cr, 0, 0, 88 * (1 - 0.25 * t), 0);
                      cairo_pop_group_to_source(cr);
                      cairo_paint_with_alpha(cr, 1 - 0.5 * t);
                      cairo_restore(cr);
                  }));
    }
    sheet.write(out);
}

// Arm beams shoot out from the piece's centre (the middle of the frame) and come back.
void makeArmBeams(Output& out) {
    Sheet sheet("ItemArm");
    constexpr int kLong = 800, kWide = 60;
    auto reach = [](int i) {
        if (i <= 8) return 1 - std::pow(1 - i / 8.0, 2);
        if (i <= 13) return 1.0;
        return 1 - (i - 13) / 6.0;
    };
    auto beam = [&](cairo_t* cr, double length) {
        // Drawn pointing up from (0, 0).
        if (length < 4) return;
        roundedRect(cr, -13, -length, 26, length, 12);
        fillVertical(cr, -length, 0, hex(0xffb74d), withAlpha(hex(0xff7043), 0.5));
        cairo_new_path(cr);
        roundedRect(cr, -5, -length + 8, 10, length - 8, 5);
        fillColor(cr, withAlpha(hex(0xffffff), 0.8));
        cairo_new_path(cr);
        circle(cr, 0, -length, 20);
        fillRadial(cr, -6, -length - 6, 24, hex(0xff8a80), hex(0xe53935));
        strokeColor(cr, hex(0x7f1d1d), 3);
        cairo_new_path(cr);
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, k * 9, -length - 26);
            cairo_line_to(cr, k * 12, -length - 40);
        }
        strokeColor(cr, withAlpha(hex(0xffffff), 0.9), 3);
        cairo_new_path(cr);
    };
    struct Dir {
        const char* prefix;
        double rotation;
        bool horizontal;
    };
    for (const Dir& d :
         {Dir{"shizi_shang", 0, false}, Dir{"shizi_xia", M_PI, false}, Dir{"shizi_zuoyou", M_PI / 2, true}})
        for (int i = 1; i <= 19; ++i) {
            int w = d.horizontal ? kLong : kWide, h = d.horizontal ? kWide : kLong;
            sheet.add(strf("%s1_%d.png", d.prefix, i), render(w, h, [&](cairo_t* cr, int w2, int h2) {
                          cairo_save(cr);
                          cairo_translate(cr, w2 / 2.0, h2 / 2.0);
                          cairo_rotate(cr, d.rotation);
                          beam(cr, (kLong / 2.0 - 44) * reach(i));
                          cairo_restore(cr);
                      }));
        }
    sheet.write(out);
}

void makeBombFrames(Output& out) {
    Sheet sheet("TNT");
    for (int i = 1; i <= 28; ++i) {
        double t = (i - 1) / 28.0;
        sheet.add(strf("tnt_z_1_%d.png", i), render(kIcon, kIcon, [t](cairo_t* cr, int w, int h) {
                      double squash = 1 + 0.04 * wave(2 * t);
                      cairo_save(cr);
                      cairo_translate(cr, w / 2.0, h * 0.9);
                      cairo_scale(cr, 1 / squash, squash);
                      drawBomb(cr, 0, -h * 0.9 + h / 2.0 + 6, w * 0.86, 0.5 + 0.5 * std::fabs(wave(3 * t)));
                      cairo_restore(cr);
                  }));
    }
    // On the board: the fuse burns down with a growing shake, then the blast flash.
    for (int i = 1; i <= 24; ++i) {
        double t = (i - 1) / 23.0;
        sheet.add(strf("tnt_play_1_%d.png", i), render(160, 160, [t, i](cairo_t* cr, int w, int h) {
                      if (i <= 15) {
                          double shake = 2.5 * t * wave(t * 12);
                          double swell = 1 + 0.12 * t;
                          drawBomb(cr, w / 2.0 + shake, h / 2.0 + 4, 86 * swell,
                                   0.4 + 0.6 * std::fabs(wave(t * 5)));
                          return;
                      }
                      double b = (i - 15) / 9.0;
                      double r = 30 + 50 * b;
                      circle(cr, w / 2.0, h / 2.0, r);
                      fillRadial(cr, w / 2.0, h / 2.0, r, withAlpha(hex(0xffffff), 1 - b * 0.7),
                                 withAlpha(hex(0xff6d00), 0.0));
                      cairo_new_path(cr);
                      star(cr, w / 2.0, h / 2.0, r * 0.95, r * 0.45, 10, b);
                      fillColor(cr, withAlpha(hex(0xffd54f), 0.85 * (1 - b)));
                      cairo_new_path(cr);
                  }));
    }
    // The scorched plate under the bomb: a loose picture and a frame.
    addBoth(sheet, out, "tnt_play_1_0.png",
            render(110, 80,
                   [](cairo_t* cr, int w, int h) {
                       softShadow(
                           cr, w, h, [&](cairo_t* c) { ellipse(c, w / 2.0, h / 2.0, w * 0.4, h * 0.3); }, 0,
                           0, 5, withAlpha(hex(0x3b1010), 0.55));
                       ellipse(cr, w / 2.0, h / 2.0, w * 0.3, h * 0.2);
                       strokeColor(cr, withAlpha(hex(0xff7043), 0.7), 3);
                       cairo_new_path(cr);
                   }),
            "img_single/tnt_play_1_0.png");
    sheet.write(out);
}

void makeMissileFrames(Output& out) {
    Sheet sheet("missile");
    // Icon idle: the missile hovers with a flickering flame (30 frames; 31..47 repeat 1..17).
    for (int i = 1; i <= 30; ++i) {
        double t = (i - 1) / 30.0;
        sheet.add(strf("h_zhanshi_1_%d.png", i), render(kIcon, kIcon, [t](cairo_t* cr, int w, int h) {
                      double hover = 5 * wave(t);
                      drawMissile(cr, w / 2.0, h / 2.0 - 4 + hover, w * 0.9,
                                  0.5 + 0.5 * std::fabs(wave(3 * t)), 0.55);
                  }));
    }
    for (int i = 31; i <= 47; ++i)
        sheet.alias(strf("h_zhanshi_1_%d.png", i), strf("h_zhanshi_1_%d.png", i - 30));
    // On the board: ignition with a growing flame and shake.
    for (int i = 1; i <= 23; ++i) {
        double t = (i - 1) / 22.0;
        sheet.add(strf("h_play1_%d.png", i), render(kPiece, 150, [t](cairo_t* cr, int w, int h) {
                      for (int k = 0; k < 4; ++k) {
                          circle(cr, w / 2.0 + (k - 1.5) * 16, h - 22 + 3 * wave(t * 2 + k * 0.25),
                                 8 + 10 * t);
                          fillColor(cr, withAlpha(hex(0xeceff1), 0.6 * t));
                          cairo_new_path(cr);
                      }
                      drawMissile(cr, w / 2.0 + 1.5 * t * wave(t * 10), h / 2.0 - 6, 96, 0.2 + 0.8 * t);
                  }));
    }
    // The spent launcher falls away, turning.
    for (int i = 1; i <= 18; ++i) {
        double t = (i - 1) / 17.0;
        sheet.add(strf("h_diao1_%d.png", i), render(kPiece, kPiece, [t](cairo_t* cr, int w, int h) {
                      drawMissile(cr, w / 2.0, h / 2.0, 90 * (1 - 0.2 * t), 0, t * 1.4 * M_PI);
                  }));
    }
    // Falling onto a target, nose down (the sprite is anchored at its bottom, the nose).
    for (int i = 1; i <= 30; ++i) {
        double t = (i - 1) / 30.0;
        sheet.add(strf("h_fei2_%d.png", i), render(64, 140, [t](cairo_t* cr, int w, int h) {
                      drawMissile(cr, w / 2.0, h - 56, 100, 0.6 + 0.4 * std::fabs(wave(4 * t)), M_PI);
                  }));
    }
    sheet.write(out);
}

// Calendar day pictures (the sheet the calendar loads, and the same pictures as files).
struct DayPicture {
    const char* name;
    int w, h;
    DrawFn draw;
};

DrawFn dayCircle(Rgba face, Rgba rim, bool lock) {
    return [=](cairo_t* cr, int w, int h) {
        circle(cr, w / 2.0, h / 2.0 + 1.5, w * 0.44);
        fillColor(cr, withAlpha(hex(0x101830), 0.2));
        cairo_new_path(cr);
        circle(cr, w / 2.0, h / 2.0, w * 0.44);
        fillVertical(cr, 0, h, shade(face, 0.2), face);
        strokeColor(cr, rim, 2.5);
        cairo_new_path(cr);
        if (lock) {
            // A badge on the rim at the upper right, clear of the day number in the middle.
            const double cx = w * 0.8, cy = h * 0.2, r = w * 0.17;
            circle(cr, cx, cy, r);
            fillColor(cr, hex(0x8a93a6));
            strokeColor(cr, hex(0xffffff), 1.5);
            cairo_new_path(cr);
            roundedRect(cr, cx - r * 0.5, cy - r * 0.05, r, r * 0.6, 1.5);
            fillColor(cr, hex(0xffffff));
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy - r * 0.05, r * 0.3, M_PI, 2 * M_PI);
            strokeColor(cr, hex(0xffffff), 1.5);
            cairo_new_path(cr);
        }
    };
}

void selectionRing(cairo_t* cr, int w, int h) {
    circle(cr, w / 2.0, h / 2.0, w * 0.45);
    strokeColor(cr, hex(0xffb300), 5);
    cairo_new_path(cr);
    circle(cr, w / 2.0, h / 2.0, w * 0.45);
    strokeColor(cr, withAlpha(hex(0xffffff), 0.8), 2);
    cairo_new_path(cr);
}

// A won day's medal: the day's circle in the trophy's metal with a faint cup in it, drawn under
// the day number at the button's centre.
DrawFn trophy(Rgba metal) {
    return [metal](cairo_t* cr, int w, int h) {
        circle(cr, w / 2.0, h / 2.0, w * 0.44);
        fillVertical(cr, 0, h, shade(metal, 0.45), shade(metal, 0.05));
        strokeColor(cr, shade(metal, -0.45), 2.5);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_scale(cr, w / 40.0, h / 40.0);  // the cup's 40-unit box, centred in the picture
        cairo_move_to(cr, 9, 6);
        cairo_line_to(cr, 31, 6);
        cairo_curve_to(cr, 31, 20, 26, 25, 20, 25);
        cairo_curve_to(cr, 14, 25, 9, 20, 9, 6);
        cairo_close_path(cr);
        roundedRect(cr, 17, 24, 6, 6, 1);
        roundedRect(cr, 12, 30, 16, 5, 2);
        cairo_restore(cr);
        fillColor(cr, withAlpha(shade(metal, -0.2), 0.35));
        cairo_new_path(cr);
    };
}

void makeCalendarDays(Output& out) {
    Sheet sheet("dayNum");
    const DayPicture days[] = {
        {"task_quan1.png", 52, 52, dayCircle(hex(0xf3f5fa), hex(0xd3d9e6), false)},
        {"task_quan2.png", 52, 52, dayCircle(kOrange, shade(kOrange, -0.35), false)},
        {"task_quan3.png", 60, 60, selectionRing},
        {"48.png", 52, 52, dayCircle(hex(0xdfe3ec), hex(0xc7cedb), true)},
        {"task_pai1.png", 52, 52, trophy(hex(0xffc928))},
        {"task_pai2.png", 52, 52, trophy(hex(0xc9d3df))},
        {"task_pai3.png", 52, 52, trophy(hex(0xe09a5b))},
    };
    // Each entry's name serves as both the frame name and the file name, so the two cannot drift
    // apart.
    for (const auto& d : days)
        addBoth(sheet, out, d.name, render(d.w, d.h, d.draw), std::string("img_single/") + d.name);
    sheet.write(out);
}

}  // namespace

std::vector<Job> itemSheetJobs() {
    return {{"coin", makeCoinSpin},      {"Rocket", makeRockets},        {"pigPlay", makeDuck},
            {"man", makeJarCelebration}, {"ItemArmLay", makeArmBase},    {"ItemArm", makeArmBeams},
            {"TNT", makeBombFrames},     {"missile", makeMissileFrames}, {"dayNum", makeCalendarDays}};
}

}  // namespace ag
