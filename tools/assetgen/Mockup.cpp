/*
 * Paints two whole screens, the hall and a game-over view, from pictures, bitmap fonts and sprite
 * sheets that already exist, and saves each as a PNG. Each screen gets its own canvas and picture
 * cache. Positions are given with y up and turned into cairo's y-down by 1388 - y. Everything is
 * painted straight onto the canvas, so the order of the calls is the stacking order, and saving
 * has to come last. A picture or frame that cannot be found is reported through fatal.
 */
#include "Mockup.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "Layout.h"
#include "Output.h"
#include "Paint.h"

namespace ag {

namespace {

// Composes design-space screens (640 x 1388, y up) from the files just written.
class Screen {
  public:
    // Keeps a reference to `out`, which has to outlive the Screen.
    explicit Screen(const Output& out) : out_(out), root_(out.root()), img_(640, 1388) {}
    ~Screen() {
        // Each cache entry owns one reference, whether the surface was read from a file or shared
        // with an atlas picture, so one release per entry is right for both.
        for (auto& [name, s] : cache_) cairo_surface_destroy(s);
    }

    cairo_surface_t* load(const std::string& rel) {
        auto it = cache_.find(rel);
        if (it != cache_.end()) return it->second;
        // A picture packed into an atlas has no file of its own.
        const Image* held = out_.atlasPicture(rel);
        // Taking an extra reference on the held picture lets the destructor release it like a
        // loaded one without pulling the pixels from their owner.
        cairo_surface_t* s = held ? cairo_surface_reference(held->surface())
                                  : cairo_image_surface_create_from_png((root_ + "/" + rel).c_str());
        // cairo reports a missing or broken PNG through the status of the returned surface, not
        // with a null pointer.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) fatal("mock-up cannot read " + rel);
        cache_[rel] = s;
        return s;
    }
    // Draws a picture with its centre at design point (x, y).
    void put(const std::string& rel, double x, double y, double sx = 1, double sy = 1, double alpha = 1) {
        cairo_surface_t* s = load(rel);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        cairo_t* cr = img_.cr();
        cairo_save(cr);
        // Moving the origin to the picture's centre before scaling makes it grow about that point.
        // A y of 1340 lands 48 pixels below the top edge.
        cairo_translate(cr, x, 1388 - y);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, s, -w / 2.0, -h / 2.0);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    // A label in a bitmap font, anchored at its centre, as the game's labels draw it.
    void label(const std::string& fnt, const std::string& text, double x, double y, double scale = 1,
               Rgba tint = {1, 1, 1, 1}) {
        std::ifstream in(root_ + "/" + fnt);
        std::string line, page;
        int lineHeight = 0;
        struct Ch {
            int x, y, w, h, xo, yo, adv;
        };
        std::map<int, Ch> chars;
        // Returns the text between " key=" and the next space, or the rest of the line for the
        // last field. A missing key gives an empty string, on which std::stoi throws, so the font
        // file has to carry all the fields read below.
        auto field = [](const std::string& l, const std::string& key) {
            size_t p = l.find(" " + key + "=");
            return p == std::string::npos
                       ? std::string()
                       : l.substr(p + key.size() + 2, l.find(' ', p + 1) - p - key.size() - 2);
        };
        while (std::getline(in, line)) {
            if (line.rfind("common", 0) == 0) lineHeight = std::stoi(field(line, "lineHeight"));
            if (line.rfind("page", 0) == 0) {
                page = field(line, "file");
                // Strips the quotes around the page's file name.
                page = page.substr(1, page.size() - 2);
            }
            // The space after "char" keeps the "chars count=" line out.
            if (line.rfind("char ", 0) == 0)
                chars[std::stoi(field(line, "id"))] = {
                    std::stoi(field(line, "x")),       std::stoi(field(line, "y")),
                    std::stoi(field(line, "width")),   std::stoi(field(line, "height")),
                    std::stoi(field(line, "xoffset")), std::stoi(field(line, "yoffset")),
                    std::stoi(field(line, "xadvance"))};
        }
        // The page picture lies beside the font file, so the font path needs a folder:
        // "fonts/white.fnt" gives "fonts".
        std::string folder = fnt.substr(0, fnt.rfind('/'));
        cairo_surface_t* s = load(folder + "/" + page);
        double width = 0;
        // Looking up a character the font lacks adds an all-zero entry, so it takes no width and
        // the drawing loop skips it. Characters are single bytes, so the text should be ASCII.
        for (char c : text) width += chars[c].adv;
        cairo_t* cr = img_.cr();
        cairo_save(cr);
        cairo_translate(cr, x, 1388 - y);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -width / 2, -lineHeight / 2.0);
        double pen = 0;
        for (char c : text) {
            const Ch& ch = chars[c];
            if (ch.w > 0) {
                cairo_save(cr);
                cairo_rectangle(cr, pen + ch.xo, ch.yo, ch.w, ch.h);
                cairo_clip(cr);
                // Shifts the whole page so that the glyph's cell falls inside the clip. With the
                // pen at 10, an xoffset of 2 and the cell at x = 40, the page starts at -28 and
                // column 40 lands at 12.
                cairo_set_source_surface(cr, s, pen + ch.xo - ch.x, ch.yo - ch.y);
                cairo_paint(cr);
                cairo_restore(cr);
                // Multiplying by white changes nothing, so an untinted label skips this. Otherwise
                // the glyph's own alpha serves as the mask, which confines the tint to the glyph
                // and leaves the background between strokes alone.
                if (tint.r < 1 || tint.g < 1 || tint.b < 1) {
                    cairo_save(cr);
                    cairo_rectangle(cr, pen + ch.xo, ch.yo, ch.w, ch.h);
                    cairo_clip(cr);
                    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
                    setColor(cr, tint);
                    cairo_mask_surface(cr, s, pen + ch.xo - ch.x, ch.yo - ch.y);
                    cairo_restore(cr);
                }
            }
            pen += ch.adv;
        }
        cairo_restore(cr);
    }
    // A frame of one of the generated sheets, placed as the engine places a trimmed frame: the
    // untrimmed picture's centre at (x, y) and the trimmed part moved by the frame's offset.
    void frame(const std::string& sheet, const std::string& name, double x, double y) {
        std::ifstream in(root_ + "/res/" + sheet + ".plist");
        std::stringstream text;
        text << in.rdbuf();
        std::string plist = text.str();
        // The search is plain text, and `value` then takes the first matching key after this
        // point. Each frame therefore has to hold both "frame" and "offset" itself, or the values
        // of a later one would be read.
        size_t at = plist.find("<key>" + name + "</key>");
        if (at == std::string::npos) fatal("mock-up: no frame " + name + " in " + sheet);
        auto value = [&](const char* key) {
            size_t k = plist.find(std::string("<key>") + key + "</key>", at);
            // The 8 is the length of "<string>".
            size_t open = plist.find("<string>", k) + 8;
            return plist.substr(open, plist.find("</string>", open) - open);
        };
        int fx, fy, fw, fh, ox, oy;
        std::sscanf(value("frame").c_str(), "{{%d,%d},{%d,%d}}", &fx, &fy, &fw, &fh);
        std::sscanf(value("offset").c_str(), "{%d,%d}", &ox, &oy);
        cairo_surface_t* s = load("res/" + sheet + ".png");
        cairo_t* cr = img_.cr();
        cairo_save(cr);
        // The offset counts y upwards like the design, so it is added before the flip. With y =
        // 1100, an offset of 10 and a height of 200, the top is 1388 - 1110 - 100 = 178.
        double left = x + ox - fw / 2.0, top = 1388 - (y + oy) - fh / 2.0;
        cairo_rectangle(cr, left, top, fw, fh);
        cairo_clip(cr);
        cairo_set_source_surface(cr, s, left - fx, top - fy);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Darkens only what has been painted so far; anything drawn later keeps its full brightness.
    void dim(double alpha) {
        cairo_rectangle(img_.cr(), 0, 0, 640, 1388);
        setColor(img_.cr(), withAlpha(hex(0x000000), alpha));
        cairo_fill(img_.cr());
    }
    void write(const std::string& path) {
        std::vector<unsigned char> bytes = img_.png();
        FILE* f = std::fopen(path.c_str(), "wb");
        // Buffered bytes may reach the disk only when the file is closed, so a failing fclose
        // counts as a failed write too.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            fatal("cannot write " + path);
    }

  private:
    const Output& out_;
    std::string root_;
    Image img_;
    std::map<std::string, cairo_surface_t*> cache_;
};

// A die on the board: its shadow, the die, and perhaps its coin, at station (column, row).
void boardDie(Screen& s, int value, int column, int row, bool coin = false) {
    // Column 3, row 1 gives (418, 503), and a coin there goes to (384, 476), 34 to the left and 27
    // below the centre.
    double x = layout::stationX(column), y = layout::stationY(row);
    if (value != 7) s.put("ui1/dice_projection.png", x, y);
    s.put(strf("ui1/dice%d_1.png", value), x, y);
    if (coin) s.put("img_single/j_icon.png", x - 46 + 12, y - 52 + 25);
}

void hallMockup(const Output& out, const std::string& dir) {
    Screen s(out);
    s.put("img_single/hall_bg.png", 320, 694);
    s.put("img_single/banner_bg.png", 320, 50);
    s.put("img_single/topbar_bg.png", 320, 1313);
    s.put("img_single/coin_bar_bg.png", 130, 1340);
    s.put("img_single/j_zhuan1.png", 42, 1340);
    s.label("fonts/white.fnt", "1250", 120, 1340, 1.1);
    s.put("img_single/btn_plus.png", 218, 1342);
    s.put("img_single/score_bg.png", 410, 1330);
    s.label("fonts/white.fnt", "0386", 410, 1336, 1.1);
    s.put("img_single/best_icon.png", 360, 1282);
    s.label("fonts/label.fnt", "2940", 420, 1282);
    s.put("img_single/btn_pause.png", 586, 1336);
    s.put("img_single/duckbar_bg.png", 180, 1236);
    s.put("img_single/progress2.png", 200, 1238, 1.9, 1);
    s.put("img_single/duck_icon1.png", 44, 1236, 0.7, 0.7);
    s.put("img_single/duck_icon2.png", 44, 1238, 0.62, 0.62);
    s.put("img_single/man3.png", 320, 1120);
    s.frame("pigPlay", "d_pig_play26.png", 470, 1100);
    s.put("img_single/itembar_bg.png", 586, 990);
    // The slots stand at y 1080, 984 and 888 and show pictures 8, 9 and 10.
    for (int i = 0; i < 3; ++i) {
        double y = 1080 - i * 96;
        s.put("img_single/item_slot.png", 592, y, 0.86, 0.86);
        s.put(strf("img_single/r_daoju%d.png", 8 + i), 592, y, 0.5, 0.5);
        s.put("img_single/tishi1.png", 624, y - 30);
        s.label("fonts/label.fnt", std::to_string(i + 1), 624, y - 30);
    }
    // The centre (320, 601) is station (2, 2), so the backdrop lines up with the dice only while
    // it matches Layout.h.
    s.put("img_single/board_bg.png", 320, 601);
    // Row 0 is the lowest on screen, so the first line of numbers appears at the bottom. A 0 is an
    // empty station.
    const int board[5][5] = {
        {1, 2, 2, 0, 4}, {3, 1, 0, 5, 4}, {6, 0, 3, 3, 0}, {0, 5, 0, 1, 2}, {0, 0, 6, 0, 0}};
    // Goes from the top row down, so a lower die covers the one above where their pictures
    // overlap.
    for (int r = 4; r >= 0; --r)
        for (int c = 0; c < 5; ++c)
            if (board[r][c]) boardDie(s, board[r][c], c, r, r == 1 && c == 3);
    // This picture and the three frames after it use stations that are 0 in the table, so they
    // cover no die.
    s.put("img_single/tishi.png", layout::stationX(2), layout::stationY(1) - 3);
    s.frame("shaizi", "zhuand1_20.png", layout::stationX(4), layout::stationY(4));
    s.frame("ItemArm", "shizi_zuoyou1_9.png", layout::stationX(0), layout::stationY(4));
    s.frame("ItemArmLay", "shizi_dizuo1_20.png", layout::stationX(0), layout::stationY(4));
    s.put("img_single/lianxiao_cool.png", 320, 700);
    // The pair stands 98 apart, the board's pitch, centred on 320. Both shadows come first so that
    // neither falls on the other die.
    s.put("ui1/dice_projection.png", 271, 225);
    s.put("ui1/dice_projection.png", 369, 225);
    s.put("ui1/dice2_1.png", 271, 225);
    s.put("ui1/dice5_1.png", 369, 225);
    s.write(dir + "/mockup-hall.png");
}

void overMockup(const Output& out, const std::string& dir) {
    Screen s(out);
    s.put("img_single/hall_bg.png", 320, 694);
    s.put("img_single/board_bg.png", 320, 601);
    // Has to follow the board and come before the panel, which stays bright.
    s.dim(0.55);
    s.put("img_single/light_rays.png", 320, 980, 1.2, 1.2);
    s.put("img_single/panel_large.png", 320, 700);
    s.put("img_single/title_ribbon.png", 320, 1090);
    s.label("fonts/title.fnt", "GAME OVER", 320, 1098);
    s.put("img_single/j_trophy1.png", 320, 900, 0.8, 0.8);
    s.label("fonts/label.fnt", "BEST", 320, 770);
    s.label("fonts/overyellow.fnt", "2940", 320, 715);
    s.label("fonts/label.fnt", "SCORE", 320, 640);
    s.label("fonts/overwhite.fnt", "386", 320, 585);
    s.put("img_single/btn_green.png", 320, 420);
    s.label("fonts/title.fnt", "RESTART", 320, 424, 0.8);
    // The small strip shows the number font both tinted dark and untinted.
    s.put("img_single/panel_small.png", 320, 200, 0.6, 0.4);
    s.label("fonts/Font15.fnt", "12", 220, 200, 1, hex(0x484b46));
    s.put("img_single/task_quan2.png", 320, 200);
    s.label("fonts/Font15.fnt", "13", 320, 200);
    s.put("img_single/48.png", 420, 200);
    s.label("fonts/Font15.fnt", "14", 420, 200, 1, hex(0x484b46));
    s.label("fonts/Font10.fnt", "64%", 320, 120);
    s.write(dir + "/mockup-over.png");
}

}  // namespace

// Call this once the pictures, fonts and sheets have been written. `dir` has to exist, since
// saving does not create it.
void writeMockups(const Output& out, const std::string& dir) {
    hallMockup(out, dir);
    overMockup(out, dir);
}

}  // namespace ag
