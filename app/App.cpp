#include "app/App.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"
#include "engine/platform/audio/AudioEngine.h"

namespace dj {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoStart = 1;

int fail(const std::string& message) {
    std::cerr << "dicejar: " << message << "\n";
    return kExitUsage;
}

// Where the desktop window loop plugs in once the platform has a window; until then a window run
// explains itself and stops.
int runInWindow() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return fail(
            "no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
            "run with --headless --script FILE to play without one");
    return fail(
        "the game window is not available in this build yet; "
        "run with --headless (or --no-render) --script FILE");
}

}  // namespace

App::App(eng::AppDelegate& delegate, const Options& options) : delegate_(delegate), options_(options) {}

App::~App() {
    tearDown();
}

bool App::setUp() {
    const eng::RunConfig& config = options_.config;
    std::error_code error;
    std::filesystem::create_directories(config.dataDir, error);
    if (error || !std::filesystem::is_directory(config.dataDir)) {
        std::cerr << "dicejar: cannot use the data folder " << config.dataDir
                  << (error ? ": " + error.message() : std::string(": not a folder")) << "\n";
        return false;
    }
    if (!std::filesystem::is_directory(config.resourcesDir))
        LOG_WARN("resources folder %s not found; assets will be missing", config.resourcesDir.c_str());
    eng::RunConfig::getInstance() = config;

    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setResourceRoot(config.resourcesDir);
    files.setWritablePath(config.dataDir);
    eng::Settings::getInstance().open(files.getWritablePath());

    eng::AudioEngine::init(config.mute);
    if (options_.seed) eng::Random::seed(*options_.seed);
    if (options_.now) eng::WallClock::set(std::make_unique<eng::FixedClock>(*options_.now));

    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(nullptr);
    if (config.renderMode == eng::RunConfig::RenderMode::Headless)
        LOG_WARN("offscreen drawing is not available in this build yet; --headless runs without drawing");
    director->setFrameSize(config.frameSize);
    set_ = true;
    return true;
}

void App::tearDown() {
    if (!set_) return;
    set_ = false;
    driver_.touches().cancel();
    // Destroy the scene while every engine service is still alive.
    eng::Director::getInstance()->reset();
    eng::AudioEngine::end();
    eng::WallClock::set(nullptr);
}

int App::run(const std::vector<ScriptLine>& script, const CommandTable& table) {
    if (!setUp()) return kExitUsage;
    if (!delegate_.didFinishLaunching()) {
        LOG_ERROR("the application did not start");
        tearDown();
        return kExitNoStart;
    }
    foreground_ = true;
    if (std::optional<ScriptError> error = runScript(script, table, *this)) {
        std::cerr << error->text() << "\n";
        tearDown();
        return kExitUsage;
    }
    enterBackground();
    const eng::Director* director = eng::Director::getInstance();
    LOG_INFO("script finished after %.4f s of game time (%lu frames)", director->getTotalTime(),
             director->getTotalFrames());
    tearDown();
    return 0;
}

void App::enterBackground() {
    if (!foreground_) return;
    foreground_ = false;
    driver_.touches().cancel();  // the system takes the finger away
    delegate_.didEnterBackground();
    eng::Settings::getInstance().flush();
}

void App::enterForeground() {
    if (foreground_) return;
    foreground_ = true;
    delegate_.willEnterForeground();
}

CommandTable makeCommandTable() {
    return CommandTable::withBuiltins();
}

int runMain(int argc, char** argv, eng::AppDelegate& delegate) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = parseOptions(args, OptionEnvironment::ofProcess(argc > 0 ? argv[0] : nullptr));
    switch (parsed.outcome) {
        case ParsedOptions::Outcome::Help:
            std::cout << usageText();
            return 0;
        case ParsedOptions::Outcome::Version:
            std::cout << versionText();
            return 0;
        case ParsedOptions::Outcome::Error:
            std::cerr << "dicejar: " << parsed.error << "\n" << usageText();
            return kExitUsage;
        case ParsedOptions::Outcome::Run:
            break;
    }
    const Options& options = parsed.options;
    eng::Log::setLevel(options.logLevel);
    if (!options.config.scene.empty()) return fail("--scene is not available in this build yet");
    if (!options.config.isVirtualTime()) return runInWindow();

    std::optional<std::string> text = readScriptText(options.script);
    if (!text) return fail("cannot read the script " + options.script);
    CommandTable table = makeCommandTable();
    ParsedScript script = parseScript(*text, table, options.config);
    if (script.error) {
        std::cerr << script.error->text() << "\n";
        return kExitUsage;
    }
    App app(delegate, options);
    return app.run(script.lines, table);
}

}  // namespace dj
