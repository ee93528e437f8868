#pragma once
#include <vector>

#include "app/Driver.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "engine/platform/Application.h"

namespace dj {

// One launch of the application in virtual time: applies the command line, starts the delegate,
// plays the script, and sends the app to the background at the end (as when the system closes it).
class App : public ScriptContext {
  public:
    App(eng::AppDelegate& delegate, const Options& options);
    ~App() override;

    // The process exit status: 0 when the script ran to its end or quit, 2 on a failing command or
    // an unusable data folder, 1 when the application refused to start.
    int run(const std::vector<ScriptLine>& script, const CommandTable& table);

    Driver& driver() override { return driver_; }
    const eng::RunConfig& config() const override { return options_.config; }
    void enterBackground() override;
    void enterForeground() override;
    bool isInForeground() const { return foreground_; }

  private:
    bool setUp();
    void tearDown();

    eng::AppDelegate& delegate_;
    Options options_;
    Driver driver_;
    bool foreground_ = false;
    bool set_ = false;
};

// The script commands of this build.
CommandTable makeCommandTable();

// main(): parses the command line and runs `delegate`; returns the exit status.
int runMain(int argc, char** argv, eng::AppDelegate& delegate);

}  // namespace dj
