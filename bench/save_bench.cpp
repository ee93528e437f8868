// What storing the game costs each time a move has settled: the saved game of a board of 20 dice
// set into a store shaped like the game's and written at the end of the frame, as the game does,
// through its atomic replace (temp file, rename over the old file); and the same made durable
// (fsync of the file and the folder, as at leaving the app). Wall time: the disk's waits are the
// cost, not the CPU.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Classes/GameState.h"
#include "engine/core/Node.h"
#include "engine/platform/Settings.h"

namespace {

// A settled move stored `times` over with `write` after each save.
template <class Write>
void storeMoves(benchmark::State& state, Write write) {
    char tmpl[] = "/tmp/save_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    eng::Settings& store = eng::Settings::getInstance();
    store.open(dir);
    for (int i = 0; i < 30; ++i) store.setIntegerForKey("key" + std::to_string(i), i);
    for (int i = 0; i < 9; ++i) store.setStringForKey("Task2024" + std::to_string(i), std::string(300, 'a'));
    store.writeIfChanged();

    GameState* game = GameState::getInstance();
    game->boardDice.clear();
    for (int tag : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34}) {
        eng::RefPtr<eng::Node> die(eng::Node::create());
        die->setName((tag < 10 ? "0" : "") + std::to_string(tag));
        die->setTag(1 + tag % 6);
        game->boardDice.push_back(die);
    }
    for (auto _ : state) {
        ++game->score;  // a new game each time, so the store writes
        game->saveInfoToFile();
        write(store);
    }
    game->boardDice.clear();
    game->score = 0;
    std::filesystem::remove_all(dir);
}

void BM_StoreSettledMove(benchmark::State& state) {
    storeMoves(state, [](eng::Settings& store) { store.writeIfChanged(); });
}
BENCHMARK(BM_StoreSettledMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreSettledMoveDurable(benchmark::State& state) {
    storeMoves(state, [](eng::Settings& store) { store.flush(); });
}
BENCHMARK(BM_StoreSettledMoveDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
