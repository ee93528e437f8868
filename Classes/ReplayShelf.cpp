#include "Classes/ReplayShelf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "Classes/ReplayFile.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/StoreFiles.h"

namespace fs = std::filesystem;

namespace {
// The score is the name's last part: "<time>-<score>.json" ("<time>_<n>-<score>.json" when two games
// ended in the same second).
int scoreOf(const fs::path& path) {
    const std::string stem = path.stem().string();
    const size_t dash = stem.rfind('-');
    return dash == std::string::npos ? 0 : std::atoi(stem.c_str() + dash + 1);
}

bool placedSomething(const ReplayFile& file) {
    return std::any_of(file.steps.begin(), file.steps.end(),
                       [](const OneStepData& s) { return s.FstPos != "-1"; });
}

void prune(const std::string& folder) {
    std::vector<std::string> kept = ReplayShelf::list(folder);
    if (kept.size() <= ReplayShelf::kLast + ReplayShelf::kBest) return;
    std::vector<std::string> older(kept.begin(), kept.end() - ReplayShelf::kLast);
    // Best first; among equal scores the earlier game stays.
    std::stable_sort(older.begin(), older.end(),
                     [](const std::string& a, const std::string& b) { return scoreOf(a) > scoreOf(b); });
    std::error_code error;
    for (size_t i = ReplayShelf::kBest; i < older.size(); ++i) fs::remove(older[i], error);
}
}  // namespace

std::string ReplayShelf::nameFor(int64_t date, int score) {
    const auto when = static_cast<std::time_t>(date);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return std::string(name) + "-" + std::to_string(score) + ".json";
}

std::vector<std::string> ReplayShelf::list(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path().string());
    // The names start with the time, so their order is the games' order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReplayShelf::keep(const std::string& folder, const ReplayFile& file) {
    std::error_code error;
    fs::create_directories(folder, error);
    std::string name = nameFor(file.date, std::max(file.score, 0));
    // A second game in the same second gets its own name, still in order.
    for (int n = 1; fs::exists(fs::path(folder) / name); ++n) {
        const std::string base = nameFor(file.date, std::max(file.score, 0));
        const size_t dash = base.find('-');
        name = base.substr(0, dash) + "_" + std::to_string(n) + base.substr(dash);
    }
    const fs::path path = fs::path(folder) / name;
    // Never through a link planted at the name or its temp file. A throwaway folder's name is new, and
    // nobody reads it before the run is over: no temp file and rename.
    const bool throwaway = eng::Settings::getInstance().inThrowawayFolder();
    const std::string text = file.toJson();
    if (const eng::DiskError failed = throwaway ? eng::overwriteFile(path.string(), text)
                                                : eng::replaceFile(path.string(), text, false)) {
        LOG_WARN("replays: the game is not kept: %s", failed.text().c_str());
        return "";
    }
    // A throwaway folder (the bot's players) keeps every game: the bot checks each one's replay after
    // the run, and the folder goes with it.
    if (!throwaway) prune(folder);
    return path.string();
}

std::string ReplayShelf::find(const std::string& folder, int score, int64_t date) {
    std::string nearest;
    int64_t distance = 0;
    for (const std::string& path : list(folder)) {
        if (scoreOf(path) != score) continue;
        std::tm utc{};
        if (!strptime(fs::path(path).stem().string().substr(0, 16).c_str(), "%Y%m%dT%H%M%SZ", &utc)) continue;
        const int64_t away = std::llabs(static_cast<int64_t>(timegm(&utc)) - date);
        if (nearest.empty() || away < distance) {
            nearest = path;
            distance = away;
        }
    }
    return nearest;
}

std::string ReplayShelf::keepRunningGame(int score) {
    const ReplayFile file = ReplayFile::ofRunningGame(score, eng::WallClock::get().nowSeconds());
    if (!placedSomething(file)) return "";
    const std::string& writable = eng::FileUtils::getInstance().getWritablePath();
    if (writable.empty()) return "";
    return keep(writable + "replays", file);
}
