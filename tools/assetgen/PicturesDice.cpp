// Loose pictures of the dice family: the dice and item pieces, their shadows, glows and
// fragments, the landing prompt, the coin mark and the task goal icons.
#include <string>

#include "Dice.h"
#include "Jobs.h"
#include "Paint.h"
#include "Sheet.h"

namespace ag {

namespace {

const int kDiceValues[] = {1, 2, 3, 4, 5, 6, 7, 100, 101, 102, 103, 104, 105};

// The drop shadow drawn under every die (and the tray's dice): soft, slightly below.
Image dieShadow() {
    Image img(112, 124);
    softShadow(
        img.cr(), img.width(), img.height(), [](cairo_t* cr) { roundedRect(cr, 14, 22, 84, 92, 20); }, 0, 4,
        7, withAlpha(hex(0x1b2340), 0.42));
    return img;
}

// The magic box's aura, used in place of a shadow.
Image magicAura() {
    Image img(132, 140);
    cairo_t* cr = img.cr();
    glow(
        cr, img.width(), img.height(), [](cairo_t* c) { roundedRect(c, 18, 16, 96, 102, 24); }, 10,
        withAlpha(hex(0xb388ff), 0.9));
    glow(
        cr, img.width(), img.height(), [](cairo_t* c) { roundedRect(c, 26, 24, 80, 86, 20); }, 6,
        withAlpha(hex(0xffe57f), 0.55));
    return img;
}

// The glow left under a newly merged die.
Image luminescence(int v) {
    Image img(128, 136);
    Rgba c = shade(dieColor(v), 0.35);
    glow(
        img.cr(), img.width(), img.height(), [](cairo_t* cr) { roundedRect(cr, 16, 14, 96, 106, 24); }, 9,
        withAlpha(c, 0.95));
    glow(
        img.cr(), img.width(), img.height(), [](cairo_t* cr) { roundedRect(cr, 28, 24, 72, 80, 18); }, 8,
        withAlpha(hex(0xffffff), 0.6));
    return img;
}

Image fragment(int v) {
    Image img(46, 46);
    drawShard(img.cr(), 23, 23, 36, v, v, 0.3 * v);
    return img;
}

Image fragmentShadow() {
    Image img(48, 24);
    softShadow(
        img.cr(), 48, 24, [](cairo_t* cr) { ellipse(cr, 24, 12, 15, 6); }, 0, 0, 3,
        withAlpha(hex(0x1b2340), 0.5));
    return img;
}

// Where a piece would land: a bright outline over the station's face.
Image landingPrompt() {
    Image img(kDieW, kDieH);
    cairo_t* cr = img.cr();
    glow(
        cr, kDieW, kDieH, [](cairo_t* c) { roundedRect(c, 5, 4, 82, 82, 17); }, 4,
        withAlpha(hex(0xffffff), 0.8));
    roundedRect(cr, 6, 5, 80, 80, 16);
    fillColor(cr, withAlpha(hex(0xffffff), 0.32));
    strokeColor(cr, hex(0xffffff), 3.5);
    cairo_new_path(cr);
    return img;
}

Image coinMark() {
    Image img(32, 32);
    softShadow(
        img.cr(), 32, 32, [](cairo_t* cr) { circle(cr, 16, 17, 12.5); }, 0, 1, 2,
        withAlpha(hex(0x000000), 0.35));
    drawCoin(img.cr(), 16, 15.5, 12.5);
    return img;
}

Image blank(int w, int h) {
    return Image(w, h);
}

// The tray's touch area; the game shows it fully transparent.
Image trayArea() {
    Image img(200, 262);
    roundedRect(img.cr(), 2, 2, 196, 258, 28);
    fillColor(img.cr(), withAlpha(hex(0xffffff), 0.12));
    strokeColor(img.cr(), withAlpha(hex(0xffffff), 0.3), 2);
    cairo_new_path(img.cr());
    return img;
}

// Goal icons: one die for a single goal value, two for a pair of goals (task types 7..11). A goal of
// value g is served by merging dice of value g + 1, so the icon shows the die the player merges.
const int kTaskGoals[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                               {6, 0}, {1, 2}, {3, 1}, {1, 4}, {5, 3}, {6, 5}};

Image taskIcon(int type) {
    Image img(104, 72);
    const int a = kTaskGoals[type][0] + 1;
    const int b = kTaskGoals[type][1] == 0 ? 0 : kTaskGoals[type][1] + 1;
    if (b == 0) {
        double s = 0.6;
        drawDie(img.cr(), 52 - kDieW * s / 2, 36 - kDieH * s / 2, s, a);
    } else {
        double s = 0.52;  // two dice side by side with a gap
        drawDie(img.cr(), 3, 36 - kDieH * s / 2, s, a);
        drawDie(img.cr(), 101 - kDieW * s, 36 - kDieH * s / 2, s, b);
    }
    return img;
}

Image goalTip(int v) {
    Image img(132, 140);
    cairo_t* cr = img.cr();
    glow(
        cr, 132, 140, [](cairo_t* c) { circle(c, 66, 68, 52); }, 12, withAlpha(hex(0xfff3b0), 0.85));
    star(cr, 66, 68, 66, 40, 12);
    fillRadial(cr, 66, 68, 66, withAlpha(hex(0xffffff), 0.55), withAlpha(hex(0xffe082), 0));
    cairo_new_path(cr);
    drawDie(cr, 66 - kDieW * 0.5, 68 - kDieH * 0.5, 1.0, v + 1);  // the die merged for goal v
    return img;
}

void makeDice(Output& out) {
    for (int v : kDiceValues) out.picture(strf("ui1/dice%d_1.png", v), diePicture(v), "dice");
    for (int v = 1; v <= 6; ++v) out.picture(strf("ui1/dice%d_cb.png", v), diePicture(v, true), "dice");
    out.picture("ui1/dice_projection.png", dieShadow(), "dice");
    out.picture("ui1/dice_projection2_1.png", magicAura(), "dice");
    for (int v = 1; v <= 7; ++v) {
        out.picture(strf("ui1/fei%d.png", v), fragment(v), "dice");
        out.picture(strf("ui1/luminescence%d_1.png", v), luminescence(v), "dice");
    }
    out.picture("ui1/jintouying.png", fragmentShadow(), "dice");
    out.picture("img_single/tishi.png", landingPrompt(), "dice");
    out.picture("img_single/j_icon.png", coinMark(), "dice");
    out.picture("img_single/0.png", blank(kDieW, kDieH), "dice");
    out.picture("img_single/Rotice.png", trayArea(), "dice");
}

void makeTaskIcons(Output& out) {
    for (int t = 1; t <= 11; ++t) out.picture(strf("img_single/task_ren%d.png", t), taskIcon(t), "task");
    for (int v = 1; v <= 6; ++v) out.picture(strf("img_single/r_tishi%d.png", v), goalTip(v), "task");
}

// A sheet of every die face, preloaded by the loading screen with the animation sheets.
void makeDiceSheet(Output& out) {
    Sheet sheet("dicedui");
    for (int v : kDiceValues) sheet.add(strf("dicedui_%d.png", v), diePicture(v));
    sheet.write(out);
}

}  // namespace

std::vector<Job> diceJobs() {
    return {{"dice", makeDice}, {"task-icons", makeTaskIcons}, {"dicedui", makeDiceSheet}};
}

}  // namespace ag
