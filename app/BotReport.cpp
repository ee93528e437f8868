/*
 * Turns finished bot games into a console summary and a report folder holding report.json,
 * report.html and a set of PNG charts. Both entry points first part task games from normal ones,
 * then group the normal games by policy into series, from which charts, tables and JSON draw their
 * figures. A series holds pointers into the vector it was grouped from, so that vector has to
 * outlive it. A policy's place in the series list also picks its colour and its place in legends.
 * Most figures are sorted values passed to the mean and quantile helpers, and the page shows the
 * charts by file name from its own folder.
 */
#include "app/BotReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>

#include "app/BotChart.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace dj {
namespace {

namespace fs = std::filesystem;

// The policies in the order the report shows them (and the colours of Chart::colourOf).
struct Series {
    // The grouping key, and the text shown in legends, tables and JSON keys.
    std::string policy;
    // Not owned: these point into the vector given to seriesOf, in the order the games stand
    // there.
    std::vector<const BotGame*> games;
};

// Groups games by policy in the order each policy first appears, not by name. Games of policies b,
// a, b give two series, b with two games and a with one. A series is made when its first game
// turns up, so none is ever empty and dividing by its game count needs no check.
std::vector<Series> seriesOf(const std::vector<BotGame>& games) {
    std::vector<Series> series;
    for (const BotGame& game : games) {
        auto it = std::find_if(series.begin(), series.end(),
                               [&](const Series& s) { return s.policy == game.policy; });
        // insert may move the whole vector, so the iterator is taken from its result; the old one
        // could no longer be used for the push_back below.
        if (it == series.end()) it = series.insert(series.end(), Series{game.policy, {}});
        it->games.push_back(&game);
    }
    return series;
}

// Keeps the series order, since a legend entry is matched to its colour by position.
std::vector<std::string> namesOf(const std::vector<Series>& series) {
    std::vector<std::string> names;
    for (const Series& s : series) names.push_back(s.policy);
    return names;
}

using Measure = std::function<double(const BotGame&)>;

// Sorted upwards because quantile reads positions in the list. The result therefore no longer
// lines up with s.games, and a value can't be traced back to its game by index.
std::vector<double> valuesOf(const Series& s, const Measure& measure) {
    std::vector<double> values;
    for (const BotGame* game : s.games) values.push_back(measure(*game));
    std::sort(values.begin(), values.end());
    return values;
}

// Gives 0 for an empty list, so a policy or task group without values prints 0 instead of dividing
// by zero.
double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// The value below which this share of the sorted values lies.
double quantile(const std::vector<double>& sorted, double share) {
    // Interpolates between the two nearest values and needs `sorted` in rising order. For {10, 20,
    // 40} and share 0.9 the position is 0.9 * 2 = 1.8, so the result lies 0.8 of the way from 20
    // to 40, which is 36. An empty list gives 0.
    if (sorted.empty()) return 0;
    const double at = share * static_cast<double>(sorted.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    // At share 1 the position is the last element, and without this limit the upper neighbour
    // would lie past the end.
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

// ---------------------------------------------------------------- plots

enum class Axis { Linear, Log };

// 1, 2 and 5 of every decade within [low, high], at their log10 with their values as labels.
std::vector<std::pair<double, std::string>> logTicks(double low, double high) {
    // Both bounds are log10 values already. From 1.5 to 2.4 the ticks are 50, 100 and 200: 20 lies
    // at 1.30 and 500 at 2.70, both outside. The small tolerance keeps a tick that sits on a bound
    // from being lost to rounding.
    std::vector<std::pair<double, std::string>> ticks;
    for (double decade = std::pow(10, std::floor(low)); std::log10(decade) <= high; decade *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (const double at = std::log10(m * decade); at >= low - 1e-9 && at <= high + 1e-9)
                ticks.emplace_back(at, Chart::number(m * decade));
    return ticks;
}

// The share of each policy's games in every bin, as outlined steps laid over each other. On a log
// axis the bins are even in log10 of the value (at least 1), so that policies a decade apart each
// keep the room their shape needs.
bool histogram(const fs::path& file, const std::string& title, const std::string& xName,
               const std::vector<Series>& series, const Measure& valueOf, Axis axis = Axis::Linear) {
    // Works in three passes: find the common range of all series, count each series into the same
    // bins, then draw. The bins have to be shared, or the outlines could not be compared.
    constexpr int kBins = 30;
    const bool log = axis == Axis::Log;
    // Values below 1 are raised to 1 before the logarithm, so a game with 0 coins lands at 0 on
    // the axis instead of at minus infinity.
    const Measure measure =
        log ? Measure([valueOf](const BotGame& g) { return std::log10(std::max(1.0, valueOf(g))); })
            : valueOf;
    // The range used when there are no games at all.
    double low = 0, high = 1;
    bool any = false;
    for (const Series& s : series)
        for (double v : valuesOf(s, measure)) {
            // On a linear axis the first value widens the range to take in at least 0 to 1. On a
            // log axis the range starts at the first value itself, so the plot doesn't have to
            // reach down to 1 when every game lies decades above it.
            high = any ? std::max(high, v) : log ? v : std::max(v, 1.0);
            low = any ? std::min(low, v) : log ? v : std::min(v, 0.0);
            any = true;
        }
    // The bin width comes from a rounded step, so the number of bins follows from it and need not
    // be kBins. The start then moves down to a multiple of the width: with width 0.1 a lowest
    // value of 2.34 starts the bins at 2.3.
    const double width = Chart::niceStep((high - low) / kBins);
    low = std::floor(low / width) * width;
    // Bins run from 0 to `bins` inclusive, hence the `bins + 1` sizes below. With a spread of 2.5
    // widths, bins is 3, the highest value falls in bin 2, and bin 3 stays empty as room on the
    // right.
    const int bins = std::max(1, static_cast<int>(std::ceil((high - low) / width + 1e-9)) + 0);
    std::vector<std::vector<double>> shares;
    double top = 0;
    for (const Series& s : series) {
        // Each game adds its percentage of its own policy's games, so a policy's bins add up to
        // 100 and policies with different numbers of games can be compared. The index is held to
        // the last bin in case rounding carries a value past it.
        std::vector<double> share(bins + 1, 0);
        for (double v : valuesOf(s, measure))
            share[std::min(bins, static_cast<int>((v - low) / width))] +=
                100.0 / static_cast<double>(s.games.size());
        top = std::max(top, *std::max_element(share.begin(), share.end()));
        shares.push_back(share);
    }
    Chart chart(title, xName, "% of games");
    // The extra 12 percent leaves room above the tallest bin.
    chart.setRange(low, low + width * (bins + 1), top * 1.12);
    const double right = low + width * (bins + 1);
    // On a log axis the bounds are exponents, and logTicks labels them with the real values.
    chart.axes(log ? logTicks(low, right) : Chart::ticksOver(low, right, 8));
    cairo_t* cr = chart.cr();
    // Each policy gets a faint fill first and its full-strength outline after it, so the fills of
    // other policies show through where shapes overlap.
    for (size_t i = 0; i < shares.size(); ++i) {
        for (int b = 0; b <= bins; ++b) {
            const double x0 = chart.px(low + width * b), x1 = chart.px(low + width * (b + 1));
            chart.colour(i, 0.25);
            cairo_rectangle(cr, x0, chart.py(shares[i][b]), x1 - x0, chart.py(0) - chart.py(shares[i][b]));
            cairo_fill(cr);
        }
        chart.colour(i, 1);
        cairo_set_line_width(cr, 2);
        // The outline starts and ends on the baseline, so the first and last bins get their
        // vertical sides too.
        cairo_move_to(cr, chart.px(low), chart.py(0));
        for (int b = 0; b <= bins; ++b) {
            cairo_line_to(cr, chart.px(low + width * b), chart.py(shares[i][b]));
            cairo_line_to(cr, chart.px(low + width * (b + 1)), chart.py(shares[i][b]));
        }
        cairo_line_to(cr, chart.px(low + width * (bins + 1)), chart.py(0));
        cairo_stroke(cr);
    }
    chart.legend(namesOf(series));
    return chart.save(file);
}

// For each category, the share of each policy's games in it, as groups of bars (`categoryOf` gives a
// game's category by its place in `categories`, or -1 for none).
bool shareBars(const fs::path& file, const std::string& title, const std::string& xName,
               const std::vector<std::string>& categories, const std::vector<Series>& series,
               const std::function<int(const BotGame&)>& categoryOf) {
    // `categories` must not be empty, because the tallest share is read straight from max_element
    // over one entry per category.
    Chart chart(title, xName, "% of games");
    const size_t n = categories.size();
    std::vector<std::vector<double>> shares;
    double top = 0;
    for (const Series& s : series) {
        // A game whose category is -1 or out of range adds to no bar but still counts in the
        // divisor, so a policy's bars can add up to less than 100.
        std::vector<double> share(n, 0);
        for (const BotGame* game : s.games)
            if (const int c = categoryOf(*game); c >= 0 && static_cast<size_t>(c) < n)
                share[c] += 100.0 / static_cast<double>(s.games.size());
        top = std::max(top, *std::max_element(share.begin(), share.end()));
        shares.push_back(share);
    }
    // Category c is centred on x = c + 1, and the half unit at either end gives the first and last
    // groups their full width.
    chart.setRange(0.5, static_cast<double>(n) + 0.5, top * 1.12);
    std::vector<std::pair<double, std::string>> ticks;
    for (size_t c = 0; c < n; ++c) ticks.emplace_back(static_cast<double>(c + 1), categories[c]);
    chart.axes(ticks);
    // The bars of one category share 0.8 of a unit, which leaves a gap of 0.2 to the next group.
    // With four policies each bar is 0.2 wide, so in the second category the first policy spans
    // 1.6 to 1.8. The lower limit of 1 avoids dividing by zero without series.
    const double group = 0.8, bar = group / static_cast<double>(std::max<size_t>(1, series.size()));
    for (size_t i = 0; i < shares.size(); ++i)
        for (size_t c = 0; c < n; ++c) {
            const double x = static_cast<double>(c + 1) - group / 2;
            const double x0 = chart.px(x + bar * static_cast<double>(i));
            const double x1 = chart.px(x + bar * static_cast<double>(i + 1));
            chart.colour(i, 0.9);
            // One pixel less than its slot, so neighbouring bars don't touch.
            cairo_rectangle(chart.cr(), x0, chart.py(shares[i][c]), x1 - x0 - 1,
                            chart.py(0) - chart.py(shares[i][c]));
            cairo_fill(chart.cr());
        }
    chart.legend(namesOf(series));
    return chart.save(file);
}

// For each value 1..7, the share of each policy's games whose highest die was that value.
bool valueBars(const fs::path& file, const std::vector<Series>& series) {
    // The labels start at 1 while categories count from 0, hence `highest - 1`. A game with
    // highest 0 becomes -1 and is left out of the bars.
    std::vector<std::string> values;
    for (int v = 1; v <= BoardModel::kMagicBox; ++v) values.push_back(std::to_string(v));
    return shareBars(file, "Highest value reached", "highest die value in the game (7 = magic box)", values,
                     series, [](const BotGame& g) { return g.highest - 1; });
}

// The largest of 1, 2 and 5 times a power of ten at most `v` (above 0): where a log axis starts.
double logFloor(double v) {
    // For 37 the power is 10; 50 is too large and 20 fits, so the result is 20. The larger factor
    // is tried first, which makes the first fit the largest one. A value of 0 has no logarithm, so
    // callers keep it above 0.
    const double power = std::pow(10, std::floor(std::log10(v)));
    for (double m : {5.0, 2.0})
        if (m * power <= v) return m * power;
    return power;
}

// One box per policy and measure: the middle half of the games, the median, whiskers to the 5th and
// 95th percentiles, and the mean as a dot.
bool boxes(const fs::path& file, const std::string& title, const std::string& yName,
           const std::vector<Series>& series, const Measure& measure, Axis axis = Axis::Linear) {
    Chart chart(title, "policy", yName);
    // `bottom` stays infinite when there are no series, and the isfinite check below then starts
    // the axis at 1.
    double top = 1, bottom = HUGE_VAL;
    for (const Series& s : series) {
        // The range follows the ends of the whiskers, not the extreme games, so one freak game
        // can't squeeze the boxes. The lower end is raised to at least 1 because a log axis cannot
        // show 0.
        top = std::max(top, quantile(valuesOf(s, measure), 0.95));
        bottom = std::min(bottom, std::max(1.0, quantile(valuesOf(s, measure), 0.05)));
    }
    // On a log axis margins are factors, not added amounts. A lowest whisker of 300 gives 300 /
    // 1.3 = 231, so the axis starts at 200.
    if (axis == Axis::Log)
        chart.setLogRange(0.5, static_cast<double>(series.size()) + 0.5,
                          std::isfinite(bottom) ? logFloor(bottom / 1.3) : 1, top * 1.3);
    else
        chart.setRange(0.5, static_cast<double>(series.size()) + 0.5, top * 1.1);
    // Policies are named under their boxes along with their number of games, as in "greedy (200)",
    // so this chart draws no legend.
    std::vector<std::pair<double, std::string>> ticks;
    for (size_t i = 0; i < series.size(); ++i)
        ticks.emplace_back(static_cast<double>(i + 1),
                           series[i].policy + " (" + std::to_string(series[i].games.size()) + ")");
    chart.axes(ticks);
    cairo_t* cr = chart.cr();
    for (size_t i = 0; i < series.size(); ++i) {
        const std::vector<double> v = valuesOf(series[i], measure);
        const double x = static_cast<double>(i + 1);
        // Half the box width in pixels, a quarter of the distance between policies, so a box fills
        // half of its policy's slot.
        const double half = 0.25 * (chart.px(1) - chart.px(0));
        // Pixel y grows downwards, so the upper quartile has the smaller y. That is why the
        // rectangle starts at q3 and its height is q1 - q3.
        const double q1 = chart.py(quantile(v, 0.25)), q3 = chart.py(quantile(v, 0.75));
        chart.colour(i, 0.35);
        cairo_rectangle(cr, chart.px(x) - half, q3, 2 * half, q1 - q3);
        cairo_fill(cr);
        chart.colour(i, 1);
        cairo_set_line_width(cr, 2);
        // Box outline, median line and both whiskers are gathered into one path and drawn by the
        // single stroke below. Each move_to starts a new piece, so the parts aren't joined to each
        // other.
        cairo_rectangle(cr, chart.px(x) - half, q3, 2 * half, q1 - q3);
        cairo_move_to(cr, chart.px(x) - half, chart.py(quantile(v, 0.5)));
        cairo_line_to(cr, chart.px(x) + half, chart.py(quantile(v, 0.5)));
        cairo_move_to(cr, chart.px(x), q3);
        cairo_line_to(cr, chart.px(x), chart.py(quantile(v, 0.95)));
        cairo_move_to(cr, chart.px(x), q1);
        cairo_line_to(cr, chart.px(x), chart.py(quantile(v, 0.05)));
        cairo_stroke(cr);
        // The stroke above has cleared the path, so the dot isn't linked to the whisker. It is
        // near black, to stand out from the policy's colour.
        cairo_arc(cr, chart.px(x), chart.py(mean(v)), 4, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_fill(cr);
    }
    return chart.save(file);
}

// ---------------------------------------------------------------- the course of a game

// Games still going at move m (those that placed at least m pieces), for m from 0 to one past the
// longest game (none).
std::vector<double> stillGoing(const Series& s) {
    // Entry m counts the games with at least m moves. Games of 2 and 4 moves give {2, 2, 2, 1, 1,
    // 0}: entry 0 counts every game, and the numbers never rise.
    int longest = 0;
    for (const BotGame* g : s.games) longest = std::max(longest, g->moves);
    // Two more than the longest game: one because m starts at 0, and one for the closing 0 that
    // brings the survival line down to the axis.
    std::vector<double> going(static_cast<size_t>(longest) + 2, 0);
    for (const BotGame* g : s.games)
        for (int m = 0; m <= g->moves; ++m) ++going[m];
    return going;
}

// The mean free stations when move m + 1 was due, over the games that got there.
std::vector<double> freeByMove(const Series& s) {
    // Entry m belongs to move m + 1. Games with {20, 18} and {22} free stations give {21, 18},
    // since the second move is averaged over the one game that has it.
    std::vector<double> sum, count;
    for (const BotGame* g : s.games) {
        // Both lists grow together and keep their running totals; new places start from 0.
        if (g->freeStations.size() > sum.size()) {
            sum.resize(g->freeStations.size(), 0);
            count.resize(g->freeStations.size(), 0);
        }
        for (size_t m = 0; m < g->freeStations.size(); ++m) {
            sum[m] += g->freeStations[m];
            ++count[m];
        }
    }
    // The count can't be 0, because a place exists only if some game was long enough to add to it.
    for (size_t m = 0; m < sum.size(); ++m) sum[m] /= count[m];
    return sum;
}

// A line per policy through ys[i][k] at x = firstX + k.
bool curves(const fs::path& file, const std::string& title, const std::string& xName,
            const std::string& yName, const std::vector<Series>& series,
            const std::vector<std::vector<double>>& ys, double yMax, int firstX) {
    // The x axis runs from 0 to the last point of the longest line, so shorter lines end early.
    // The start value of 1 keeps `longest - 1` from going below 0 when every line is empty.
    size_t longest = 1;
    for (const std::vector<double>& y : ys) longest = std::max(longest, y.size());
    const double x1 = firstX + static_cast<double>(longest - 1);
    Chart chart(title, xName, yName);
    chart.setRange(0, x1, yMax);
    chart.axes(Chart::ticksOver(0, x1, 8));
    cairo_t* cr = chart.cr();
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < ys.size(); ++i) {
        // With no current point cairo treats the first line_to as a move_to. The stroke after the
        // loop clears the path, so the next policy's line starts afresh and isn't joined to this
        // one.
        for (size_t k = 0; k < ys[i].size(); ++k)
            cairo_line_to(cr, chart.px(firstX + static_cast<double>(k)), chart.py(ys[i][k]));
        chart.colour(i, 1);
        cairo_stroke(cr);
    }
    chart.legend(namesOf(series));
    return chart.save(file);
}

// The share of each policy's games still going, move by move.
bool survivalPlot(const fs::path& file, const std::vector<Series>& series) {
    // Turns the counts into percentages of the policy's own games. Entry 0 counts them all, so
    // each line starts at 100, and since the entries start at move 0, firstX is 0.
    std::vector<std::vector<double>> shares;
    for (const Series& s : series) {
        std::vector<double> going = stillGoing(s);
        for (double& g : going) g *= 100.0 / static_cast<double>(s.games.size());
        shares.push_back(going);
    }
    return curves(file, "Games still going", "move", "% of games", series, shares, 100, 0);
}

// The mean free stations by move while at least a tenth of the policy's games (and 3 of them, when
// it played that many) are going, so that the last few long games do not make the line's end.
bool difficultyPlot(const fs::path& file, const std::vector<Series>& series) {
    std::vector<std::vector<double>> free;
    for (const Series& s : series) {
        std::vector<double> byMove = freeByMove(s);
        const std::vector<double> going = stillGoing(s);
        const double games = static_cast<double>(s.games.size());
        // For 200 games the threshold is 20, for 12 games it is 3, and for 2 games it is 2, so a
        // policy with very few games still gets a line.
        const double enough = std::max(0.1 * games, std::min(3.0, games));
        // Place `shown` in byMove is move `shown + 1`, hence the shifted index into `going`. The
        // counts never rise, so the first move below the threshold ends the line for good.
        size_t shown = 0;
        while (shown < byMove.size() && going[shown + 1] >= enough) ++shown;
        byMove.resize(shown);
        free.push_back(byMove);
    }
    // The y axis spans the whole board whatever the data, and firstX is 1 because the first entry
    // is the count before move 1.
    return curves(file, "Free stations by move", "move", "free stations when the move is due", series, free,
                  BoardModel::kSize * BoardModel::kSize, 1);
}

// The piece that filled the board at a game's end: a single die by its value, a pair or the duck's
// magic box, with its key in report.json and its label in the plot.
struct EndKind {
    // `key` is also compared with the kind recorded in a game's end, so changing its text changes
    // which games match.
    std::string key, label;
};

// Built once, on first use. The order is a rule endKindOf relies on: the single values 1 to
// kMagicBox come first, at places 0 to kMagicBox - 1, and the other kinds follow.
const std::vector<EndKind>& endKinds() {
    static const std::vector<EndKind> kinds = [] {
        std::vector<EndKind> all;
        for (int v = 1; v <= BoardModel::kMagicBox; ++v)
            all.push_back({"single " + std::to_string(v), std::to_string(v)});
        all.push_back({"pair", "pair"});
        all.push_back({"magic box", "duck's box"});
        return all;
    }();
    return kinds;
}

// Returns a place in endKinds(), or -1 when the game recorded no end or its kind isn't listed.
int endKindOf(const BotGame& g) {
    if (!g.end) return -1;
    // A single die needs no search: value 3 is at place 2. Values outside the range are pulled to
    // its nearest end so that the place stays valid. A "single" without values falls through,
    // matches neither remaining key and gives -1.
    if (g.end->kind == "single" && !g.end->values.empty())
        return std::clamp(g.end->values.front(), 1, int{BoardModel::kMagicBox}) - 1;
    const auto& kinds = endKinds();
    // Starts behind the single values, which were dealt with above.
    for (size_t k = BoardModel::kMagicBox; k < kinds.size(); ++k)
        if (kinds[k].key == g.end->kind) return static_cast<int>(k);
    return -1;
}

// Games without a known end add to no bar, yet they stay in the divisor of the shares.
bool endsPlot(const fs::path& file, const std::vector<Series>& series) {
    std::vector<std::string> labels;
    for (const EndKind& k : endKinds()) labels.push_back(k.label);
    return shareBars(file, "What filled the board",
                     "the last piece placed: a single die by its value, a pair, the duck's magic box", labels,
                     series, endKindOf);
}

// The moves at which the series' games first had a die of this value, sorted; games that never did
// are left out.
std::vector<double> firstMoves(const Series& s, int value) {
    // The size of the result is also the number of games that reached the value, which courseJson
    // reports as "games".
    std::vector<double> moves;
    for (const BotGame* g : s.games)
        if (const auto it = g->firstMove.find(value); it != g->firstMove.end()) moves.push_back(it->second);
    std::sort(moves.begin(), moves.end());
    return moves;
}

// Per value 2..7 and policy a bar to the median move at which the value first appeared, its whisker
// over the middle half of the games that reached it.
bool firstMovePlot(const fs::path& file, const std::vector<Series>& series) {
    // Value 1 is left out, so value v is centred on x = v - 1 and value 2 comes first on the axis.
    constexpr int kFrom = 2, kValues = BoardModel::kMagicBox - kFrom + 1;
    Chart chart("First move each value appears", "die value (7 = magic box), in the games that reached it",
                "move");
    // The tallest thing drawn is a whisker's end at the upper quartile, so that sets the range. A
    // value that no game reached counts as 0 here and changes nothing.
    double top = 1;
    for (const Series& s : series)
        for (int v = kFrom; v <= BoardModel::kMagicBox; ++v)
            top = std::max(top, quantile(firstMoves(s, v), 0.75));
    chart.setRange(0.5, kValues + 0.5, top * 1.1);
    std::vector<std::pair<double, std::string>> ticks;
    for (int v = kFrom; v <= BoardModel::kMagicBox; ++v) ticks.emplace_back(v - kFrom + 1, std::to_string(v));
    chart.axes(ticks);
    cairo_t* cr = chart.cr();
    const double group = 0.8, bar = group / static_cast<double>(std::max<size_t>(1, series.size()));
    for (size_t i = 0; i < series.size(); ++i)
        for (int v = kFrom; v <= BoardModel::kMagicBox; ++v) {
            const std::vector<double> moves = firstMoves(series[i], v);
            // Without this, a value the policy never reached would show whisker marks at 0, as if
            // it had appeared at once.
            if (moves.empty()) continue;
            // The same grouping as in shareBars. With two policies a bar is 0.4 wide, so for value
            // 3, centred on 2, the second policy spans 2.0 to 2.4.
            const double x = v - kFrom + 1 - group / 2 + bar * static_cast<double>(i);
            const double x0 = chart.px(x), x1 = chart.px(x + bar) - 1, mid = (x0 + x1) / 2;
            chart.colour(i, 0.6);
            cairo_rectangle(cr, x0, chart.py(quantile(moves, 0.5)), x1 - x0,
                            chart.py(0) - chart.py(quantile(moves, 0.5)));
            cairo_fill(cr);
            chart.colour(i, 1);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, mid, chart.py(quantile(moves, 0.25)));
            cairo_line_to(cr, mid, chart.py(quantile(moves, 0.75)));
            // The short cross strokes at both ends of the whisker, four pixels to either side.
            cairo_move_to(cr, mid - 4, chart.py(quantile(moves, 0.75)));
            cairo_line_to(cr, mid + 4, chart.py(quantile(moves, 0.75)));
            cairo_move_to(cr, mid - 4, chart.py(quantile(moves, 0.25)));
            cairo_line_to(cr, mid + 4, chart.py(quantile(moves, 0.25)));
            cairo_stroke(cr);
        }
    chart.legend(namesOf(series));
    return chart.save(file);
}

// What the continue did in the games that took it: the score and moves when it was offered, and
// at the end.
struct ContinueCount {
    // Counts games, not continues: a game that took several still adds 1.
    int taken = 0;
    // Sums while the games are gone through, and means once continuesOf returns.
    double scoreBefore = 0, scoreAfter = 0, movesBefore = 0, movesGained = 0;
};

ContinueCount continuesOf(const Series& s) {
    ContinueCount c;
    for (const BotGame* g : s.games) {
        // Games without a continue are left out entirely, so the before and after figures cover
        // the same games.
        if (g->continuesTaken == 0) continue;
        ++c.taken;
        c.scoreBefore += g->scoreAtContinue;
        c.scoreAfter += g->score;
        c.movesBefore += g->movesAtContinue;
        // A game that had 40 moves at the offer and ended with 55 gained 15.
        c.movesGained += g->moves - g->movesAtContinue;
    }
    // Turns the four sums into means in place. With no continue taken they stay 0.
    if (c.taken > 0)
        for (double* sum : {&c.scoreBefore, &c.scoreAfter, &c.movesBefore, &c.movesGained}) *sum /= c.taken;
    return c;
}

// Where a game's coins come from, and the shop they go to.
struct CoinSource {
    // The name in report.json. coinFlowOf also looks for the key "tasks" to decide which games to
    // sum.
    const char* key;
    // The heading in the HTML table and the label in the chart's legend.
    const char* name;
    Chart::Rgb colour;
    std::function<double(const BotGame&)> coins;
};

// The order here is the order of the values from coinFlowOf, and with it that of the stacked bar,
// the legend and the table columns. The "tasks" entry is applied to task games and takes all they
// earned; the others are applied to normal games.
const std::vector<CoinSource>& coinSources() {
    static const std::vector<CoinSource> all = {
        {"merges", "merges", {0.95, 0.76, 0.20}, [](const BotGame& g) { return g.coinsDice; }},
        {"praise", "chains", {0.96, 0.52, 0.22}, [](const BotGame& g) { return g.coinsPraise(); }},
        {"items", "items, gifts", {0.60, 0.40, 0.75}, [](const BotGame& g) { return g.coinsItems; }},
        {"continue", "continue", {0.30, 0.70, 0.70}, [](const BotGame& g) { return g.coinsContinue; }},
        {"gameEnd", "game end", {0.23, 0.51, 0.80}, [](const BotGame& g) { return g.coinsEnd; }},
        {"tasks", "tasks", {0.30, 0.69, 0.33}, [](const BotGame& g) { return g.coinsEarned(); }},
    };
    return all;
}
constexpr Chart::Rgb kSpentColour = {0.45, 0.45, 0.45};

// Coins per normal game of the series by source (the task levels its games interrupted count as its
// "tasks"), and last those spent in the shop.
std::vector<double> coinFlowOf(const Series& s, const std::vector<BotGame>& tasks) {
    // Returns one value per source in the order of coinSources(), then the spending as one extra
    // value at the end. Readers depend on that last place.
    std::vector<double> flow;
    // At least 1, so that dividing is possible for a series without games.
    const double games = static_cast<double>(std::max<size_t>(1, s.games.size()));
    for (const CoinSource& source : coinSources()) {
        double sum = 0;
        // Made a std::string because comparing two char pointers with == would compare addresses,
        // not text.
        if (std::string(source.key) == "tasks") {
            // Task coins are summed over the policy's task games but divided by its normal games.
            // Five tasks earning 20 each beside ten normal games add 10 coins per game.
            for (const BotGame& task : tasks)
                if (task.policy == s.policy) sum += source.coins(task);
        } else {
            for (const BotGame* g : s.games) sum += source.coins(*g);
        }
        flow.push_back(sum / games);
    }
    double spent = 0;
    // Spending is summed over the normal games; what task games spent isn't included.
    for (const BotGame* g : s.games) spent += g->coinsSpent;
    flow.push_back(spent / games);
    return flow;
}

// Per policy a bar of the coins a game earns, stacked by source, and beside it one of those spent.
bool coinFlowPlot(const fs::path& file, const std::vector<Series>& series,
                  const std::vector<BotGame>& tasks) {
    const std::vector<CoinSource>& sources = coinSources();
    std::vector<std::vector<double>> flows;
    double top = 1;
    for (const Series& s : series) {
        flows.push_back(coinFlowOf(s, tasks));
        // Compares the height of the whole stack, which is the sum of everything but the last
        // value, with the spent bar, the last value on its own.
        top = std::max(
            {top, std::accumulate(flows.back().begin(), flows.back().end() - 1, 0.0), flows.back().back()});
    }
    Chart chart("Where coins come from and go", "policy: coins earned per game by source, and spent",
                "coins per game");
    chart.setRange(0.5, static_cast<double>(series.size()) + 0.5, top * 1.12);
    std::vector<std::pair<double, std::string>> ticks;
    for (size_t i = 0; i < series.size(); ++i)
        ticks.emplace_back(static_cast<double>(i + 1), series[i].policy);
    chart.axes(ticks);
    cairo_t* cr = chart.cr();
    for (size_t i = 0; i < flows.size(); ++i) {
        const double x = static_cast<double>(i + 1);
        // The height reached so far in the stack; each source is drawn from here upwards, then
        // raises it.
        double y = 0;
        for (size_t k = 0; k < sources.size(); ++k) {
            chart.colour(sources[k].colour, 0.9);
            // The earned stack ends two pixels left of the centre and the spent bar starts two
            // pixels right of it, which leaves a narrow gap between them.
            cairo_rectangle(cr, chart.px(x - 0.3), chart.py(y + flows[i][k]),
                            chart.px(x) - chart.px(x - 0.3) - 2, chart.py(y) - chart.py(y + flows[i][k]));
            cairo_fill(cr);
            y += flows[i][k];
        }
        chart.colour(kSpentColour, 0.9);
        cairo_rectangle(cr, chart.px(x) + 2, chart.py(flows[i].back()), chart.px(x + 0.3) - chart.px(x) - 2,
                        chart.py(0) - chart.py(flows[i].back()));
        cairo_fill(cr);
    }
    // Colours stand for sources in this chart, not policies, so the legend is built from the
    // sources and not from namesOf.
    std::vector<std::pair<std::string, Chart::Rgb>> legend;
    for (const CoinSource& source : sources) legend.emplace_back(source.name, source.colour);
    legend.emplace_back("spent", kSpentColour);
    chart.legend(legend);
    return chart.save(file);
}

// Game seconds per move over all the normal games: the bot's pace, which game seconds are measured in.
double secondsPerMove(const std::vector<Series>& series) {
    // Divides total time by total moves, so long games weigh more than short ones. Games of 100 s
    // with 50 moves and 30 s with 10 moves give 130 / 60, about 2.17. Without moves the result is
    // 0.
    double seconds = 0, moves = 0;
    for (const Series& s : series)
        for (const BotGame* g : s.games) {
            seconds += g->seconds;
            moves += g->moves;
        }
    return moves > 0 ? seconds / moves : 0;
}

// The policy's answers in report.json's summary, after its means.
std::string courseJson(const Series& s, const std::vector<BotGame>& tasks) {
    // Returns a fragment, not a whole object: it starts with a comma to follow the last mean, and
    // summaryJson writes the brace that closes the policy.
    std::ostringstream out;
    const auto list = [&](const char* key, const std::vector<double>& values) {
        out << ", \"" << key << "\": [";
        for (size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << Chart::number(values[i]);
        out << "]";
    };
    list("stillGoing", stillGoing(s));
    std::vector<double> free = freeByMove(s);
    // Rounded to two decimals to keep the long list short: 12.346 becomes 12.35.
    for (double& f : free) f = std::round(f * 100) / 100;
    out << ", \"freeStations\": [";
    for (size_t i = 0; i < free.size(); ++i) out << (i ? ", " : "") << free[i];
    out << "]";
    out << ", \"endedBy\": {";
    // Each kind is listed even when its count is 0. Games with no known end match no place, so the
    // counts can add up to less than the number of games.
    for (size_t k = 0; k < endKinds().size(); ++k)
        out << (k ? ", " : "") << "\"" << endKinds()[k].key
            << "\": " << std::count_if(s.games.begin(), s.games.end(), [&](const BotGame* g) {
                   return endKindOf(*g) == static_cast<int>(k);
               });
    out << "}, \"firstMove\": {";
    for (int v = 1; v <= BoardModel::kMagicBox; ++v) {
        // The three figures cover just the games that reached the value. When none did, "games" is
        // 0 and the figures are 0 too, so a reader should look at "games" first.
        const std::vector<double> moves = firstMoves(s, v);
        out << (v > 1 ? ", " : "") << "\"" << v << "\": {\"games\": " << moves.size()
            << ", \"mean\": " << mean(moves) << ", \"median\": " << quantile(moves, 0.5)
            << ", \"p90\": " << quantile(moves, 0.9) << "}";
    }
    const ContinueCount c = continuesOf(s);
    out << "}, \"continue\": {\"taken\": " << c.taken << ", \"scoreBefore\": " << c.scoreBefore
        << ", \"scoreAfter\": " << c.scoreAfter << ", \"movesBefore\": " << c.movesBefore
        << ", \"movesGained\": " << c.movesGained << "}, \"coinFlow\": {";
    const std::vector<double> flow = coinFlowOf(s, tasks);
    // Every source can end with a comma because "spent" always follows as the last entry.
    for (size_t k = 0; k < coinSources().size(); ++k)
        out << "\"" << coinSources()[k].key << "\": " << flow[k] << ", ";
    out << "\"spent\": " << flow.back() << "}";
    return out.str();
}

// Builds two tables from the same continuesOf and coinFlowOf figures that courseJson writes, so
// page and JSON agree apart from number formatting.
std::string courseHtml(const std::vector<Series>& series, const std::vector<BotGame>& tasks) {
    std::ostringstream out;
    out << "<h2>What a continue adds</h2>\n<p>In the games that took the continue (the video paid and part "
           "of the board was cleared): the score and moves when it was offered, and what the game came to "
           "after it. Means.</p>\n<table><tr><th>policy</th><th>taken</th><th>score before</th><th>score "
           "after</th><th>points added</th><th>moves before</th><th>moves gained</th></tr>\n";
    for (const Series& s : series) {
        // The points added are a difference of two means. That equals the mean gain per game
        // because both means are taken over the same games.
        const ContinueCount c = continuesOf(s);
        out << "<tr><td>" << s.policy << "</td><td>" << c.taken << " of " << s.games.size() << "</td><td>"
            << Chart::number(c.scoreBefore) << "</td><td>" << Chart::number(c.scoreAfter) << "</td><td>"
            << Chart::number(c.scoreAfter - c.scoreBefore) << "</td><td>" << Chart::number(c.movesBefore)
            << "</td><td>" << Chart::number(c.movesGained) << "</td></tr>\n";
    }
    out << "</table>\n<h2>Where coins come from and go</h2>\n<p>Coins per game by source: merged coin dice, "
           "the praise for chains of merges, coin dice struck by items and the duck's gifts, and by the "
           "continue's clearing, the bonus for the score at the game's end, and the task levels played "
           "while the game waited; then what went to the item shop. A player plays every policy in turn from "
           "one purse, so a policy may spend "
           "what another earned. The bot never opens the coin offer, so its videos pay nothing "
           "here.</p>\n<table><tr><th>policy</th>";
    for (const CoinSource& source : coinSources()) out << "<th>" << source.name << "</th>";
    out << "<th>spent</th></tr>\n";
    for (const Series& s : series) {
        out << "<tr><td>" << s.policy << "</td>";
        // Yields the sources in heading order and the spending last, which fits the headings
        // written above.
        for (double coins : coinFlowOf(s, tasks)) out << "<td>" << Chart::number(coins) << "</td>";
        out << "</tr>\n";
    }
    out << "</table>\n";
    return out.str();
}

// ---------------------------------------------------------------- numbers

struct Measures {
    // `key` names the figure in report.json, and `title` is its column heading in the HTML table.
    const char* key;
    const char* title;
    Measure measure;
};

// Other code picks entries by position: 0 is score, 1 moves, 2 seconds and 4 coins, in summaryText
// and writeReport. Add new measures at the end, or those charts and texts will silently show
// another figure.
const std::vector<Measures>& measures() {
    static const std::vector<Measures> all = {
        {"score", "score", [](const BotGame& g) { return static_cast<double>(g.score); }},
        {"moves", "moves", [](const BotGame& g) { return static_cast<double>(g.moves); }},
        {"seconds", "game seconds", [](const BotGame& g) { return g.seconds; }},
        {"highest", "highest value", [](const BotGame& g) { return static_cast<double>(g.highest); }},
        {"coins", "coins earned", [](const BotGame& g) { return static_cast<double>(g.coinsEarned()); }},
        {"magicBoxes", "magic boxes", [](const BotGame& g) { return static_cast<double>(g.magicBoxes); }},
        {"continuesTaken", "continues taken",
         [](const BotGame& g) { return static_cast<double>(g.continuesTaken); }},
        {"itemsUsed", "items used",
         [](const BotGame& g) {
             // Uses of the three items are added together, so the report doesn't tell them apart.
             return static_cast<double>(g.itemsUsed[0] + g.itemsUsed[1] + g.itemsUsed[2]);
         }},
        {"duckRewards", "duck rewards used",
         [](const BotGame& g) { return static_cast<double>(g.duckRewards); }},
    };
    return all;
}

// Writes one object per policy: the game count, then mean, median and 90th percentile of each
// measure, then the fragment from courseJson.
std::string summaryJson(const std::vector<Series>& series, const std::vector<BotGame>& tasks) {
    std::ostringstream out;
    out << "{";
    for (size_t i = 0; i < series.size(); ++i) {
        out << (i ? "," : "") << "\n        \"" << series[i].policy
            << "\": {\"games\": " << series[i].games.size();
        for (const Measures& m : measures()) {
            const std::vector<double> v = valuesOf(series[i], m.measure);
            out << ", \"" << m.key << "\": {\"mean\": " << mean(v) << ", \"median\": " << quantile(v, 0.5)
                << ", \"p90\": " << quantile(v, 0.9) << "}";
        }
        out << courseJson(series[i], tasks) << "}";
    }
    out << "\n    }";
    return out.str();
}

// ---------------------------------------------------------------- task levels

// Task games apart from the normal ones: the report counts them on their own.
std::pair<std::vector<BotGame>, std::vector<BotGame>> splitTasks(const std::vector<BotGame>& games) {
    // Returns copies, normal games first and tasks second. Series built from either vector point
    // into these copies, so the caller has to keep them while the series are in use.
    std::vector<BotGame> normal, tasks;
    for (const BotGame& game : games) (game.task ? tasks : normal).push_back(game);
    return {normal, tasks};
}

// Tasks of one kind (one task number, one policy, or all of them) and what came of them.
struct TaskCount {
    std::string name;
    // Losses aren't stored; the JSON and HTML writers work them out as played minus won.
    int played = 0, won = 0;
    std::vector<double> moves;  // sorted
};

// Every game passed in must have its `task` set, as those from splitTasks do, since it is read
// without a check. `counts` chooses which of them belong to this row.
TaskCount countTasks(const std::vector<BotGame>& tasks, const std::string& name,
                     const std::function<bool(const BotGame&)>& counts) {
    TaskCount count{name, 0, 0, {}};
    for (const BotGame& game : tasks) {
        if (!counts(game)) continue;
        ++count.played;
        count.won += game.task->won;
        count.moves.push_back(game.moves);
    }
    // Sorted for the quantiles that the writers take from it.
    std::sort(count.moves.begin(), count.moves.end());
    return count;
}

// Counts every task, including any whose number has no row in tasksByNumber, so the total may
// exceed the sum of those rows.
TaskCount allTasks(const std::vector<BotGame>& tasks) {
    return countTasks(tasks, "all", [](const BotGame&) { return true; });
}

// The first, second and third task of a day.
std::vector<TaskCount> tasksByNumber(const std::vector<BotGame>& tasks) {
    // A row is made for each number even if no such task was played; it then shows zeros.
    constexpr int kTaskNumbers = 3;
    std::vector<TaskCount> counts;
    for (int number = 1; number <= kTaskNumbers; ++number)
        counts.push_back(countTasks(tasks, std::to_string(number),
                                    [number](const BotGame& g) { return g.task->number == number; }));
    return counts;
}

// The policies that played tasks, in the order they first did.
std::vector<TaskCount> tasksByPolicy(const std::vector<BotGame>& tasks) {
    std::vector<TaskCount> counts;
    // Uses seriesOf just for the policy names in order of first appearance; the counting goes over
    // all the tasks again.
    for (const Series& s : seriesOf(tasks))
        counts.push_back(countTasks(tasks, s.policy, [&](const BotGame& g) { return g.policy == s.policy; }));
    return counts;
}

// The totals for all tasks stand directly in the object, followed by the two groupings and the
// list of games. Without tasks the totals are 0 and "byPolicy" and "games" are empty.
std::string tasksJson(const std::vector<BotGame>& tasks) {
    std::ostringstream out;
    // Writes the members without braces, so that they can stand both at the top level and inside
    // the braces that `group` adds.
    const auto counts = [&](const TaskCount& c) {
        out << "\"played\": " << c.played << ", \"won\": " << c.won << ", \"lost\": " << c.played - c.won
            << ", \"moves\": {\"mean\": " << mean(c.moves) << ", \"median\": " << quantile(c.moves, 0.5)
            << ", \"p90\": " << quantile(c.moves, 0.9) << "}";
    };
    const auto group = [&](const char* key, const std::vector<TaskCount>& groups) {
        out << ",\n        \"" << key << "\": {";
        for (size_t i = 0; i < groups.size(); ++i) {
            out << (i ? ", " : "") << "\"" << groups[i].name << "\": {";
            counts(groups[i]);
            out << "}";
        }
        out << "}";
    };
    out << "{";
    counts(allTasks(tasks));
    group("byNumber", tasksByNumber(tasks));
    group("byPolicy", tasksByPolicy(tasks));
    out << ",\n        \"games\": [";
    for (size_t i = 0; i < tasks.size(); ++i) out << (i ? "," : "") << "\n            " << tasks[i].toJson();
    out << "\n        ]\n    }";
    return out.str();
}

std::string tasksHtml(const std::vector<BotGame>& tasks) {
    std::ostringstream out;
    out << "<h2>Task levels</h2>\n<p>Played from the calendar while a normal game waited, and kept out of "
           "the figures above: by the task's number in its day, by the policy that played it, and in "
           "all. Moves per task: mean, with the median in brackets.</p>\n"
           "<table><tr><th>tasks</th><th>played</th><th>won</th><th>lost</th><th>moves</th></tr>\n";
    // The rows come by number, then by policy, then the total. The number rows are renamed here
    // for display, while the JSON keeps the bare number as its key.
    std::vector<TaskCount> rows = tasksByNumber(tasks);
    for (TaskCount& c : rows) c.name = "task " + c.name;
    for (const TaskCount& c : tasksByPolicy(tasks)) rows.push_back(c);
    rows.push_back(allTasks(tasks));
    for (const TaskCount& c : rows)
        out << "<tr><td>" << c.name << "</td><td>" << c.played << "</td><td>" << c.won << "</td><td>"
            << c.played - c.won << "</td><td>" << Chart::number(mean(c.moves)) << " ("
            << Chart::number(quantile(c.moves, 0.5)) << ")</td></tr>\n";
    out << "</table>\n";
    return out.str();
}

// `file` has to be the name under which writeReport saves the chart, since the page links to it by
// that name. The caption also serves as the image's alt text.
struct Plot {
    const char* file;
    const char* caption;
};
// The order here is the order on the page; it is independent of the order in which writeReport
// draws the charts.
constexpr Plot kPlots[] = {
    {"score.png",
     "Score distribution: the share of games per score band, one outline per policy, on a log scale so "
     "that each policy's shape keeps its room."},
    {"length.png",
     "Game length in game seconds (from the first piece to the end screen), at the bot's pace, on a log "
     "scale."},
    {"survival.png",
     "Games still going: the share of each policy's games that placed at least so many pieces."},
    {"difficulty.png",
     "Free stations by move, the difficulty curve: the mean number of free stations when a move is due, over "
     "the games still going (drawn while at least a tenth of them are)."},
    {"ends.png",
     "What filled the board: the last piece placed before the game ended (a game that took the continue "
     "counts its second full board)."},
    {"highest.png", "Highest die value reached in a game."},
    {"firstmove.png",
     "The first move at which each die value appears on the board: the bar is the median over the games that "
     "reached the value, the whisker their middle half."},
    {"coins.png",
     "Coins earned per game (merged coin dice, chains of merges and the end bonus), on a log scale."},
    {"coinflow.png",
     "Where coins come from and go: coins earned per game by source (stacked), and beside them those spent "
     "in "
     "the item shop."},
    {"policies.png",
     "The policies side by side: scores as boxes on a log scale (middle half of the games, the line the "
     "median, whiskers to the 5th and 95th percentiles, the dot the mean)."},
};

// A policy's best, median and worst game (by score) that kept a replay, with the replay's path and
// the command line that plays it again.
struct Watch {
    const char* which;
    // Not owned: it points to the same game as the series does.
    const BotGame* game;
    std::string file, command;
};

// Returns three entries, or none when no game of the policy kept a replay.
std::vector<Watch> watchesOf(const Series& s, const std::string& dataDir) {
    std::vector<const BotGame*> kept;
    for (const BotGame* g : s.games)
        if (!g->replay.empty()) kept.push_back(g);
    // Highest score first. The stable sort leaves games with equal scores in the order they were
    // played, so the picks don't change from one run of the report to the next.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const BotGame* a, const BotGame* b) { return a->score > b->score; });
    std::vector<Watch> watches;
    if (kept.empty()) return watches;
    // With four replays the median is place 2, the third best, so an even count takes the lower of
    // the two middle games. With a single replay all three picks are that same game.
    const std::pair<const char*, const BotGame*> picks[] = {
        {"best", kept.front()}, {"median", kept[kept.size() / 2]}, {"worst", kept.back()}};
    for (const auto& [which, game] : picks) {
        // Made absolute so that the command and the link work from whatever folder they are used
        // in, not just the one the report was written from.
        const std::string file = fs::absolute(fs::path(dataDir) / game->replay).string();
        watches.push_back({which, game, file, "dicejar --replay " + file});
    }
    return watches;
}

std::string replaysJson(const std::vector<Series>& series, const std::string& dataDir) {
    std::ostringstream out;
    out << "{";
    for (size_t i = 0; i < series.size(); ++i) {
        out << (i ? "," : "") << "\n        \"" << series[i].policy << "\": {";
        // A policy without replays still gets its key, with an empty object.
        const std::vector<Watch> watches = watchesOf(series[i], dataDir);
        for (size_t k = 0; k < watches.size(); ++k) {
            // The path and command go through a JSON writer because they may hold quotes or
            // backslashes, which have to be escaped. Each pick gets a buffer of its own, which is
            // then placed in the hand-written text around it.
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
            w.StartObject();
            w.Key("game");
            w.Int(watches[k].game->index);
            w.Key("score");
            w.Int(watches[k].game->score);
            w.Key("file");
            w.String(watches[k].file.c_str());
            w.Key("command");
            w.String(watches[k].command.c_str());
            w.EndObject();
            out << (k ? ", " : "") << "\"" << watches[k].which << "\": " << buffer.GetString();
        }
        out << "}";
    }
    out << "\n    }";
    return out.str();
}

// One row per pick, so a policy without replays has no rows here.
std::string replaysHtml(const std::vector<Series>& series, const std::string& dataDir) {
    std::ostringstream out;
    out << "<h2>Games to watch again</h2>\n<table><tr><th>policy</th><th>game</th><th>score</th>"
           "<th>replay</th></tr>\n";
    for (const Series& s : series)
        for (const Watch& w : watchesOf(s, dataDir))
            out << "<tr><td>" << s.policy << " (" << w.which << ")</td><td>" << w.game->index << "</td><td>"
                << w.game->score << "</td><td style=\"text-align:left\"><a href=\"file://" << w.file << "\">"
                << fs::path(w.file).filename().string() << "</a><br><code>" << w.command
                << "</code></td></tr>\n";
    out << "</table>\n";
    return out.str();
}

// Puts the page together as one string. `games` is the number of normal games; tasks are passed
// separately and shown in a section of their own.
std::string htmlOf(const std::vector<Series>& series, size_t games, const std::vector<BotGame>& tasks,
                   uint32_t seed, const std::string& dataDir) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Dice Jar balance report</title>\n"
           "<style>body{font-family:sans-serif;max-width:760px;margin:2em auto;color:#222}"
           "table{border-collapse:collapse}td,th{padding:4px 10px;border-bottom:1px solid "
           "#ddd;text-align:right}"
           "th:first-child,td:first-child{text-align:left}img{display:block;margin:1em 0 0.3em}"
           "p.c{color:#555;margin-top:0}</style></head><body>\n"
        << "<h1>Dice Jar balance report</h1>\n<p>" << games << " games played by the bot, seed " << seed
        << ". Means, with the median in brackets.</p>\n<table><tr><th>policy</th><th>games</th>";
    for (const Measures& m : measures()) out << "<th>" << m.title << "</th>";
    out << "</tr>\n";
    for (const Series& s : series) {
        out << "<tr><td>" << s.policy << "</td><td>" << s.games.size() << "</td>";
        // Goes through the same list as the headings above, which keeps each figure under its
        // title.
        for (const Measures& m : measures()) {
            const std::vector<double> v = valuesOf(s, m.measure);
            out << "<td>" << Chart::number(mean(v)) << " (" << Chart::number(quantile(v, 0.5)) << ")</td>";
        }
        out << "</tr>\n";
    }
    // The pace is rounded to a tenth, so 2.17 s reads as 2.2.
    out << "</table>\n<p>Game seconds are at the bot's pace: it places a piece every "
        << Chart::number(std::round(secondsPerMove(series) * 10) / 10)
        << " s of game time on average, with a quick flick and no more thought than the game's own delays "
           "allow. A person takes longer over a move, so a game of as many moves lasts longer than its game "
           "minutes here.</p>\n";
    // The images are named without a folder, so the page finds them as long as it lies beside
    // them.
    for (const Plot& plot : kPlots)
        out << "<img src=\"" << plot.file << "\" width=\"" << Chart::kWidth << "\" height=\""
            << Chart::kHeight << "\" alt=\"" << plot.caption << "\">\n<p class=\"c\">" << plot.caption
            << "</p>\n";
    out << courseHtml(series, tasks);
    out << tasksHtml(tasks);
    out << replaysHtml(series, dataDir);
    out << "<p>Every game is in report.json.</p>\n</body></html>\n";
    return out.str();
}

}  // namespace

std::string summaryText(const std::vector<BotGame>& all, double seconds, int jobs) {
    // `games` has to live until the loop below is done, because the series point into it.
    const auto [games, tasks] = splitTasks(all);
    std::ostringstream out;
    out << "bot: " << games.size() << " games in " << Chart::number(seconds) << " s with " << jobs
        << (jobs == 1 ? " process\n" : " processes\n");
    for (const Series& s : seriesOf(games)) {
        // The places in measures() for score and moves.
        const std::vector<double> score = valuesOf(s, measures()[0].measure);
        const std::vector<double> moves = valuesOf(s, measures()[1].measure);
        out << "  " << s.policy << ": " << s.games.size() << " games, score mean "
            << Chart::number(mean(score)) << " median " << Chart::number(quantile(score, 0.5))
            << ", moves mean " << Chart::number(mean(moves)) << "\n";
    }
    // The task line is left out when no tasks were played.
    if (!tasks.empty()) {
        const TaskCount c = allTasks(tasks);
        out << "  tasks: " << c.played << " played, " << c.won << " won, moves mean "
            << Chart::number(mean(c.moves)) << "\n";
    }
    return out.str();
}

// `dir` must exist already, since opening a file stream creates no folders. Returns true once the
// JSON, every chart and the page have been written.
bool writeReport(const std::string& dir, const std::vector<BotGame>& all, uint32_t seed,
                 const std::string& dataDir) {
    const auto [games, tasks] = splitTasks(all);
    const fs::path folder(dir);
    // Points into `games` above, which lives until the function returns.
    const std::vector<Series> series = seriesOf(games);
    {
        // The inner block closes report.json before any chart is drawn.
        std::ofstream json(folder / "report.json", std::ios::trunc);
        json << "{\n    \"seed\": " << seed << ",\n    \"summary\": " << summaryJson(series, tasks)
             << ",\n    \"games\": [";
        for (size_t i = 0; i < games.size(); ++i) json << (i ? "," : "") << "\n        " << games[i].toJson();
        json << "\n    ],\n    \"tasks\": " << tasksJson(tasks)
             << ",\n    \"replays\": " << replaysJson(series, dataDir) << "\n}\n";
        // A failed write leaves the stream in a failed state, so one check after the flush covers
        // everything written before it. On failure no chart or page is made.
        if (!json.flush()) return false;
    }
    const Measure score = measures()[0].measure;
    // The && chain stops at the first chart that can't be saved, and the ones after it aren't
    // drawn. Their order matters for nothing else, as each chart is drawn from the games alone.
    bool ok = histogram(folder / "score.png", "Score distribution", "score (log scale)", series, score,
                        Axis::Log) &&
              histogram(folder / "length.png", "Game length", "game seconds (log scale)", series,
                        measures()[2].measure, Axis::Log) &&
              valueBars(folder / "highest.png", series) &&
              histogram(folder / "coins.png", "Coins per game", "coins earned (log scale)", series,
                        measures()[4].measure, Axis::Log) &&
              boxes(folder / "policies.png", "Policies side by side", "score (log scale)", series, score,
                    Axis::Log) &&
              survivalPlot(folder / "survival.png", series) &&
              difficultyPlot(folder / "difficulty.png", series) && endsPlot(folder / "ends.png", series) &&
              firstMovePlot(folder / "firstmove.png", series) &&
              coinFlowPlot(folder / "coinflow.png", series, tasks);
    // Written even if a chart failed, so the tables can still be read, though the function then
    // returns false.
    std::ofstream html(folder / "report.html", std::ios::trunc);
    html << htmlOf(series, games.size(), tasks, seed, dataDir);
    return ok && static_cast<bool>(html.flush());
}

}  // namespace dj
