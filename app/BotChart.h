#pragma once
#include <cairo.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace dj {

// One plot of the balance report: a white picture with a title, axes and their names, drawn with
// cairo and saved as a PNG. The y axis is linear from 0 or logarithmic.
class Chart {
  public:
    static constexpr int kWidth = 720, kHeight = 400;
    struct Rgb {
        double r, g, b;
    };
    // The series' colours, one per policy in the report's order (and again from the first).
    static const Rgb& colourOf(size_t series);

    Chart(const std::string& title, const std::string& xName, const std::string& yName);
    ~Chart();
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    static double plotWidth();
    static double plotHeight();
    cairo_t* cr() const { return cr_; }

    // Where a value lies on the axes, with x in [x0, x1] and y in [0, yMax].
    void setRange(double x0, double x1, double yMax);
    // The same with a logarithmic y axis over [yMin, yMax] (yMin above 0): shapes that lie a decade
    // apart keep their own room.
    void setLogRange(double x0, double x1, double yMin, double yMax);
    double px(double x) const;
    double py(double y) const;

    // Axes with about five labelled ticks on y (1, 2 and 5 of each decade on a log axis); x ticks at
    // the given values with their labels.
    void axes(const std::vector<std::pair<double, std::string>>& xTicks);
    // Evenly spaced x ticks over [x0, x1], about `count` of them.
    static std::vector<std::pair<double, std::string>> ticksOver(double x0, double x1, int count);
    // The legend between the title and the frame, right-aligned: a box of each colour and its name.
    void legend(const std::vector<std::pair<std::string, Rgb>>& entries);
    // The same with the series' colours.
    void legend(const std::vector<std::string>& names);

    void colour(size_t series, double alpha) const;
    void colour(const Rgb& c, double alpha) const;
    // `anchor` 0 left, 0.5 centred, 1 right of x.
    void text(const std::string& s, double x, double y, double anchor) const;
    bool save(const std::filesystem::path& file) const;

    static std::string number(double v);
    // 1, 2 or 5 times a power of ten, at least `rough`.
    static double niceStep(double rough);

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    double x0_ = 0, x1_ = 1, yMin_ = 0, yMax_ = 1;
    bool logY_ = false;
};

}  // namespace dj
