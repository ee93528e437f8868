#pragma once
#include <chrono>
#include <cstddef>
#include <vector>

#include "app/ScriptRunner.h"
#include "engine/core/Ref.h"

namespace eng {
class DrawNode;
class Node;
class Scene;
struct KeyPress;
}  // namespace eng

namespace dj {

class App;

// What watching a replay adds to its run. In a window: real time at the chosen speed (1x, 2x, 4x or
// 8x: + and -), Space pausing, Right playing one step and pausing again, Esc (or closing the window)
// ending it; keys and the mouse never reach the game. Headless: the script plays beside the replay,
// its waits letting game time pass and its screenshots and dumps taken at those moments. Over the
// game a "REPLAY" mark and a thin bar of the steps played.
class ReplayWatch {
  public:
    ReplayWatch(App& app, const CommandTable& table, std::vector<ScriptLine> script, size_t steps);
    ~ReplayWatch();
    ReplayWatch(const ReplayWatch&) = delete;
    ReplayWatch& operator=(const ReplayWatch&) = delete;

    // Step `done` (of the replay's steps) has been played.
    void stepPlayed(size_t done);
    // Esc, the window closed, the script quit or failed.
    bool ended() const { return ended_; }
    // After the replay: the window stays until it is ended, the script runs to its end.
    void finish();
    // The script's first failing command, if any: "script:LINE: message".
    const std::string& scriptError() const { return scriptError_; }

    // The names a replay's script may use: it can look, not play.
    static bool isWatchCommand(const std::string& name);

  private:
    void afterFrame();
    bool key(const eng::KeyPress& press);
    void runScriptUntilWait();
    void showMark();

    App& app_;
    const CommandTable& table_;
    std::vector<ScriptLine> script_;
    size_t next_ = 0;      // the next script line
    long waitFrames_ = 0;  // frames of the running `wait` still to come
    size_t steps_, done_ = 0;
    bool ended_ = false, paused_ = false, stepping_ = false;
    int speed_ = 1;
    unsigned long frames_ = 0;
    std::chrono::steady_clock::time_point due_;
    std::string scriptError_;
    eng::RefPtr<eng::Node> mark_;
    eng::RefPtr<eng::DrawNode> bar_;
    eng::Scene* markedScene_ = nullptr;
};

}  // namespace dj
