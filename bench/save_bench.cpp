// What storing the game costs each time a move has settled: the saved game of a board of 20 dice
// written into a store shaped like the game's, through its atomic replace (temp file, rename).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Classes/GameState.h"
#include "engine/core/Node.h"
#include "engine/platform/Settings.h"

namespace {

void BM_StoreSettledMove(benchmark::State& state) {
    char tmpl[] = "/tmp/save_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    eng::Settings& store = eng::Settings::getInstance();
    store.open(dir);
    for (int i = 0; i < 30; ++i) store.setIntegerForKey("key" + std::to_string(i), i);
    for (int i = 0; i < 9; ++i) store.setStringForKey("Task2024" + std::to_string(i), std::string(300, 'a'));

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
    }
    game->boardDice.clear();
    game->score = 0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSettledMove)->Unit(benchmark::kMicrosecond);

}  // namespace
