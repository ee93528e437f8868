#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "app/App.h"
#include "app/PlayCommands.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/GLRenderer.h"

// The page's entry: the page (web/index.html) has mounted the writable folder from IndexedDB and
// passes the command line it builds from its address (--data-dir, --seed, --now). The game then
// lives as long as the page; its frames come from the browser's animation frame.
namespace {

dj::App* g_app = nullptr;  // the page's one game, never torn down: the page ends it
// The page's test hook may hold the game's frames (?held=1): the game then plays only the frames
// its scripts ask for, in virtual time from the start as a headless run does, so what it shows
// depends on nothing but the script (not on how fast the browser's animation frames came).
bool g_held = false;
constexpr const char* kHeldFlag = "--held";

void frame(void*) {
    if (!g_held) g_app->step();
}

}  // namespace

namespace dj {

int App::runInBrowser() {
    if (int status = setUp()) return status;
    if (!delegate_.didFinishLaunching()) {
        LOG_ERROR("the application did not start");
        return eng::kExitCannotStart;
    }
    foreground_ = true;
    due_ = FrameClock::now();
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}

}  // namespace dj

// The test hook's commands (window.dicejar in the page, with ?test=1).
extern "C" {

// Runs an automation script against the live game: "STATUS\nOUTPUT", where STATUS is 0 or the
// command line's exit status (2 for a bad script, 3 for a failing command) and OUTPUT what
// `dump -` printed. The script's frames run in virtual time, one after another, inside this call.
EMSCRIPTEN_KEEPALIVE const char* dicejar_script(const char* text) {
    static std::string result;
    const dj::CommandTable table = dj::makeCommandTable();
    const dj::ParsedScript script = dj::parseScript(text, table, g_app->config());
    int status = 0;
    std::ostringstream output;
    if (script.error) {
        status = 2;
        output << script.error->text() << "\n";
    } else {
        std::streambuf* shown = std::cout.rdbuf(output.rdbuf());
        // Nobody sees the frames the script plays (the page waits for this call): only the one it
        // ends on is drawn.
        auto* renderer = dynamic_cast<eng::GLRenderer*>(&eng::Director::getInstance()->getRenderer());
        if (renderer) renderer->setWindowUnseen(true);
        if (std::optional<dj::ScriptError> error = dj::runScript(script.lines, table, *g_app)) {
            status = 3;
            std::cerr << error->text() << "\n";
        }
        if (renderer) {
            renderer->setWindowUnseen(false);
            eng::Director::getInstance()->drawScene();
        }
        std::cout.rdbuf(shown);
    }
    result = std::to_string(status) + "\n" + output.str();
    return result.c_str();
}

// The game's state as the `dump` command writes it.
EMSCRIPTEN_KEEPALIVE const char* dicejar_dump() {
    static std::string text;
    text = dj::dumpGameState();
    return text.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    static AppDelegate application;
    std::vector<std::string> args(argv + 1, argv + argc);
    // The page's own flag, not the command line's.
    if (const auto held = std::find(args.begin(), args.end(), kHeldFlag); held != args.end()) {
        g_held = true;
        args.erase(held);
    }
    dj::OptionEnvironment environment;
    environment.executableDir = "/";
    dj::ParsedOptions parsed = dj::parseOptions(args, environment);
    if (parsed.outcome != dj::ParsedOptions::Outcome::Run) {
        std::cerr << "dicejar: "
                  << (parsed.error.empty() ? "the page's options ask for no game" : parsed.error) << "\n";
        return 2;
    }
    eng::Log::setLevel(parsed.options.logLevel);
    g_app = new dj::App(application, parsed.options);
    return g_app->runInBrowser();
}
