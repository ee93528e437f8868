// Bitmap fonts (BMFont text format plus one page picture each), drawn from DejaVu Sans through
// FreeType with an outline and a drop shadow so they read on any background.
#include <cmath>
#include <string>
#include <vector>

#include "Jobs.h"
#include "Paint.h"
#include "Sheet.h"

namespace ag {

namespace {

struct FontDef {
    const char* path;  // "fonts/white.fnt"; the page is "<same name>_0.png" beside it
    double size;
    Rgba top, bottom;
    Rgba outline;
    double outlineWidth;
    Rgba shadow;
    double shadowDy;
    int lineHeight;  // 0: from the face's metrics
    Weight weight = Weight::Bold;
};

// Sizes fit their use: the score digits fill the 22 x 34 window of a rolling column, the end
// screen's scores are big, the calendar's day numbers sit in 50-point circles.
const FontDef kFonts[] = {
    {"fonts/white.fnt", 30, hex(0xffffff), hex(0xffffff), withAlpha(hex(0x1d2a5c), 0.9), 4.5,
     withAlpha(hex(0x0d1433), 0.45), 2, 34},
    {"fonts/overyellow.fnt", 66, hex(0xfff59d), hex(0xffb300), hex(0x7a3500), 8,
     withAlpha(hex(0x3b1a00), 0.5), 4, 0},
    {"fonts/overwhite.fnt", 66, hex(0xffffff), hex(0xdfe9f7), hex(0x23306b), 8, withAlpha(hex(0x0d1433), 0.5),
     4, 0},
    {"fonts/Font10.fnt", 30, hex(0xffffff), hex(0xfff3c4), hex(0x4b2f8f), 5, withAlpha(hex(0x1a0f33), 0.45),
     2, 0},
    // Tinted by the calendar, so the glyphs are plain white with only a faint shadow.
    {"fonts/Font15.fnt", 25, hex(0xffffff), hex(0xffffff), withAlpha(hex(0x000000), 0), 0,
     withAlpha(hex(0x000000), 0.22), 1.5, 0},
    // General text for the screens: titles and labels.
    {"fonts/title.fnt", 44, hex(0xffffff), hex(0xfff1c2), hex(0x4a2a8a), 7, withAlpha(hex(0x1a0f33), 0.45), 3,
     0},
    {"fonts/label.fnt", 24, hex(0xffffff), hex(0xffffff), withAlpha(hex(0x1d2a5c), 0.9), 4,
     withAlpha(hex(0x0d1433), 0.35), 1.5, 0},
};

struct Glyph {
    int id;
    Image image;
    int xoffset, yoffset, xadvance;
};

void makeFont(Output& out, const FontDef& f) {
    TextStyle style;
    style.size = f.size;
    style.fillTop = f.top;
    style.fillBottom = f.bottom;
    style.outline = f.outline;
    style.outlineWidth = f.outlineWidth;
    style.shadow = f.shadow;
    style.shadowDy = f.shadowDy;
    style.weight = f.weight;

    // Face metrics at this size.
    Image probe(4, 4);
    setFont(probe.cr(), f.weight, f.size);
    cairo_font_extents_t fe;
    cairo_font_extents(probe.cr(), &fe);
    double halo = f.outlineWidth / 2;
    int lineHeight =
        f.lineHeight ? f.lineHeight : static_cast<int>(std::ceil(fe.ascent + fe.descent + f.outlineWidth));
    // Baseline: the ascent plus the outline, or for a fixed line height the digits' top kept
    // inside the line with room for the shadow below.
    // Room around each glyph for the outline, the shadow and antialiasing.
    int pad = static_cast<int>(std::ceil(halo + std::fabs(f.shadowDy) + 0.5));
    auto extents = [&](int id) {
        std::string s(1, static_cast<char>(id));
        cairo_text_extents_t te;
        cairo_text_extents(probe.cr(), s.c_str(), &te);
        return te;
    };
    // With a fixed line height (the rolling digits' window) the digits' boxes fill the line
    // exactly: the baseline sits a pad (and the lowest digit's overshoot) above its bottom.
    int base = static_cast<int>(std::round(fe.ascent + halo));
    if (f.lineHeight) {
        int overshoot = 0;
        for (int id = '0'; id <= '9'; ++id) {
            auto te = extents(id);
            overshoot = std::max(overshoot, static_cast<int>(std::ceil(te.y_bearing + te.height)));
        }
        base = lineHeight - pad - overshoot;
    }

    std::vector<Glyph> glyphs;
    for (int id = 32; id <= 126; ++id) {
        auto te = extents(id);
        int advance = static_cast<int>(std::lround(te.x_advance + halo * 0.6));
        if (id == 32 || te.width <= 0) {
            glyphs.push_back({id, Image(1, 1), 0, 0, advance});
            continue;
        }
        // The ink box on whole pixels, with `pad` all round.
        int x0 = static_cast<int>(std::floor(te.x_bearing)), y0 = static_cast<int>(std::floor(te.y_bearing));
        int x1 = static_cast<int>(std::ceil(te.x_bearing + te.width)),
            y1 = static_cast<int>(std::ceil(te.y_bearing + te.height));
        Image img(x1 - x0 + 2 * pad, y1 - y0 + 2 * pad);
        drawText(img.cr(), std::string(1, static_cast<char>(id)), pad + (te.x_bearing - x0) + te.width / 2,
                 pad + (te.y_bearing - y0) + te.height / 2, style);
        glyphs.push_back({id, std::move(img), x0 - pad, base + y0 - pad, advance});
    }

    std::vector<std::pair<int, int>> sizes;
    std::vector<const Image*> images;
    for (const auto& g : glyphs) {
        sizes.push_back({g.image.width(), g.image.height()});
        images.push_back(&g.image);
    }
    Packing packing = packRects(sizes, 2);
    Image page = compose(images, packing);

    std::string fnt = f.path;
    std::string stem = fnt.substr(fnt.rfind('/') + 1, fnt.size() - fnt.rfind('/') - 5);
    std::string folder = fnt.substr(0, fnt.rfind('/'));
    std::string pageName = stem + "_0.png";
    out.picture(folder + "/" + pageName, page, "fonts");

    std::string text = strf(
        "info face=\"DejaVu Sans%s\" size=%d bold=%d italic=0 charset=\"\" unicode=1 stretchH=100 "
        "smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline=%d\n",
        f.weight == Weight::Bold ? " Bold" : "", static_cast<int>(f.size), f.weight == Weight::Bold ? 1 : 0,
        static_cast<int>(std::round(halo)));
    text += strf("common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", lineHeight, base,
                 packing.width, packing.height);
    text += "page id=0 file=\"" + pageName + "\"\n";
    text += strf("chars count=%d\n", static_cast<int>(glyphs.size()));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        bool blank = g.id == 32 || (g.image.width() == 1 && g.image.height() == 1);
        text +=
            strf("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                 g.id, packing.at[i].first, packing.at[i].second, blank ? 0 : g.image.width(),
                 blank ? 0 : g.image.height(), g.xoffset, g.yoffset, g.xadvance);
    }
    text += "kernings count=0\n";
    out.writeText(fnt, text);
}

void makeFonts(Output& out) {
    for (const auto& f : kFonts) makeFont(out, f);
}

}  // namespace

std::vector<Job> fontJobs() {
    return {{"fonts", makeFonts}};
}

}  // namespace ag
