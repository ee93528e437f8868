#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/Settings.h"

namespace {

// A store shaped like the game's: ~40 keys of every type, one of them a 4 KB saved game (JSON text).
class SettingsStore {
  public:
    SettingsStore() {
        char tmpl[] = "/tmp/settings_bench_XXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "/tmp";
        auto& s = eng::Settings::getInstance();
        s.open(dir_);
        for (int i = 0; i < 12; ++i) s.setIntegerForKey("int" + std::to_string(i), i * 1000);
        for (int i = 0; i < 12; ++i) s.setBoolForKey("flag" + std::to_string(i), i % 2 == 0);
        for (int i = 0; i < 6; ++i) s.setFloatForKey("real" + std::to_string(i), i * 0.37f);
        for (int i = 0; i < 9; ++i)
            s.setStringForKey("Task2024" + std::to_string(i), std::string(300, 'a' + i));
        savedGame_[0] = makeSavedGame(0);
        savedGame_[1] = makeSavedGame(1);
        s.setStringForKey("DiceInfo", savedGame_[0]);
    }
    // What is still pending goes out before the folder does, so no write is left for a gone folder.
    ~SettingsStore() {
        eng::Settings::getInstance().writeIfChanged();
        eng::Settings::getInstance().waitUntilWritten();
        std::filesystem::remove_all(dir_);
    }

    const std::string& savedGame(int i) const { return savedGame_[i & 1]; }

  private:
    static std::string makeSavedGame(int variant) {
        std::string text = "{\"Score\": " + std::to_string(1200 + variant) + ", \"DiceArray\": [";
        for (int i = 0; text.size() < 4000; ++i)
            text += "{\"hasCoin\": false, \"pos\": \"" + std::to_string(10 + i % 45) + "\", \"color\": \"" +
                    std::to_string(1 + i % 7) + "\"}, ";
        return text + "{}]}";
    }

    std::string dir_;
    std::string savedGame_[2];
};

// One write of the saved game, as at the end of a frame, until the writer has it in the file: the
// whole file goes to a temp file and replaces the old one.
void BM_SettingsWrite(benchmark::State& state) {
    SettingsStore store;
    auto& s = eng::Settings::getInstance();
    int i = 0;
    for (auto _ : state) {
        s.setStringForKey("DiceInfo", store.savedGame(++i));
        s.writeIfChanged();
        s.waitUntilWritten();
    }
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The durable point at going to background: the same write plus fsync of file and folder.
void BM_SettingsFlush(benchmark::State& state) {
    SettingsStore store;
    auto& s = eng::Settings::getInstance();
    for (auto _ : state) s.flush();
}
BENCHMARK(BM_SettingsFlush)->Unit(benchmark::kMillisecond);

}  // namespace
