// The bot's thinking per move, apart from the game it plays: each policy choosing a move for a pair on
// a half-full mid-game board (the lookahead also answers the next die's likely values), and the board
// model resolving a drop that cascades twice. The whole bot's speed (games a second with --no-render)
// also pays for the game's own frames; docs/bot.md says how to measure it.
#include <benchmark/benchmark.h>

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

}  // namespace
