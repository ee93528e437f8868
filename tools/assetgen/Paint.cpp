/*
 * Builds paths, fills, blurred shadows and text on a cairo context. Shape helpers only append a
 * closed subpath; the fill and stroke helpers paint it and keep it, so several can be stacked on
 * one shape before the caller clears the path. Shadows, glows and gloss instead take a function
 * that draws the shape, and they discard whatever path was pending, so they belong before the
 * shape is built. Text is measured first, then painted as glyph outlines, with faces shared by the
 * whole process.
 */
#include "Paint.h"

#include "Output.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ag {

void setColor(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side so opposite corners cannot overlap: a 10 x 40 box
    // asked for r = 20 gets 5 and becomes a pill. The arcs are listed without lines because cairo
    // joins each one to the previous end.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    // Starts a separate subpath; otherwise cairo_arc would draw a line from the current point to
    // the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    if (rx < 1e-3 || ry < 1e-3) return;  // nothing to draw, and a zero scale would break the context
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Restoring keeps the path but drops the scale, so a later stroke has an even width instead of
    // one stretched by rx and ry.
    cairo_restore(cr);
}

// Vertices alternate between the outer and inner radius: 5 points give 10 vertices, 36 degrees
// apart. The -90 degree start puts the first tip upward, since y grows downward.
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 == 0 ? rOuter : rInner;
        double a = rotation - M_PI / 2 + i * M_PI / points;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
    cairo_new_sub_path(cr);
    bool first = true;
    for (auto [x, y] : pts) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

// Above y0 and below y1 the end colours simply continue, so the path may reach past the gradient.
void fillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this releases only ours.
    cairo_pattern_destroy(p);
}

// Beyond r the outer colour continues; an outer alpha of 0 makes the fill fade out to nothing.
void fillRadial(cairo_t* cr, double cx, double cy, double r, const Rgba& inner, const Rgba& outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void fillColor(cairo_t* cr, const Rgba& c) {
    setColor(cr, c);
    cairo_fill_preserve(cr);
}

// The stroke is centred on the path, so a width of 3.5 reaches 1.75 to each side. Width, round
// joins and round caps stay set on the context afterwards.
void strokeColor(cairo_t* cr, const Rgba& c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
}

namespace {

// Draws `path` filled with `c` into a layer of the target's size, blurs it and paints it.
void blurredLayer(cairo_t* cr, int w, int h, const PathFn& path, double dx, double dy, double radius,
                  const Rgba& c) {
    // w and h should be the target's pixel size: anything the shape or its blur puts outside the
    // layer is cut off.
    Image layer(w, h);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The layer takes over the target's transform, so the path function uses the same coordinates
    // on both. The offset is added on top in those user units, whereas the blur radius is in
    // pixels.
    cairo_set_matrix(layer.cr(), &m);
    cairo_translate(layer.cr(), dx, dy);
    path(layer.cr());
    setColor(layer.cr(), c);
    cairo_fill(layer.cr());
    layer.blur(radius);
    cairo_save(cr);
    // The layer already has the transform baked in; painting it under the identity matrix maps it
    // pixel for pixel instead of transforming it twice.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void softShadow(cairo_t* cr, int w, int h, const PathFn& path, double dx, double dy, double radius,
                const Rgba& c) {
    cairo_new_path(cr);
    blurredLayer(cr, w, h, path, dx, dy, radius, c);
}

void glow(cairo_t* cr, int w, int h, const PathFn& path, double radius, const Rgba& c) {
    cairo_new_path(cr);
    blurredLayer(cr, w, h, path, 0, 0, radius, c);
}

// The shape serves as a clip, so the white band cannot spill over its edge. White goes from
// `strength` at y0 to transparent at y1, and the restore lifts the clip again. The path itself is
// not brought back.
void gloss(cairo_t* cr, const PathFn& path, double y0, double y1, double strength) {
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, strength);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    // Far wider than the pictures, so that only the clip limits the band sideways; its height ends
    // the highlight at y1.
    cairo_rectangle(cr, -10000, y0, 20000, y1 - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

namespace {

// The two DejaVu faces, loaded once through FreeType and shared by every thread (cairo locks
// the face while it reads outlines).
class FontLibrary {
  public:
    static FontLibrary& instance() {
        // A function-local static is initialised once even when several threads arrive together,
        // so parallel jobs can ask for a face without further locking here.
        static FontLibrary lib;
        return lib;
    }
    cairo_font_face_t* face(Weight w) { return w == Weight::Bold ? bold_ : regular_; }

  private:
    FontLibrary() {
        if (FT_Init_FreeType(&ft_) != 0) fail("cannot start FreeType");
        bold_ = load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        regular_ = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    }
    [[noreturn]] static void fail(const std::string& what) { fatal(what + " (install fonts-dejavu-core)"); }
    cairo_font_face_t* load(const char* path) {
        FT_Face face = nullptr;
        if (FT_New_Face(ft_, path, 0, &face) != 0) fail(std::string("cannot open font ") + path);
        // The cairo face refers to the FreeType face, which must outlive it; neither is released
        // here, so both last as long as the process.
        cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
        return cf;
    }
    FT_Library ft_ = nullptr;
    cairo_font_face_t* bold_ = nullptr;
    cairo_font_face_t* regular_ = nullptr;
};

// Glyph positions and ink box are both relative to a text origin at (0, 0) on the baseline;
// drawText shifts them into place.
struct GlyphRun {
    std::vector<cairo_glyph_t> glyphs;
    cairo_text_extents_t ink{};
};

// The caller owns the result and must destroy it. The identity matrix makes measurements
// independent of any context's scale, and with metric hinting off the advances stay fractional.
cairo_scaled_font_t* scaledFont(Weight w, double size) {
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, size, size);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(fontFace(w), &fm, &ctm, opt);
    cairo_font_options_destroy(opt);
    return sf;
}

GlyphRun layout(const std::string& text, const TextStyle& style) {
    GlyphRun run;
    cairo_scaled_font_t* sf = scaledFont(style.weight, style.size);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(sf, 0, 0, text.c_str(), static_cast<int>(text.size()), &glyphs, &count,
                                     nullptr, nullptr, nullptr);
    // Cairo allocated the glyph array, so it is copied into the vector and handed back through
    // cairo_glyph_free.
    run.glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    cairo_scaled_font_glyph_extents(sf, run.glyphs.data(), count, &run.ink);
    cairo_scaled_font_destroy(sf);
    return run;
}

}  // namespace

cairo_font_face_t* fontFace(Weight w) {
    return FontLibrary::instance().face(w);
}

// Turns hinting off just as scaledFont does, so the drawn outlines agree with the positions
// measured there.
void setFont(cairo_t* cr, Weight w, double size) {
    cairo_set_font_face(cr, fontFace(w));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, opt);
    cairo_font_options_destroy(opt);
}

void drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style) {
    GlyphRun run = layout(text, style);
    // Centres the ink box of this particular string, not its advance width. With a bearing of 2, a
    // width of 40 and cx = 100, ox is 78 and the ink spans 80..120. Vertically, a string with
    // descenders gets a higher baseline than one without.
    double ox = cx - (run.ink.x_bearing + run.ink.width / 2);
    double oy = cy - (run.ink.y_bearing + run.ink.height / 2);
    for (auto& g : run.glyphs) {
        g.x += ox;
        g.y += oy;
    }
    cairo_save(cr);
    setFont(cr, style.weight, style.size);
    // Rebuilds the glyph outlines at an offset, replacing the previous path. The translation is
    // undone before painting, so gradient coordinates are unaffected by it.
    auto path = [&](double dx, double dy) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, dx, dy);
        cairo_glyph_path(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
        cairo_restore(cr);
    };
    if (style.shadow.a > 0) {
        path(style.shadowDx, style.shadowDy);
        fillColor(cr, style.shadow);
        // Stroking the shadow as well makes it as broad as the outlined letters that cast it.
        if (style.outlineWidth > 0) strokeColor(cr, style.shadow, style.outlineWidth);
    }
    // The outline goes down before the fill, which then covers its inner half: a width of 6 shows
    // as 3 around opaque letters.
    if (style.outlineWidth > 0 && style.outline.a > 0) {
        path(0, 0);
        strokeColor(cr, style.outline, style.outlineWidth);
    }
    path(0, 0);
    // The gradient runs exactly from the top to the bottom of the ink, so short and tall strings
    // both show the full colour range.
    fillVertical(cr, run.ink.y_bearing + oy, run.ink.y_bearing + oy + run.ink.height, style.fillTop,
                 style.fillBottom);
    // The fills keep their path and cairo_restore does not reset it; without this the glyphs would
    // join the caller's next shape.
    cairo_new_path(cr);
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, const Image& src, double x, double y, double w, double h) {
    // Guards the divisions below against a zero width or height, and skips images that have no
    // surface.
    if (src.empty() || src.width() == 0 || src.height() == 0) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / src.width(), h / src.height());
    cairo_set_source_surface(cr, src.surface(), 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the surface becomes the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace ag
