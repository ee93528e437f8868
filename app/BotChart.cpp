/*
 * Draws one chart into an in-memory cairo image and writes it out as a PNG. The constructor paints
 * the background, title and axis names; setRange or setLogRange then fixes the scale that px and
 * py use to turn values into picture positions. The range has to be set before axes or anything
 * placed with px and py, because what is already drawn does not move when the scale changes. All
 * drawing shares one cairo context, so the colour, font size and line width left by one call hold
 * for the next.
 */
#include "app/BotChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace dj {
namespace {

// Margins around the plot in pixels. They leave 720 - 70 - 20 = 630 across and 400 - 66 - 56 = 278
// down.
constexpr double kLeft = 70, kRight = 20, kTop = 66, kBottom = 56;
constexpr Chart::Rgb kColours[] = {
    {0.89, 0.35, 0.29}, {0.23, 0.51, 0.80}, {0.30, 0.69, 0.33}, {0.60, 0.40, 0.75}};

}  // namespace

const Chart::Rgb& Chart::colourOf(size_t series) {
    return kColours[series % std::size(kColours)];
}

// cairo_create needs the surface, so surface_ must stay declared before cr_ in the class: members
// are initialised in that order.
Chart::Chart(const std::string& title, const std::string& xName, const std::string& yName)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)),
      cr_(cairo_create(surface_)) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_set_source_rgb(cr_, 0.15, 0.15, 0.15);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr_, 17);
    text(title, kWidth / 2.0, 26, 0.5);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, 13);
    text(xName, kLeft + plotWidth() / 2, kHeight - 12, 0.5);
    // The save and restore keep the shifted, quarter-turned coordinates to the y name alone;
    // without them all later drawing would be turned too.
    cairo_save(cr_);
    cairo_translate(cr_, 16, kTop + plotHeight() / 2);
    cairo_rotate(cr_, -M_PI / 2);
    text(yName, 0, 0, 0.5);
    cairo_restore(cr_);
}

Chart::~Chart() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

double Chart::plotWidth() {
    return kWidth - kLeft - kRight;
}

double Chart::plotHeight() {
    return kHeight - kTop - kBottom;
}

// An empty or reversed x range becomes one unit wide (3 to 3 turns into 3 to 4) and a yMax of 0 or
// less becomes 1, so px and py never divide by zero here.
void Chart::setRange(double x0, double x1, double yMax) {
    x0_ = x0;
    x1_ = x1 > x0 ? x1 : x0 + 1;
    yMin_ = 0;
    yMax_ = yMax > 0 ? yMax : 1;
    logY_ = false;
}

// setRange goes first because it resets yMin_ and logY_. The axis spans at least one decade: yMin
// 5 with yMax 20 gives 5 to 50.
void Chart::setLogRange(double x0, double x1, double yMin, double yMax) {
    setRange(x0, x1, yMax);
    yMin_ = yMin > 0 ? yMin : 1;
    yMax_ = std::max(yMax_, yMin_ * 10);
    logY_ = true;
}

double Chart::px(double x) const {
    return kLeft + (x - x0_) / (x1_ - x0_) * plotWidth();
}

// Picture y grows downwards, so the share is taken off the bottom edge. On a log axis values below
// yMin_ are raised to it, which keeps 0 out of the logarithm and puts it on the bottom line.
double Chart::py(double y) const {
    const double share =
        logY_ ? (std::log10(std::max(y, yMin_)) - std::log10(yMin_)) / (std::log10(yMax_) - std::log10(yMin_))
              : y / yMax_;
    return kTop + plotHeight() - share * plotHeight();
}

void Chart::axes(const std::vector<std::pair<double, std::string>>& xTicks) {
    std::vector<double> yTicks;
    if (logY_) {
        // Starts at the decade at or below yMin_ and filters: 3 to 40 gives 5, 10 and 20.
        for (double decade = std::pow(10, std::floor(std::log10(yMin_))); decade <= yMax_; decade *= 10)
            for (double m : {1.0, 2.0, 5.0})
                if (m * decade >= yMin_ - 1e-9 && m * decade <= yMax_ + 1e-9) yTicks.push_back(m * decade);
    } else {
        // With yMax_ 42 the rough step 8.4 becomes 10, giving ticks at 0, 10, 20, 30 and 40.
        const double step = niceStep(yMax_ / 5);
        for (double y = 0; y <= yMax_ + 1e-9; y += step) yTicks.push_back(y);
    }
    cairo_set_line_width(cr_, 1);
    cairo_set_font_size(cr_, 11);
    for (double y : yTicks) {
        cairo_set_source_rgb(cr_, 0.88, 0.88, 0.88);
        // The half pixel centres the line on one pixel row; on a whole coordinate it would blur
        // over two.
        cairo_move_to(cr_, kLeft, std::round(py(y)) + 0.5);
        cairo_line_to(cr_, kLeft + plotWidth(), std::round(py(y)) + 0.5);
        cairo_stroke(cr_);
        cairo_set_source_rgb(cr_, 0.3, 0.3, 0.3);
        text(number(y), kLeft - 6, py(y) + 4, 1);
    }
    for (const auto& [x, label] : xTicks) text(label, px(x), kTop + plotHeight() + 16, 0.5);
    cairo_set_source_rgb(cr_, 0.2, 0.2, 0.2);
    cairo_move_to(cr_, kLeft, kTop);
    cairo_line_to(cr_, kLeft, kTop + plotHeight());
    cairo_line_to(cr_, kLeft + plotWidth(), kTop + plotHeight());
    cairo_stroke(cr_);
    // Back to the constructor's size for axis names, so a legend drawn next is measured and shown
    // at 13.
    cairo_set_font_size(cr_, 13);
}

// The first tick is the first multiple of the step at or above x0: 3 to 47 with count 5 gives 10,
// 20, 30 and 40. `count` must be above 0.
std::vector<std::pair<double, std::string>> Chart::ticksOver(double x0, double x1, int count) {
    std::vector<std::pair<double, std::string>> ticks;
    const double step = niceStep((x1 - x0) / count);
    for (double x = std::ceil(x0 / step) * step; x <= x1 + 1e-9; x += step) ticks.emplace_back(x, number(x));
    return ticks;
}

// Works from the right edge leftwards, last entry first, so the names still read in the order
// given.
void Chart::legend(const std::vector<std::pair<std::string, Rgb>>& entries) {
    double x = kLeft + plotWidth() - 10;
    for (size_t i = entries.size(); i-- > 0;) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, entries[i].first.c_str(), &extents);
        x -= extents.x_advance;
        cairo_set_source_rgb(cr_, 0.2, 0.2, 0.2);
        text(entries[i].first, x, kTop - 12, 0);
        x -= 18;
        colour(entries[i].second, 0.85);
        cairo_rectangle(cr_, x, kTop - 22, 12, 12);
        cairo_fill(cr_);
        x -= 14;
    }
}

void Chart::legend(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, Rgb>> entries;
    for (size_t i = 0; i < names.size(); ++i) entries.emplace_back(names[i], colourOf(i));
    legend(entries);
}

void Chart::colour(size_t series, double alpha) const {
    colour(colourOf(series), alpha);
}

void Chart::colour(const Rgb& c, double alpha) const {
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
}

void Chart::text(const std::string& s, double x, double y, double anchor) const {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, s.c_str(), &extents);
    cairo_move_to(cr_, x - extents.x_advance * anchor, y);
    cairo_show_text(cr_, s.c_str());
}

bool Chart::save(const std::filesystem::path& file) const {
    return cairo_surface_write_to_png(surface_, file.string().c_str()) == CAIRO_STATUS_SUCCESS;
}

std::string Chart::number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v - std::round(v)) < 1e-9 ? "%.0f" : "%.1f", v);
    return text;
}

// For 30 the power is 10; 10 and 20 are too small, so it returns 50. Zero or less gives 1, so that
// loops adding the step still advance.
double Chart::niceStep(double rough) {
    if (rough <= 0) return 1;
    const double power = std::pow(10, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough) return m * power;
    // Reached only when rounding leaves ten times the power just under `rough`.
    return 10 * power;
}

}  // namespace dj
