#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Driver.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "engine/platform/Application.h"

namespace eng {
class FileLock;
class Window;
}  // namespace eng
namespace host {
class DesktopHost;
}

namespace dj {

// One launch of the application: applies the command line, starts the delegate, then either plays
// the script in virtual time or runs the window in real time, and sends the app to the background
// at the end (as when the system closes it).
class App : public ScriptContext {
  public:
    App(eng::AppDelegate& delegate, const Options& options);
    ~App() override;

    // The process exit status: 0 when the script ran to its end or quit, 2 on a failing command or
    // an unusable data folder, 1 when the application refused to start.
    int run(const std::vector<ScriptLine>& script, const CommandTable& table);
    // The same launch with `body` in place of a script: its status is the exit status (the app still
    // goes to the background at the end unless the body fails).
    int play(const std::function<int(ScriptContext&)>& body);
    // A desktop window in real time, played by hand, until it is closed: 0, or 1 when no window
    // could be made or the application refused to start.
    int runWindowed();

    // The browser's game (app/web/): starts it, hands its frames to the page's animation frame and
    // returns at once; 0, or 1 when the application refused to start.
    int runInBrowser();
    // One frame of the real-time loop, which the desktop loop and the browser's animation frame both
    // call: handles the pending input, plays the whole 1/60 s frames due by now (so a window keeps
    // the game time steps of a headless run) and shows them. False when no frame was due yet.
    bool step();

    Driver& driver() override { return driver_; }
    const eng::RunConfig& config() const override { return options_.config; }
    void enterBackground() override;
    void enterForeground() override;
    // A key from the window or the script: quitting and fullscreen are the window's, every other key
    // goes to the game while it is in the foreground.
    void pressKey(const eng::KeyPress& key) override;
    bool isQuitRequested() const override;

    // For a run that shows a game nobody plays (a replay): keys go to `filter` first (true: taken),
    // the mouse goes nowhere, and presentFrame() shows the frame just played in the window, if any.
    void setKeyFilter(std::function<bool(const eng::KeyPress&)> filter) { keyFilter_ = std::move(filter); }
    void takeAwayTouches();
    void presentFrame();
    bool hasWindow() const;
    bool isInForeground() const { return foreground_; }

  private:
    // 0, or the exit status of a start that cannot go on.
    int setUp();
    // Takes the data folder's lock, so a second game cannot write the same saves: 0 or the status.
    int lockDataFolder(const std::string& folder);
    // The window loop's wait while nothing it draws can be seen.
    void idle();
    // Headless: an offscreen window; window mode: the desktop window. Both bring the GL renderer.
    bool setUpDrawing();
    void tearDown();
    // The exit status the application asked for when it could not go on (after tearing down).
    std::optional<int> endedByTheApp();
    // 0, or the status of a run whose last save could not be written (said on stderr).
    int savedStatus();
    // The desktop host behind the game's bridge, for this launch.
    void startHost();
    // "openReplay" from the statistics: the kept replay of that game, in a window of its own.
    void openReplay(const std::string& request);

    // What the host's full-screen ad cards call: this launch's own background and foreground.
    class HostFacing : public eng::AppDelegate {
      public:
        explicit HostFacing(App& app) : app_(app) {}
        bool didFinishLaunching() override { return true; }
        void didEnterBackground() override { app_.enterBackground(); }
        void willEnterForeground() override { app_.enterForeground(); }

      private:
        App& app_;
    };

    eng::AppDelegate& delegate_;
    Options options_;
    Driver driver_;
    std::unique_ptr<eng::FileLock> folderLock_;
    std::unique_ptr<eng::Window> window_;
    HostFacing hostFacing_{*this};
    std::unique_ptr<host::DesktopHost> host_;
    using FrameClock = std::chrono::steady_clock;
    FrameClock::time_point due_;  // when the window's next frame is due
    bool foreground_ = false;
    bool set_ = false;
    bool quitRequested_ = false;
    std::function<bool(const eng::KeyPress&)> keyFilter_;
    unsigned long presented_ = 0;  // the renderer's window frames when the window last showed one
};

// The script commands of this build.
CommandTable makeCommandTable();

// main(): parses the command line and runs `delegate`; returns the exit status.
int runMain(int argc, char** argv, eng::AppDelegate& delegate);

}  // namespace dj
