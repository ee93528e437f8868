// Start-up to the first interactive hall frame, headless, from a fresh and from a warm data folder,
// the resident memory after a minute of play, how fast a minute of play runs headless and with
// --no-render, and the peak memory of such a run in a process of its own. The application runs
// in-process through the same launcher the binary uses (offscreen GL or none, virtual time).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/GameScene.h"
#include "Classes/GameState.h"
#include "Classes/Station.h"
#include "app/App.h"
#include "app/Driver.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "engine/core/Director.h"
#include "engine/platform/Memory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long kFrameCap = 600;  // 10 s of game time: the loading scene never takes that long

struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "dicejar-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    std::string path;
};

bool hallIsRunning() {
    return dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()) != nullptr;
}

long peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// What the benchmark's own script commands write down.
struct Probe {
    Clock::time_point launched;
    double hallSeconds = -1;  // real seconds from launch to the hall's first frame
    long residentKb = 0;
    double playSeconds = -1;  // real seconds the last `play` took
};

dj::CommandTable benchCommands(Probe& probe) {
    dj::CommandTable table = dj::makeCommandTable();

    dj::ScriptCommand untilHall;
    untilHall.usage = "untilHall";
    untilHall.run = [&probe](const dj::ScriptCommand::Args&, dj::ScriptContext& context) {
        for (long frame = 0; !hallIsRunning(); ++frame) {
            if (frame == kFrameCap) return std::string("the hall did not come");
            context.driver().frames(1);
        }
        probe.hallSeconds = std::chrono::duration<double>(Clock::now() - probe.launched).count();
        return std::string();
    };
    table.add("untilHall", std::move(untilHall));

    // Drops the tray piece on the first free station every 0.7 s for S seconds (a piece that is not
    // there, behind a popup, is skipped).
    dj::ScriptCommand play;
    play.usage = "play S";
    play.args = {dj::ScriptCommand::Arg::Seconds};
    play.required = 1;
    play.run = [place = *table.find("place"), &probe](const dj::ScriptCommand::Args& a,
                                                      dj::ScriptContext& context) {
        const Clock::time_point start = Clock::now();
        const long turns = static_cast<long>(std::stod(a[0]) / 0.7);
        for (long i = 0; i < turns; ++i) {
            for (const auto& station : GameState::getInstance()->stations)
                if (!GameState::getInstance()->boardDice.isTaken(station->getTag())) {
                    place.run({std::to_string(station->getTag())}, context);
                    break;
                }
            context.driver().advance(0.7 - 0.3);  // the drag itself takes 0.3 s
        }
        probe.playSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        return std::string();
    };
    table.add("play", std::move(play));

    dj::ScriptCommand memory;
    memory.usage = "memory";
    memory.run = [&probe](const dj::ScriptCommand::Args&, dj::ScriptContext&) {
        probe.residentKb = eng::residentKiB();
        return std::string();
    };
    table.add("memory", std::move(memory));
    return table;
}

constexpr int64_t kDay = 86'400;

dj::Options headlessOptions(const std::string& dataDir,
                            eng::RunConfig::RenderMode mode = eng::RunConfig::RenderMode::Headless,
                            int64_t daysLater = 0) {
    dj::Options options;
    options.config.renderMode = mode;
    options.config.ads = eng::RunConfig::Ads::Reward;
    options.config.mute = true;
    options.config.dataDir = dataDir;
    options.config.resourcesDir = DJ_RESOURCES;
    options.now = 1'700'000'000 + daysLater * kDay;
    options.seed = 1;
    options.logLevel = eng::LogLevel::Error;
    return options;
}

// One launch running `script`; false (with the benchmark marked as failed) when it did not end well.
bool launch(benchmark::State& state, const std::string& dataDir, const std::string& script, Probe& probe,
            eng::RunConfig::RenderMode mode = eng::RunConfig::RenderMode::Headless, int64_t daysLater = 0) {
    // A new process would start with a fresh game state; the previous launch's tutorial must not carry over.
    GameState::getInstance()->tutorialStep = -1;
    dj::Options options = headlessOptions(dataDir, mode, daysLater);
    eng::Log::setLevel(options.logLevel);
    dj::CommandTable table = benchCommands(probe);
    dj::ParsedScript parsed = dj::parseScript(script, table, options.config);
    if (parsed.error) {
        state.SkipWithError(parsed.error->text().c_str());
        return false;
    }
    AppDelegate application;
    dj::App app(application, options);
    probe.launched = Clock::now();
    if (app.run(parsed.lines, table) != 0 || probe.hallSeconds < 0) {
        state.SkipWithError("the launch failed");
        return false;
    }
    return true;
}

void BM_StartupToInteractiveHall(benchmark::State& state) {
    const bool warm = state.range(0) == 1;
    TempFolder warmFolder;
    if (warm) {
        Probe first;
        if (!launch(state, warmFolder.path, "untilHall\nquit\n", first)) return;
    }
    for (auto _ : state) {
        TempFolder fresh;
        Probe probe;
        if (!launch(state, warm ? warmFolder.path : fresh.path, "untilHall\nquit\n", probe)) return;
        state.SetIterationTime(probe.hallSeconds);
    }
    state.SetLabel(warm ? "warm data folder" : "fresh data folder");
}
BENCHMARK(BM_StartupToInteractiveHall)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ResidentMemoryAfterAMinuteOfPlay(benchmark::State& state) {
    for (auto _ : state) {
        TempFolder folder;
        Probe probe;
        if (!launch(state, folder.path,
                    "untilHall\nplay " + std::to_string(state.range(0)) + "\nmemory\nquit\n", probe))
            return;
        state.counters["rss_MB"] = static_cast<double>(probe.residentKb) / 1024.0;
    }
}
BENCHMARK(BM_ResidentMemoryAfterAMinuteOfPlay)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);

// range(0) of the minute's runs: 0 headless from a fresh folder, 1 with --no-render, 2 headless as a
// returning player the next day (the folder of a minute played before, with the sign-in's pop-up
// and its frosted background first), 3 the same with a screenshot of that pop-up and one at the end.
constexpr int kReturning = 2, kReturningWithScreenshots = 3;
constexpr const char* kWarmFolderVariable = "DJ_BENCH_WARM_FOLDER";
const char* const kModeLabels[] = {"headless", "no-render", "headless, returning player",
                                   "headless, returning player, screenshots"};
constexpr const char* kMinuteScript = "untilHall\nplay 60\nquit\n";

bool returningPlayer(const benchmark::State& state) {
    return state.range(0) >= kReturning;
}

// The minute's script; screenshots go into `shots`.
std::string minuteScript(const benchmark::State& state, const std::string& shots) {
    if (state.range(0) != kReturningWithScreenshots) return kMinuteScript;
    return "untilHall\nwait 1.5\nscreenshot " + shots + "/sign-in.png\nplay 60\nscreenshot " + shots +
           "/end.png\nquit\n";
}

eng::RunConfig::RenderMode modeOf(const benchmark::State& state) {
    return state.range(0) == 1 ? eng::RunConfig::RenderMode::NoRender : eng::RunConfig::RenderMode::Headless;
}

// A returning player's folder: a minute played into `folder` the day before.
bool playedBefore(benchmark::State& state, const std::string& folder) {
    Probe first;
    return launch(state, folder, kMinuteScript, first);
}

// Seconds of game time played per real second through a minute of scripted play (goal: 4 or more).
void BM_PlayAMinute(benchmark::State& state) {
    double played = 0;
    const bool returning = returningPlayer(state);
    // The peak benchmark prepares the returning player's folder in a process of its own.
    const char* given = std::getenv(kWarmFolderVariable);
    for (auto _ : state) {
        TempFolder folder, shots;
        const std::string path = returning && given ? std::string(given) : folder.path;
        if (returning && !given && !playedBefore(state, path)) return;
        Probe probe;
        if (!launch(state, path, minuteScript(state, shots.path), probe, modeOf(state), returning ? 1 : 0))
            return;
        state.SetIterationTime(probe.playSeconds);
        played += probe.playSeconds;
    }
    const double speed = 60.0 * static_cast<double>(state.iterations()) / played;
    state.counters["game_s_per_real_s"] = speed;
    // The whole process's high-water mark: the run's own peak when nothing ran before it.
    state.counters["process_peak_MiB"] = static_cast<double>(peakResidentKilobytes()) / 1024.0;
    state.counters["vs_goal"] = speed / 4.0;
    state.SetLabel(kModeLabels[state.range(0)]);
}
BENCHMARK(BM_PlayAMinute)
    ->Arg(0)
    ->Arg(1)
    ->Arg(kReturning)
    ->Arg(kReturningWithScreenshots)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Peak resident memory of a process that loads the game and plays a minute: BM_PlayAMinute run
// alone in a child of this benchmark's own binary, which reports its process's high-water mark
// (the child's resource usage would count the pages it shared with this process when forked).
// Goals: under 100 MiB headless (a returning player's too), 40 MiB with --no-render.
void BM_PeakMemoryOfAMinute(benchmark::State& state) {
    TempFolder folder;
    const std::string filter = "--benchmark_filter=^BM_PlayAMinute/" + std::to_string(state.range(0)) + "/";
    const std::string out = "--benchmark_out=" + folder.path + "/child.json";
    const double goal = state.range(0) == 1 ? 40 : 100;
    const bool returning = returningPlayer(state);
    TempFolder warm;
    if (returning && !playedBefore(state, warm.path)) return;
    double peak = 0;
    for (auto _ : state) {
        // The child plays a copy, so every iteration is the same returning player's day.
        TempFolder copy;
        if (returning) {
            std::error_code error;
            fs::copy(warm.path, copy.path, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                     error);
            setenv(kWarmFolderVariable, copy.path.c_str(), 1);
        }
        const pid_t child = fork();
        if (child == 0) {
            if (std::freopen("/dev/null", "w", stdout))
                execl("/proc/self/exe", "dicejar_bench", filter.c_str(), out.c_str(),
                      "--benchmark_out_format=json", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child run failed");
            return;
        }
        std::ifstream report(folder.path + "/child.json");
        const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
        const size_t at = text.find("\"process_peak_MiB\": ");
        if (at == std::string::npos) {
            state.SkipWithError("the child reported no peak");
            return;
        }
        peak = std::max(peak, std::atof(text.c_str() + at + 20));
    }
    unsetenv(kWarmFolderVariable);
    state.counters["peak_MiB"] = peak;
    state.counters["vs_goal"] = peak / goal;
    state.SetLabel(kModeLabels[state.range(0)]);
}
BENCHMARK(BM_PeakMemoryOfAMinute)
    ->Arg(0)
    ->Arg(1)
    ->Arg(kReturning)
    ->Arg(kReturningWithScreenshots)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
