#include "app/BotReport.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace dj {
namespace {

namespace fs = std::filesystem;

// The policies in the order the report shows them, with their colour.
struct Series {
    std::string policy;
    std::vector<const BotGame*> games;
};
struct Rgb {
    double r, g, b;
};
constexpr Rgb kColours[] = {{0.89, 0.35, 0.29}, {0.23, 0.51, 0.80}, {0.30, 0.69, 0.33}, {0.60, 0.40, 0.75}};

std::vector<Series> seriesOf(const std::vector<BotGame>& games) {
    std::vector<Series> series;
    for (const BotGame& game : games) {
        auto it = std::find_if(series.begin(), series.end(),
                               [&](const Series& s) { return s.policy == game.policy; });
        if (it == series.end()) it = series.insert(series.end(), Series{game.policy, {}});
        it->games.push_back(&game);
    }
    return series;
}

using Measure = std::function<double(const BotGame&)>;

std::vector<double> valuesOf(const Series& s, const Measure& measure) {
    std::vector<double> values;
    for (const BotGame* game : s.games) values.push_back(measure(*game));
    std::sort(values.begin(), values.end());
    return values;
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// The value below which this share of the sorted values lies.
double quantile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    const double at = share * static_cast<double>(sorted.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

// ---------------------------------------------------------------- plots

constexpr int kWidth = 720, kHeight = 400;
constexpr double kLeft = 70, kRight = 20, kTop = 66, kBottom = 56;

// A white picture with a title, axes and their names; `plot` draws inside the frame.
class Chart {
  public:
    Chart(const std::string& title, const std::string& xName, const std::string& yName)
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
        cairo_save(cr_);
        cairo_translate(cr_, 16, kTop + plotHeight() / 2);
        cairo_rotate(cr_, -M_PI / 2);
        text(yName, 0, 0, 0.5);
        cairo_restore(cr_);
    }
    ~Chart() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    static double plotWidth() { return kWidth - kLeft - kRight; }
    static double plotHeight() { return kHeight - kTop - kBottom; }
    cairo_t* cr() const { return cr_; }

    // Where a value lies on the axes, with x in [x0, x1] and y in [0, yMax].
    void setRange(double x0, double x1, double yMax) {
        x0_ = x0;
        x1_ = x1 > x0 ? x1 : x0 + 1;
        yMax_ = yMax > 0 ? yMax : 1;
    }
    double px(double x) const { return kLeft + (x - x0_) / (x1_ - x0_) * plotWidth(); }
    double py(double y) const { return kTop + plotHeight() - y / yMax_ * plotHeight(); }

    // Axes with about five labelled ticks on y; x ticks at the given values with their labels.
    // The legend sits between the title and the frame, right-aligned.
    void axes(const std::vector<std::pair<double, std::string>>& xTicks) {
        cairo_set_source_rgb(cr_, 0.85, 0.85, 0.85);
        cairo_set_line_width(cr_, 1);
        const double step = niceStep(yMax_ / 5);
        cairo_set_font_size(cr_, 11);
        for (double y = 0; y <= yMax_ + 1e-9; y += step) {
            cairo_set_source_rgb(cr_, 0.88, 0.88, 0.88);
            cairo_move_to(cr_, kLeft, py(y) + 0.5);
            cairo_line_to(cr_, kLeft + plotWidth(), py(y) + 0.5);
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
        cairo_set_font_size(cr_, 13);
    }

    void legend(const std::vector<Series>& series) {
        double x = kLeft + plotWidth() - 10;
        for (size_t i = series.size(); i-- > 0;) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr_, series[i].policy.c_str(), &extents);
            x -= extents.x_advance;
            cairo_set_source_rgb(cr_, 0.2, 0.2, 0.2);
            text(series[i].policy, x, kTop - 12, 0);
            x -= 18;
            colour(i, 0.85);
            cairo_rectangle(cr_, x, kTop - 22, 12, 12);
            cairo_fill(cr_);
            x -= 14;
        }
    }

    void colour(size_t series, double alpha) const {
        const Rgb& c = kColours[series % std::size(kColours)];
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
    }

    // `anchor` 0 left, 0.5 centred, 1 right of x.
    void text(const std::string& s, double x, double y, double anchor) const {
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, s.c_str(), &extents);
        cairo_move_to(cr_, x - extents.x_advance * anchor, y);
        cairo_show_text(cr_, s.c_str());
    }

    bool save(const fs::path& file) const {
        return cairo_surface_write_to_png(surface_, file.string().c_str()) == CAIRO_STATUS_SUCCESS;
    }

    static std::string number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, std::fabs(v - std::round(v)) < 1e-9 ? "%.0f" : "%.1f", v);
        return text;
    }
    // 1, 2 or 5 times a power of ten, at least `rough`.
    static double niceStep(double rough) {
        if (rough <= 0) return 1;
        const double power = std::pow(10, std::floor(std::log10(rough)));
        for (double m : {1.0, 2.0, 5.0, 10.0})
            if (m * power >= rough) return m * power;
        return 10 * power;
    }

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    double x0_ = 0, x1_ = 1, yMax_ = 1;
};

// The share of each policy's games in every bin, as outlined steps laid over each other.
bool histogram(const fs::path& file, const std::string& title, const std::string& xName,
               const std::vector<Series>& series, const Measure& measure) {
    constexpr int kBins = 30;
    double low = 0, high = 1;
    bool any = false;
    for (const Series& s : series)
        for (double v : valuesOf(s, measure)) {
            high = any ? std::max(high, v) : std::max(v, 1.0);
            low = any ? std::min(low, v) : std::min(v, 0.0);
            any = true;
        }
    const double width = Chart::niceStep((high - low) / kBins);
    low = std::floor(low / width) * width;
    const int bins = std::max(1, static_cast<int>(std::ceil((high - low) / width + 1e-9)) + 0);
    std::vector<std::vector<double>> shares;
    double top = 0;
    for (const Series& s : series) {
        std::vector<double> share(bins + 1, 0);
        for (double v : valuesOf(s, measure))
            share[std::min(bins, static_cast<int>((v - low) / width))] +=
                100.0 / static_cast<double>(s.games.size());
        top = std::max(top, *std::max_element(share.begin(), share.end()));
        shares.push_back(share);
    }
    Chart chart(title, xName, "% of games");
    chart.setRange(low, low + width * (bins + 1), top * 1.12);
    std::vector<std::pair<double, std::string>> ticks;
    const double tickStep = Chart::niceStep(width * (bins + 1) / 8);
    for (double x = std::ceil(low / tickStep) * tickStep; x <= low + width * (bins + 1); x += tickStep)
        ticks.emplace_back(x, Chart::number(x));
    chart.axes(ticks);
    cairo_t* cr = chart.cr();
    for (size_t i = 0; i < shares.size(); ++i) {
        for (int b = 0; b <= bins; ++b) {
            const double x0 = chart.px(low + width * b), x1 = chart.px(low + width * (b + 1));
            chart.colour(i, 0.25);
            cairo_rectangle(cr, x0, chart.py(shares[i][b]), x1 - x0, chart.py(0) - chart.py(shares[i][b]));
            cairo_fill(cr);
        }
        chart.colour(i, 1);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, chart.px(low), chart.py(0));
        for (int b = 0; b <= bins; ++b) {
            cairo_line_to(cr, chart.px(low + width * b), chart.py(shares[i][b]));
            cairo_line_to(cr, chart.px(low + width * (b + 1)), chart.py(shares[i][b]));
        }
        cairo_line_to(cr, chart.px(low + width * (bins + 1)), chart.py(0));
        cairo_stroke(cr);
    }
    chart.legend(series);
    return chart.save(file);
}

// For each value 1..7, the share of each policy's games whose highest die was that value.
bool valueBars(const fs::path& file, const std::vector<Series>& series) {
    constexpr int kValues = BoardModel::kMagicBox;
    Chart chart("Highest value reached", "highest die value in the game (7 = magic box)", "% of games");
    std::vector<std::array<double, kValues + 1>> shares;
    double top = 0;
    for (const Series& s : series) {
        std::array<double, kValues + 1> share{};
        for (const BotGame* game : s.games)
            share[std::clamp(game->highest, 0, kValues)] += 100.0 / static_cast<double>(s.games.size());
        top = std::max(top, *std::max_element(share.begin(), share.end()));
        shares.push_back(share);
    }
    chart.setRange(0.5, kValues + 0.5, top * 1.12);
    std::vector<std::pair<double, std::string>> ticks;
    for (int v = 1; v <= kValues; ++v) ticks.emplace_back(v, std::to_string(v));
    chart.axes(ticks);
    const double group = 0.8, bar = group / static_cast<double>(std::max<size_t>(1, series.size()));
    for (size_t i = 0; i < shares.size(); ++i)
        for (int v = 1; v <= kValues; ++v) {
            const double x0 = chart.px(v - group / 2 + bar * static_cast<double>(i));
            const double x1 = chart.px(v - group / 2 + bar * static_cast<double>(i + 1));
            chart.colour(i, 0.9);
            cairo_rectangle(chart.cr(), x0, chart.py(shares[i][v]), x1 - x0 - 1,
                            chart.py(0) - chart.py(shares[i][v]));
            cairo_fill(chart.cr());
        }
    chart.legend(series);
    return chart.save(file);
}

// One box per policy and measure: the middle half of the games, the median, whiskers to the 5th and
// 95th percentiles, and the mean as a dot.
bool boxes(const fs::path& file, const std::string& title, const std::string& yName,
           const std::vector<Series>& series, const Measure& measure) {
    Chart chart(title, "policy", yName);
    double top = 1;
    for (const Series& s : series) top = std::max(top, quantile(valuesOf(s, measure), 0.95));
    chart.setRange(0.5, static_cast<double>(series.size()) + 0.5, top * 1.1);
    std::vector<std::pair<double, std::string>> ticks;
    for (size_t i = 0; i < series.size(); ++i)
        ticks.emplace_back(static_cast<double>(i + 1),
                           series[i].policy + " (" + std::to_string(series[i].games.size()) + ")");
    chart.axes(ticks);
    cairo_t* cr = chart.cr();
    for (size_t i = 0; i < series.size(); ++i) {
        const std::vector<double> v = valuesOf(series[i], measure);
        const double x = static_cast<double>(i + 1);
        const double half = 0.25 * (chart.px(1) - chart.px(0));
        const double q1 = chart.py(quantile(v, 0.25)), q3 = chart.py(quantile(v, 0.75));
        chart.colour(i, 0.35);
        cairo_rectangle(cr, chart.px(x) - half, q3, 2 * half, q1 - q3);
        cairo_fill(cr);
        chart.colour(i, 1);
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, chart.px(x) - half, q3, 2 * half, q1 - q3);
        cairo_move_to(cr, chart.px(x) - half, chart.py(quantile(v, 0.5)));
        cairo_line_to(cr, chart.px(x) + half, chart.py(quantile(v, 0.5)));
        cairo_move_to(cr, chart.px(x), q3);
        cairo_line_to(cr, chart.px(x), chart.py(quantile(v, 0.95)));
        cairo_move_to(cr, chart.px(x), q1);
        cairo_line_to(cr, chart.px(x), chart.py(quantile(v, 0.05)));
        cairo_stroke(cr);
        cairo_arc(cr, chart.px(x), chart.py(mean(v)), 4, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_fill(cr);
    }
    return chart.save(file);
}

// ---------------------------------------------------------------- numbers

struct Measures {
    const char* key;
    const char* title;
    Measure measure;
};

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
             return static_cast<double>(g.itemsUsed[0] + g.itemsUsed[1] + g.itemsUsed[2]);
         }},
        {"duckRewards", "duck rewards used",
         [](const BotGame& g) { return static_cast<double>(g.duckRewards); }},
    };
    return all;
}

std::string summaryJson(const std::vector<Series>& series) {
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
        out << "}";
    }
    out << "\n    }";
    return out.str();
}

// ---------------------------------------------------------------- task levels

// Task games apart from the normal ones: the report counts them on their own.
std::pair<std::vector<BotGame>, std::vector<BotGame>> splitTasks(const std::vector<BotGame>& games) {
    std::vector<BotGame> normal, tasks;
    for (const BotGame& game : games) (game.task ? tasks : normal).push_back(game);
    return {normal, tasks};
}

// Tasks of one kind (one task number, one policy, or all of them) and what came of them.
struct TaskCount {
    std::string name;
    int played = 0, won = 0;
    std::vector<double> moves;  // sorted
};

TaskCount countTasks(const std::vector<BotGame>& tasks, const std::string& name,
                     const std::function<bool(const BotGame&)>& counts) {
    TaskCount count{name, 0, 0, {}};
    for (const BotGame& game : tasks) {
        if (!counts(game)) continue;
        ++count.played;
        count.won += game.task->won;
        count.moves.push_back(game.moves);
    }
    std::sort(count.moves.begin(), count.moves.end());
    return count;
}

TaskCount allTasks(const std::vector<BotGame>& tasks) {
    return countTasks(tasks, "all", [](const BotGame&) { return true; });
}

// The first, second and third task of a day.
std::vector<TaskCount> tasksByNumber(const std::vector<BotGame>& tasks) {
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
    for (const Series& s : seriesOf(tasks))
        counts.push_back(countTasks(tasks, s.policy, [&](const BotGame& g) { return g.policy == s.policy; }));
    return counts;
}

std::string tasksJson(const std::vector<BotGame>& tasks) {
    std::ostringstream out;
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

struct Plot {
    const char* file;
    const char* caption;
};
constexpr Plot kPlots[] = {
    {"score.png", "Score distribution: the share of games per score band, one outline per policy."},
    {"length.png", "Game length in game seconds (from the first piece to the end screen)."},
    {"highest.png", "Highest die value reached in a game."},
    {"coins.png", "Coins earned per game (merged coin dice, chains of merges and the end bonus)."},
    {"policies.png",
     "The policies side by side: scores as boxes (middle half of the games, the line the median, "
     "whiskers to the 5th and 95th percentiles, the dot the mean)."},
};

// A policy's best, median and worst game (by score) that kept a replay, with the replay's path and
// the command line that plays it again.
struct Watch {
    const char* which;
    const BotGame* game;
    std::string file, command;
};

std::vector<Watch> watchesOf(const Series& s, const std::string& dataDir) {
    std::vector<const BotGame*> kept;
    for (const BotGame* g : s.games)
        if (!g->replay.empty()) kept.push_back(g);
    std::stable_sort(kept.begin(), kept.end(), [](const BotGame* a, const BotGame* b) { return a->score > b->score; });
    std::vector<Watch> watches;
    if (kept.empty()) return watches;
    const std::pair<const char*, const BotGame*> picks[] = {
        {"best", kept.front()}, {"median", kept[kept.size() / 2]}, {"worst", kept.back()}};
    for (const auto& [which, game] : picks) {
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
        const std::vector<Watch> watches = watchesOf(series[i], dataDir);
        for (size_t k = 0; k < watches.size(); ++k) {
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

std::string replaysHtml(const std::vector<Series>& series, const std::string& dataDir) {
    std::ostringstream out;
    out << "<h2>Games to watch again</h2>\n<table><tr><th>policy</th><th>game</th><th>score</th>"
           "<th>replay</th></tr>\n";
    for (const Series& s : series)
        for (const Watch& w : watchesOf(s, dataDir))
            out << "<tr><td>" << s.policy << " (" << w.which << ")</td><td>" << w.game->index << "</td><td>"
                << w.game->score << "</td><td style=\"text-align:left\"><a href=\"file://" << w.file << "\">"
                << fs::path(w.file).filename().string() << "</a><br><code>" << w.command << "</code></td></tr>\n";
    out << "</table>\n";
    return out.str();
}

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
        for (const Measures& m : measures()) {
            const std::vector<double> v = valuesOf(s, m.measure);
            out << "<td>" << Chart::number(mean(v)) << " (" << Chart::number(quantile(v, 0.5)) << ")</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";
    for (const Plot& plot : kPlots)
        out << "<img src=\"" << plot.file << "\" width=\"" << kWidth << "\" height=\"" << kHeight
            << "\" alt=\"" << plot.caption << "\">\n<p class=\"c\">" << plot.caption << "</p>\n";
    out << tasksHtml(tasks);
    out << replaysHtml(series, dataDir);
    out << "<p>Every game is in report.json.</p>\n</body></html>\n";
    return out.str();
}

}  // namespace

std::string summaryText(const std::vector<BotGame>& all, double seconds, int jobs) {
    const auto [games, tasks] = splitTasks(all);
    std::ostringstream out;
    out << "bot: " << games.size() << " games in " << Chart::number(seconds) << " s with " << jobs
        << (jobs == 1 ? " process\n" : " processes\n");
    for (const Series& s : seriesOf(games)) {
        const std::vector<double> score = valuesOf(s, measures()[0].measure);
        const std::vector<double> moves = valuesOf(s, measures()[1].measure);
        out << "  " << s.policy << ": " << s.games.size() << " games, score mean "
            << Chart::number(mean(score)) << " median " << Chart::number(quantile(score, 0.5))
            << ", moves mean " << Chart::number(mean(moves)) << "\n";
    }
    if (!tasks.empty()) {
        const TaskCount c = allTasks(tasks);
        out << "  tasks: " << c.played << " played, " << c.won << " won, moves mean "
            << Chart::number(mean(c.moves)) << "\n";
    }
    return out.str();
}

bool writeReport(const std::string& dir, const std::vector<BotGame>& all, uint32_t seed,
                 const std::string& dataDir) {
    const auto [games, tasks] = splitTasks(all);
    const fs::path folder(dir);
    const std::vector<Series> series = seriesOf(games);
    {
        std::ofstream json(folder / "report.json", std::ios::trunc);
        json << "{\n    \"seed\": " << seed << ",\n    \"summary\": " << summaryJson(series)
             << ",\n    \"games\": [";
        for (size_t i = 0; i < games.size(); ++i) json << (i ? "," : "") << "\n        " << games[i].toJson();
        json << "\n    ],\n    \"tasks\": " << tasksJson(tasks) << ",\n    \"replays\": " << replaysJson(series, dataDir)
             << "\n}\n";
        if (!json.flush()) return false;
    }
    const Measure score = measures()[0].measure;
    bool ok =
        histogram(folder / "score.png", "Score distribution", "score", series, score) &&
        histogram(folder / "length.png", "Game length", "game seconds", series, measures()[2].measure) &&
        valueBars(folder / "highest.png", series) &&
        histogram(folder / "coins.png", "Coins per game", "coins earned", series, measures()[4].measure) &&
        boxes(folder / "policies.png", "Policies side by side", "score", series, score);
    std::ofstream html(folder / "report.html", std::ios::trunc);
    html << htmlOf(series, games.size(), tasks, seed, dataDir);
    return ok && static_cast<bool>(html.flush());
}

}  // namespace dj
