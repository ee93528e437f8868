#include "app/App.h"

#include "app/PlayCommands.h"
#include "app/WindowFile.h"

#include <GLES3/gl3.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "Classes/HostBridge.h"
#include "Classes/ReplayShelf.h"
#include "engine/core/Director.h"
#include "engine/events/Event.h"
#include "engine/events/KeyPress.h"
#include "engine/nodes/Screenshot.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/BackgroundJobs.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileLock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Window.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/render/gl/GLRenderer.h"
#include "host/DesktopHost.h"

namespace dj {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoStart = eng::kExitCannotStart;
constexpr int kExitRunTime = 3;   // a script command failed while running: data may have been written
constexpr int kExitNotSaved = 4;  // the run's last save could not be written

int fail(const std::string& message) {
    std::cerr << "dicejar: " << message << "\n";
    return kExitUsage;
}

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Whole frames of 1/60 s are played for the real time that passed, so a window keeps the same
// game time steps as a headless run; a stall is not caught up beyond this many frames.
constexpr int kMaxCatchUpFrames = 4;
constexpr int kOwnMappingFrom = 1024 * 1024;  // bytes
constexpr const char* kLockFile = "dicejar.lock";
constexpr const char* kWindowFile = "window.json";
const eng::Size kDesignShape{640, 1388};
// Half the design: the top bar's smallest numbers (the best score, the calendar's date and its badge,
// 24 points high) stay 12 pixels high.
const eng::Size kSmallestWindow{320, 694};
// A desktop window bears the product's name and icon.
constexpr const char* kWindowTitle = "Dice Jar";
constexpr const char* kWindowIcon = "icons/128.png";
constexpr int kIdleWakeMilliseconds = 250;

std::string windowFilePath() {
    return (std::filesystem::path(eng::RunConfig::getInstance().dataDir) / kWindowFile).string();
}

}  // namespace

App::App(eng::AppDelegate& delegate, const Options& options) : delegate_(delegate), options_(options) {}

App::~App() {
    tearDown();
}

int App::lockDataFolder(const std::string& folder) {
    eng::FileLock::Outcome outcome = eng::FileLock::Outcome::Failed;
    std::string why;
    for (const char* own : {kLockFile, kWindowFile}) eng::FileUtils::getInstance().keepWritableName(own);
    folderLock_ = eng::FileLock::tryLock((std::filesystem::path(folder) / kLockFile).string(), outcome, why);
    if (folderLock_) return 0;
    if (outcome == eng::FileLock::Outcome::Busy) {
        std::cerr << "dicejar: the data folder " << folder
                  << " is in use by another running game; close that one first\n";
        return kExitNoStart;
    }
    std::cerr << "dicejar: cannot lock the data folder " << folder << ": " << why << "\n";
    return kExitUsage;
}

int App::setUp() {
    // Pictures are decoded into large buffers that are let go of when their screen goes. With a fixed
    // threshold such buffers always come straight from the system and go back to it when freed; glibc
    // would otherwise raise the threshold after the first frees and keep later ones in its heap.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    const eng::RunConfig& config = options_.config;
    std::error_code error;
    std::filesystem::create_directories(config.dataDir, error);
    if (error || !std::filesystem::is_directory(config.dataDir)) {
        std::cerr << "dicejar: cannot use the data folder " << config.dataDir
                  << (error ? ": " + error.message() : std::string(": not a folder")) << "\n";
        return kExitUsage;
    }
    if (int status = lockDataFolder(config.dataDir)) return status;
    if (!std::filesystem::is_directory(config.resourcesDir))
        LOG_WARN("resources folder %s not found; assets will be missing", config.resourcesDir.c_str());
    eng::RunConfig::getInstance() = config;

    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setResourceRoot(config.resourcesDir);
    files.setWritablePath(config.dataDir);
    if (!eng::Settings::getInstance().open(files.getWritablePath())) {
        std::cerr << "dicejar: " << eng::Settings::getInstance().path()
                  << " cannot be read and cannot be moved aside; nothing was written (see the log)\n";
        return kExitNoStart;
    }
    if (options_.throwawayFolder) eng::Settings::getInstance().useAsThrowawayFolder();

    // Virtual time runs faster than the sound card: headless runs are silent.
    eng::AudioEngine::init(config.mute || config.isVirtualTime());
    if (options_.seed) eng::Random::seed(*options_.seed);
    if (options_.now) eng::WallClock::set(std::make_unique<eng::FixedClock>(*options_.now));

    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(nullptr);
    director->setNeverDrawn(config.renderMode == eng::RunConfig::RenderMode::NoRender);
    director->setFrameSize(config.frameSize);
    // A picture's size is all the game reads of it. Without a window only screenshots draw, so a
    // picture's pixels are read when one first shows it (never with --no-render): a headless run
    // holds only what it has drawn.
    eng::TextureCache::getInstance().setSizesOnly(config.renderMode != eng::RunConfig::RenderMode::Window);
    if (config.renderMode != eng::RunConfig::RenderMode::NoRender && !setUpDrawing()) return kExitNoStart;
    set_ = true;
    startHost();
    return 0;
}

void App::openReplay(const std::string& request) {
    std::istringstream in(request);
    int score = 0;
    int64_t date = 0;
    if (!(in >> score >> date)) return;
    const std::string file =
        ReplayShelf::find(eng::FileUtils::getInstance().getWritablePath() + "replays", score, date);
    if (file.empty()) {
        LOG_WARN("stats: no kept replay of the game with %d points", score);
        return;
    }
    LOG_INFO("stats: the replay of the game with %d points is %s", score, file.c_str());
#ifndef __EMSCRIPTEN__
    if (!hasWindow()) return;
    // A process of its own, let go of at once (the grandchild is nobody's to wait for).
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string& resources = options_.config.resourcesDir;
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            execl(self.c_str(), self.c_str(), "--resources", resources.c_str(), "--replay", file.c_str(),
                  nullptr);
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
#endif
}

void App::startHost() {
    host_ = std::make_unique<host::DesktopHost>(eng::FileUtils::getInstance().getWritablePath(),
                                                eng::RunConfig::getInstance());
    host_->setApp(&hostFacing_);
    HostBridge::getInstance()->setHost(host_.get());
    host_->start();
    eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        "openReplay", [this](eng::EventCustom* event) { openReplay(event->getText()); });
}

bool App::setUpDrawing() {
    eng::Window::Config window;
    window.title = kWindowTitle;
    window.iconFile = kWindowIcon;
    window.size = options_.config.frameSize;
    window.offscreen = options_.config.renderMode == eng::RunConfig::RenderMode::Headless;
    if (!window.offscreen) {
        // A window opens as the last run left it, or as large as the screen allows.
        window.shape = kDesignShape;
        window.minimumSize = kSmallestWindow;
        if (!options_.sizeGiven) {
            window.size = {0, 0};
            window.placement = readWindowFile(windowFilePath());
        }
    }
    window.attributes = delegate_.contextAttributes();
    // Nothing is drawn into an offscreen run's window (it is unseen, below), so it goes without a
    // depth and stencil buffer of its own, which the driver would clear, all 3.5 MB, at once.
    if (window.offscreen) window.attributes.depth = window.attributes.stencil = 0;
    std::string error;
    window_ = eng::Window::create(window, &error);
    if (!window_) {
        std::cerr << "dicejar: cannot draw: " << error
                  << (window.offscreen ? "" : " (without a display, run with --headless --script FILE)")
                  << "\n";
        return false;
    }
    window_->setTouchInput(&driver_.touches());
    // Nothing presents an offscreen frame, and a software GL driver then keeps every frame's
    // commands (hundreds of MB a minute): wait for each frame to be drawn instead.
    if (window.offscreen) driver_.setAfterFrame([] { glFinish(); });
    window_->setCallbacks({[this] { enterBackground(); }, [this] { enterForeground(); }, nullptr,
                           [this](const eng::KeyPress& key) { pressKey(key); }});
    auto renderer = std::make_unique<eng::GLRenderer>();
    // Offscreen, only screenshots are looked at, and they draw into targets of their own.
    renderer->setWindowUnseen(window.offscreen);
    eng::Director::getInstance()->setRenderer(std::move(renderer));
    return true;
}

void App::tearDown() {
    if (!set_) {
        folderLock_.reset();
        return;
    }
    set_ = false;
    driver_.touches().cancel();
    // A house-ad check or unpacking under way asks the host: it ends before the host goes.
    eng::BackgroundJobs::getInstance().stop();
    driver_.setAfterFrame(nullptr);
    // Destroy the scene while every engine service, and the GL context, is still alive.
    eng::Director::getInstance()->reset();
    HostBridge::getInstance()->setHost(nullptr);
    host_.reset();
    eng::Director::getInstance()->setRenderer(nullptr);
    window_.reset();
    eng::AudioEngine::end();
    eng::WallClock::set(nullptr);
    // The next game to take the folder reads what this one handed over.
    eng::Settings::getInstance().waitUntilWritten();
    folderLock_.reset();
}

int App::run(const std::vector<ScriptLine>& script, const CommandTable& table) {
    return play([&](ScriptContext& context) {
        if (std::optional<ScriptError> error = runScript(script, table, context)) {
            std::cerr << error->text() << "\n";
            return kExitRunTime;
        }
        return 0;
    });
}

int App::play(const std::function<int(ScriptContext&)>& body) {
    if (int status = setUp()) return status;
    if (!delegate_.didFinishLaunching()) {
        LOG_ERROR("the application did not start");
        tearDown();
        return kExitNoStart;
    }
    foreground_ = true;
    if (const int status = body(*this); status != 0) {
        tearDown();
        return status;
    }
    if (std::optional<int> status = endedByTheApp()) return *status;
    enterBackground();
    const eng::Director* director = eng::Director::getInstance();
    LOG_INFO("script finished after %.4f s of game time (%lu frames)", director->getTotalTime(),
             director->getTotalFrames());
    tearDown();
    return savedStatus();
}

int App::runWindowed() {
    if (!hasDisplay()) {
        fail(
            "no display found (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless --script FILE "
            "to play without one");
        return kExitUsage;
    }
    if (int status = setUp()) return status;
    if (!delegate_.didFinishLaunching()) {
        LOG_ERROR("the application did not start");
        tearDown();
        return kExitNoStart;
    }
    foreground_ = true;
    due_ = FrameClock::now();
    while (!window_->isQuitRequested() && !eng::Director::getInstance()->getEndStatus()) {
        if (window_->isIdle() || (!foreground_ && !(host_ && host_->adCard()))) {
            idle();
            due_ = FrameClock::now();
            continue;
        }
        // Without vsync the loop would spin: sleep until the next frame is due or an event comes.
        if (!step()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due_ - FrameClock::now());
            window_->waitEvents(static_cast<int>(std::max<long long>(1, wait.count())));
        }
    }
    if (std::optional<int> status = endedByTheApp()) return *status;
    // Closing the window has already sent the app to the background.
    enterBackground();
    writeWindowFile(windowFilePath(), window_->getPlacement());
    tearDown();
    return savedStatus();
}

int App::savedStatus() {
    // Once everything was handed to the disk: a run that ends with progress unsaved says so.
    const std::string failure = eng::Settings::getInstance().saveFailure();
    if (failure.empty()) return 0;
    std::cerr << "dicejar: progress could not be saved: " << failure << "\n";
    return kExitNotSaved;
}

bool App::step() {
    window_->pollEvents();
    const auto now = FrameClock::now();
    if (now < due_) return false;
    const auto frame =
        std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double>(kFrameSeconds));
    const eng::Renderer& renderer = eng::Director::getInstance()->getRenderer();
    const unsigned long drawn = renderer.windowFramesDrawn();
    int due = 0;
    for (; due_ <= now && due < kMaxCatchUpFrames; ++due) due_ += frame;
    // After a stall the frames caught up are played, and only the last of them, shown, is drawn.
    driver_.framesShowingLast(due);
    if (due_ <= now) due_ = now + frame;
    // A frame that changed nothing on screen was not drawn: the window already shows it.
    if (renderer.windowFramesDrawn() != drawn) window_->swapBuffers();
    return true;
}

bool App::isQuitRequested() const {
    return quitRequested_ || (window_ && window_->isQuitRequested());
}

bool App::hasWindow() const {
    return window_ && !window_->isOffscreen();
}

void App::takeAwayTouches() {
    if (window_) window_->setTouchInput(nullptr);
}

void App::presentFrame() {
    if (!hasWindow()) return;
    window_->pollEvents();
    const unsigned long drawn = eng::Director::getInstance()->getRenderer().windowFramesDrawn();
    if (drawn != presented_) window_->swapBuffers();
    presented_ = drawn;
}

std::optional<int> App::endedByTheApp() {
    std::optional<int> status = eng::Director::getInstance()->getEndStatus();
    if (!status) return std::nullopt;
    // The app could not go on: leave without the background handler, which would save a game that
    // never started over the one on disk.
    std::cerr << "dicejar: the game could not start (see the log)\n";
    tearDown();
    return status;
}

// Nothing is drawn and no frame runs: the loop sleeps until an event comes, waking now and then to
// hand over what background work has finished (downloads, decoded pictures).
void App::idle() {
    window_->waitEvents(kIdleWakeMilliseconds);
    eng::Director::getInstance()->getTaskQueue().drain();
}

void App::pressKey(const eng::KeyPress& key) {
    if (key.ctrl && key.name == "Q") {  // as closing the window
        if (window_)
            window_->requestQuit();
        else
            enterBackground();
        quitRequested_ = true;
        return;
    }
    if (key.name == "F11" || (key.alt && key.name == "Return")) {
        if (window_ && !window_->isOffscreen()) window_->setFullscreen(!window_->isFullscreen());
        return;
    }
    if (keyFilter_ && keyFilter_(key)) return;
    // An ad card over the game takes every key while it is up.
    if (host_ && host_->pressKey(key.text())) return;
    if (!foreground_) return;
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(eng::kEventKeyPressed, key.text());
}

void App::enterBackground() {
    if (!foreground_) return;
    foreground_ = false;
    driver_.touches().cancel();  // the system takes the finger away
    delegate_.didEnterBackground();
    eng::Settings::getInstance().flush();
}

void App::enterForeground() {
    // The window coming back does not wake the game under an open ad card; closing the card does.
    if (foreground_ || (host_ && host_->adCard())) return;
    foreground_ = true;
    delegate_.willEnterForeground();
}

CommandTable makeCommandTable() {
    CommandTable table = CommandTable::withBuiltins();

    ScriptCommand screenshot;
    screenshot.usage = "screenshot FILE.png";
    screenshot.args = {ScriptCommand::Arg::Word};
    screenshot.required = 1;
    screenshot.check = [](const ScriptCommand::Args& a, const eng::RunConfig& config) {
        if (config.renderMode == eng::RunConfig::RenderMode::NoRender)
            return std::string("nothing is drawn with --no-render");
        return std::string();
    };
    screenshot.run = [](const ScriptCommand::Args& a, ScriptContext&) {
        // A relative name is the user's, relative to where they started the game.
        std::error_code error;
        std::string path = std::filesystem::absolute(a[0], error).string();
        if (error || !eng::saveScreenshot(path)) return "cannot write " + a[0];
        return std::string();
    };
    table.add("screenshot", std::move(screenshot));
    addPlayCommands(table);
    return table;
}

}  // namespace dj
