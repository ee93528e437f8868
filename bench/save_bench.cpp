// What storing the game costs each time a move has settled: the saved game of a board of 20 dice
// set into a store shaped like the game's and handed to the writer at the end of the frame, as the
// game does. Three figures, in wall time: what the main thread spends (the saved game, the file's
// text, the hand-over; the writer is idle, as it is after a move's animations), how long until the
// writer has that text in the file (temp file, rename over the old file), and the same made durable
// (fsync of the file and the folder, as at leaving the app).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Classes/GameState.h"
#include "engine/core/Node.h"
#include "engine/platform/Settings.h"

namespace {

enum class Until { HandedOver, Written, Durable };

// A settled move stored at each iteration, timed until `until`.
void storeMoves(benchmark::State& state, Until until) {
    char tmpl[] = "/tmp/save_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    eng::Settings& store = eng::Settings::getInstance();
    store.open(dir);
    for (int i = 0; i < 30; ++i) store.setIntegerForKey("key" + std::to_string(i), i);
    for (int i = 0; i < 9; ++i) store.setStringForKey("Task2024" + std::to_string(i), std::string(300, 'a'));
    store.flush();

    GameState* game = GameState::getInstance();
    game->boardDice.clear();
    for (int tag : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34}) {
        eng::RefPtr<eng::Node> die(eng::Node::create());
        game->boardDice.add(die.get(), tag, 1 + tag % 6);
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ++game->score;  // a new game each time, so the store writes
        game->saveInfoToFile();
        if (until == Until::Durable)
            store.flush();
        else
            store.writeIfChanged();  // the end of the frame
        if (until == Until::Written) store.waitUntilWritten();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        store.waitUntilWritten();  // the next move finds the writer idle
    }
    game->boardDice.clear();
    game->score = 0;
    std::filesystem::remove_all(dir);
}

// The main thread's cost of a settled move; the goal is under 1 ms.
void BM_StoreSettledMove(benchmark::State& state) {
    storeMoves(state, Until::HandedOver);
}
BENCHMARK(BM_StoreSettledMove)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The writer's time per write, from the hand-over until the text is in the file.
void BM_StoreSettledMoveWritten(benchmark::State& state) {
    storeMoves(state, Until::Written);
}
BENCHMARK(BM_StoreSettledMoveWritten)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_StoreSettledMoveDurable(benchmark::State& state) {
    storeMoves(state, Until::Durable);
}
BENCHMARK(BM_StoreSettledMoveDurable)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
