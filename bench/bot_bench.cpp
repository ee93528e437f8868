// The bot's thinking per move, apart from the game it plays: each policy choosing a move for a pair on
// a half-full mid-game board (the lookahead also answers the next die's likely values), and the board
// model resolving a drop that cascades twice. BM_BotGames measures the whole bot, the game's own
// frames included, as docs/bot.md does: games per CPU second of the game's process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "Classes/BoardModel.h"
#include "app/BotPolicy.h"
#include "app/BotView.h"

namespace {

// Rows from the top; '.' is free.
dj::BotView midGame() {
    const char* rows[] = {"12.4.", "3.51.", "..2.6", "41.3.", "2.5.1"};
    dj::BotView view;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const int tag = (4 - r) * 10 + c;
            const char cell = rows[r][c];
            if (cell != '.') view.board.push_back({tag, cell - '0', false});
            view.stations.push_back({tag, cell != '.'});
        }
    view.score = 400;
    view.tray = dj::BotView::Tray{2, 3, 4, "Left", true};
    return view;
}

void BM_PolicyChoice(benchmark::State& state, const std::string& name) {
    const dj::BotView view = midGame();
    const auto policy = dj::BotPolicy::make(name);
    const std::vector<dj::BotMove> moves = dj::legalMoves(view);
    std::mt19937 rng(1);
    for (auto _ : state) benchmark::DoNotOptimize(policy->choose(view, moves, rng));
}
BENCHMARK_CAPTURE(BM_PolicyChoice, random, std::string("random"));
BENCHMARK_CAPTURE(BM_PolicyChoice, greedy, std::string("greedy"));
BENCHMARK_CAPTURE(BM_PolicyChoice, lookahead, std::string("lookahead"));

void BM_BoardModelCascade(benchmark::State& state) {
    BoardModel board;
    // A 2 dropped on 2 joins the 2s on 0 and 1, the 3 it makes joins 12 and 13, the 4 then 3 and 4.
    for (int tag : {0, 1}) board.set(tag, 2);
    for (int tag : {12, 13}) board.set(tag, 3);
    for (int tag : {3, 4}) board.set(tag, 4);
    for (auto _ : state) {
        BoardModel copy = board;
        benchmark::DoNotOptimize(copy.placeSingle(2, 2));
    }
}
BENCHMARK(BM_BoardModelCascade);

// `dicejar --no-render --bot 50 --bot-policy P --bot-jobs 1 --seed 1` in a process of its own: its
// user and system CPU time (with its workers'), as /usr/bin/time counts it. Goals: lookahead 60,
// greedy 150, random 250 games per CPU second.
void BM_BotGames(benchmark::State& state, const std::string& policy, double goal) {
    constexpr int kGames = 50;
    std::string folder = (std::filesystem::temp_directory_path() / "dicejar-botbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            execl(DJ_BINARY, DJ_BINARY, "--no-render", "--resources", DJ_RESOURCES, "--data-dir",
                  folder.c_str(), "--bot", std::to_string(kGames).c_str(), "--bot-policy", policy.c_str(),
                  "--bot-jobs", "1", "--seed", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the bot run failed");
            break;
        }
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (cpu <= 0) return;
    const double rate = kGames * double(state.iterations()) / cpu;
    state.counters["games_per_cpu_s"] = rate;
    state.counters["vs_goal"] = rate / goal;
}
BENCHMARK_CAPTURE(BM_BotGames, random, std::string("random"), 250.0)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BotGames, greedy, std::string("greedy"), 150.0)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BotGames, lookahead, std::string("lookahead"), 60.0)
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

}  // namespace
