// The hall, built from its scene file as the game loads it, through one drop that sets off a cascade:
// the placed 2 completes five 2s, the 3 made there completes three 3s and the 4 made then three 4s.
// Every frame from the finger's release until the chain's last coin has landed is timed: the dice
// flying into the merge, their debris flying into the jar, the praise word and the coin flights.
// Once without drawing (the engine's own work: scheduler, actions, events, autorelease pool), warm
// and cold (every cache emptied and the loading scene run first, so the merge is the run's first),
// and once through the GL renderer on an offscreen view, each frame waiting for the GPU to finish.
//
// Time is the mean per frame (manual time); worst_frame_us is the slowest single frame of all runs,
// and worst_vs_goal its ratio to the 0.3 ms a frame may cost at most; worst_frame_cpu_us and
// worst_cpu_vs_goal the same in the main thread's CPU time, which other processes do not inflate.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameScene.h"
#include "Classes/GameState.h"
#include "Classes/HallEnd.h"
#include "Classes/HallSave.h"
#include "Classes/LoadingScene.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "app/BotView.h"
#include "app/BotViewReader.h"
#include "app/Driver.h"
#include "app/PlayCommands.h"
#include "bench/MinimalLoop.h"
#include "bench/OffscreenView.h"
#include "bench/RawTriangles.h"
#include "engine/core/Director.h"
#include "engine/events/KeyPress.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/render/gl/GLTexture2D.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Die {
    int tag, value;
};

constexpr int kLanding = 22;
// With the 2 landing on 22: five 2s (22 21 20 10 30), then 3s on 12 and 02, then 4s on 23 and 24.
// The 5 left on 22 meets only the 6 on 32. Station 20's die carries a coin.
constexpr Die kCascade[] = {{21, 2}, {20, 2}, {10, 2}, {30, 2}, {12, 3}, {2, 3}, {23, 4}, {24, 4}};
constexpr int kCoinTag = 20;
// The rest of a nearly full board, in values that touch none of the cascade's groups.
constexpr Die kOthers[] = {{0, 1},  {1, 6},  {3, 5},  {11, 6}, {13, 1}, {14, 6}, {31, 5},
                           {32, 6}, {33, 1}, {34, 5}, {40, 6}, {41, 1}, {42, 5}};
constexpr int kEmptied[] = {21, 20, 10, 30, 12, 2, 23, 24};
constexpr int kMade = 5;
constexpr int kScoreGained = 2 * 5 + 3 * 3 + 4 * 3;
// The merged die's coin, and the praise word of a chain of five (the group of five counts three).
constexpr int kCoinsGained = 10 + 40;
// Release, three merges 0.3 s apart, the chain's end, then the word's coins land 1.2 s later.
constexpr long kSequenceFrames = 150;

constexpr int64_t kStartTime = 1'700'000'000;
constexpr int kHoldSteps = 18;          // frames of dragging the piece from the tray over the landing station
constexpr long kLoadingFrameCap = 600;  // the loading scene hands over after about 51 frames
constexpr double kWorstFrameGoal = 0.3e-3;
constexpr long kBusyCascadeFrames = 30;  // the merges' dice and debris in the air
constexpr long kBusyEndFrames = 10;      // the end screen on its way in, the blast's smoke still rising
constexpr int kBlastZ = 999;             // the bomb's smoke, over every screen

eng::Vec2 worldOf(const eng::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// CPU time of the calling thread: unlike the wall clock, not raised by other processes taking turns.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A fresh launch's hall with the cascade's board, the piece held over the landing station, ready to
// be let go. Each prepare() starts again from an empty data folder and the same seeds, so every run
// plays the same frames.
class MergeScenario {
  public:
    explicit MergeScenario(bool drawing) : logLevel_(eng::Log::level()) {
        eng::Log::setLevel(eng::LogLevel::Error);
        eng::AudioEngine::init(true);
        if (drawing) driver_.setAfterFrame([] { glFinish(); });
    }
    ~MergeScenario() {
        finish();
        eng::AudioEngine::end();
        eng::Log::setLevel(logLevel_);
    }
    MergeScenario(const MergeScenario&) = delete;
    MergeScenario& operator=(const MergeScenario&) = delete;

    // Empty when the piece is held over the landing station; otherwise what went wrong. Cold, every
    // cache is emptied and the hall comes through the loading scene, as at a launch.
    // With `signedIn`, the day's sign-in pop-up has come and been closed first.
    std::string prepare(bool cold = false, bool signedIn = false) {
        std::string error = launch(cold);
        if (error.empty() && signedIn) error = closeSignIn();
        if (!error.empty()) return error;
        for (const Die& d : kCascade) hall_->save().placeRestoredDice(d.tag, d.value);
        for (const Die& d : kOthers) hall_->save().placeRestoredDice(d.tag, d.value);
        GameState::getInstance()->boardDice.giveCoin(kCoinTag);
        GameState* state = GameState::getInstance();
        state->forcedTopValue = 2;
        hall_->createRandomChoice(DiceShape::kSingle);
        driver_.advance(0.3);
        if (state->inputLocked()) return "a popup holds the hall";
        scoreBefore_ = state->score;
        coinsBefore_ = state->coinNum;

        // Dragged by its die: each move aims at what is left of the way, whatever the piece's lift.
        eng::RefPtr<DiceShape> piece(hall_->getPiece());
        if (!piece || !piece->getTopDice()) return "no piece in the tray";
        const eng::Vec2 target = worldOf(hall_->getStationByTag(kLanding));
        finger_ = worldOf(piece->getTopDice());
        driver_.touches().down(finger_);
        for (int i = kHoldSteps; i >= 1; --i) {
            driver_.frames(1);
            finger_ += (target - worldOf(piece->getTopDice())) * (1.0f / static_cast<float>(i));
            driver_.touches().move(finger_);
        }
        return {};
    }

    // Empty when a fresh launch's hall runs, with an empty board, one frame after its scene came.
    std::string launch(bool cold = false) {
        finish();
        data_ = std::make_unique<TempDir>("dicejar-bench");
        if (!data_->ok()) return "cannot make a data folder";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(DJ_RESOURCES);
        files.setWritablePath(data_->path().string() + "/");
        files.setSearchPaths(AppDelegate::searchPaths());
        eng::Settings::getInstance().open(files.getWritablePath());
        eng::WallClock::set(std::make_unique<eng::FixedClock>(kStartTime));
        eng::Random::seed(1);
        std::srand(1);  // the shards of a break draw from rand()

        GameState* state = GameState::getInstance();
        state->score = 0;
        state->coinNum = 0;
        state->duckPercent = 0;
        state->tutorialStep = -1;
        InputHolds::getInstance()->clear();
        state->sevenAllowed = false;

        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setFrameSize({640, 1388});
        director->setDesignResolutionSize(640, 1388);
        if (cold) {
            eng::TextureCache::getInstance().removeAllTextures();
            eng::SpriteFrameCache::getInstance().removeSpriteFrames();
            eng::ParticleConfig::purgeCache();
            eng::Scene* loading = LoadingScene::createScene();
            if (!loading) return "the loading scene could not be built";
            director->runWithScene(loading);
            for (long frame = 0; !dynamic_cast<GameScene*>(director->getRunningScene()); ++frame) {
                if (frame == kLoadingFrameCap) return "the loading scene did not hand over";
                driver_.frames(1);
            }
        } else {
            GameScene* game = GameScene::create();
            if (!game) return "the hall's scene file could not be read";
            director->runWithScene(game);
        }
        driver_.frames(1);
        hall_ = dynamic_cast<GameHallLayer*>(state->boardNode.get());
        if (!hall_) return "no hall on the game scene";
        return {};
    }

    // Waits for the sign-in pop-up a fresh player's hall offers, closes it by its key (Esc) and lets it go.
    std::string closeSignIn() {
        for (long frame = 0; !hall_->getChildByName("signLayer"); ++frame) {
            if (frame == kLoadingFrameCap) return "the sign-in did not come";
            driver_.frames(1);
        }
        driver_.advance(1);
        eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(eng::kEventKeyPressed,
                                                                               "Escape");
        for (long frame = 0; hall_->getChildByName("signLayer") || GameState::getInstance()->inputLocked();
             ++frame) {
            if (frame == kLoadingFrameCap) return "the sign-in did not close";
            driver_.frames(1);
        }
        return {};
    }

    // The busiest screen, from the prepared board: the cascade in flight (dice, debris, coins), a bomb's
    // blast over it (its ripple and smoke), then the end screen over its frosted copy of the hall,
    // the blast's particles still above it. Empty when the end screen came.
    std::string busiest() {
        driver_.touches().up(finger_);
        driver_.frames(kBusyCascadeFrames);
        const eng::Vec2 blast = worldOf(hall_->getStationByTag(kLanding));
        SpecialEfficiency::instance()->waterEffect(blast, {280, 280});
        for (const char* smoke : {"smoke.plist", "RocketSmoke.plist"})
            if (eng::ParticleSystem* particles = eng::ParticleSystem::create(smoke)) {
                particles->setPosition(hall_->convertToNodeSpace(blast));
                hall_->addChild(particles, kBlastZ);
            }
        driver_.frames(1);
        GameState::getInstance()->rescueUsed = true;  // the continue was had: the end screen follows
        hall_->end().toGameOver();
        for (long frame = 0; !hall_->getChildByName("gameOverLayer"); ++frame) {
            if (frame == kLoadingFrameCap) return "the end screen did not come";
            driver_.frames(1);
        }
        driver_.frames(kBusyEndFrames);
        return {};
    }

    // Lets the first piece settle in the tray.
    void settle() { driver_.advance(0.5); }
    void frames(long count) { driver_.frames(count); }

    struct FrameTimes {
        double total = 0, worst = 0;
        double worstCpu = 0;  // this thread's own time: on a loaded machine, what the frame itself cost
        long frames = 0;
    };
    // The whole sequence, each frame timed into `times`; the release counts in the first frame.
    void play(FrameTimes& times) {
        for (long i = 0; i < kSequenceFrames; ++i) {
            const Clock::time_point start = Clock::now();
            const double startCpu = threadSeconds();
            if (i == 0) driver_.touches().up(finger_);
            driver_.frames(1);
            const double spent = seconds(Clock::now() - start);
            times.total += spent;
            times.worst = std::max(times.worst, spent);
            times.worstCpu = std::max(times.worstCpu, threadSeconds() - startCpu);
            ++times.frames;
        }
    }

    // Empty when the sequence ran as it should: the cascade's stations emptied, the 5 made on the
    // landing station, its score and every coin credited; otherwise what differs.
    std::string outcome() const {
        const GameState* state = GameState::getInstance();
        for (int tag : kEmptied)
            if (GameState::getInstance()->boardDice.isTaken(tag) || hall_->dieAt(tag))
                return "station " + std::to_string(tag) + " was not emptied";
        const eng::Node* made = hall_->dieAt(kLanding);
        if (!made || made->getTag() != kMade) return "no 5 on the landing station";
        if (state->score - scoreBefore_ != kScoreGained)
            return "score gained " + std::to_string(state->score - scoreBefore_);
        if (state->coinNum - coinsBefore_ != kCoinsGained)
            return "coins gained " + std::to_string(state->coinNum - coinsBefore_);
        return {};
    }

  private:
    void finish() {
        driver_.touches().cancel();
        eng::Director::getInstance()->reset();
        GameState* state = GameState::getInstance();
        state->boardNode.reset();
        state->stations.clear();
        state->boardDice.clear();
        eng::WallClock::set(nullptr);
        hall_ = nullptr;
        eng::Settings::getInstance().waitUntilWritten();  // no write left on its way into the folder
        data_.reset();
    }

    eng::LogLevel logLevel_;  // kept to restore: every hall loaded would print its warnings over the figures
    dj::Driver driver_;
    std::unique_ptr<TempDir> data_;
    GameHallLayer* hall_ = nullptr;  // owned by the running scene
    eng::Vec2 finger_;
    int scoreBefore_ = 0, coinsBefore_ = 0;
};

void runCascade(benchmark::State& state, bool drawing, bool cold = false) {
    MergeScenario scenario(drawing);
    // One untimed run proves the sequence happens (and, warm, loads what it draws).
    MergeScenario::FrameTimes check;
    std::string error = scenario.prepare(cold);
    if (error.empty()) {
        scenario.play(check);
        error = scenario.outcome();
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double worst = 0, worstCpu = 0;
    for (auto _ : state) {
        error = scenario.prepare(cold);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        MergeScenario::FrameTimes run;
        scenario.play(run);
        state.SetIterationTime(run.total / static_cast<double>(run.frames));
        worst = std::max(worst, run.worst);
        worstCpu = std::max(worstCpu, run.worstCpu);
    }
    state.counters["worst_frame_us"] = worst * 1e6;
    state.counters["worst_vs_goal"] = worst / kWorstFrameGoal;
    state.counters["worst_frame_cpu_us"] = worstCpu * 1e6;
    state.counters["worst_cpu_vs_goal"] = worstCpu / kWorstFrameGoal;
    state.counters["frames"] = static_cast<double>(kSequenceFrames);
}

void BM_CascadingMergeFrameNoDrawing(benchmark::State& state) {
    runCascade(state, false);
}
BENCHMARK(BM_CascadingMergeFrameNoDrawing)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

void BM_CascadingMergeFrameNoDrawingCold(benchmark::State& state) {
    runCascade(state, false, true);
}
BENCHMARK(BM_CascadingMergeFrameNoDrawingCold)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10);

// A launched hall at rest, the piece waiting in the tray; false (the benchmark skipped) when it did
// not come.
bool atRest(MergeScenario& scenario, benchmark::State& state) {
    const std::string error = scenario.launch();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    scenario.settle();
    return true;
}

// One logic-only frame of the hall at rest, the piece waiting in the tray: most of a bot's frames
// are such, so this is the fixed cost a whole game pays thousands of times.
void BM_IdleHallFrameNoDrawing(benchmark::State& state) {
    MergeScenario scenario(false);
    if (!atRest(scenario, state)) return;
    for (auto _ : state) scenario.frames(1);
}
BENCHMARK(BM_IdleHallFrameNoDrawing)->Unit(benchmark::kMicrosecond);

// The bot's look at that hall: the play's dump handed value by value to the bot's view, as it is
// several times a move.
void BM_BotLookAtIdleHall(benchmark::State& state) {
    MergeScenario scenario(false);
    if (!atRest(scenario, state)) return;
    for (auto _ : state) {
        dj::BotView view;
        dj::BotViewReader reader(view);
        dj::dumpGameState(reader, dj::DumpScope::Play);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_BotLookAtIdleHall)->Unit(benchmark::kMicrosecond);

// An offscreen view with the game's context attributes.
eng::Window::Config gameContext() {
    eng::Window::Config config;
    config.attributes = AppDelegate().contextAttributes();
    return config;
}

void BM_CascadingMergeFrameGL(benchmark::State& state) {
    OffscreenView view(gameContext());
    if (!view.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    runCascade(state, true);
}
BENCHMARK(BM_CascadingMergeFrameGL)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// One hall frame through the Director and the GL renderer against the floor: the same triangles
// drawn by hand in one call with one texture on the same context (RawTriangles). Both finish on the
// GPU before the clock stops; each frame is drawn in full, though it repeats the last. range(0): 0
// the empty board, 1 the cascade's board of 21 dice with the piece held over it, 2 the busiest
// screen (see MergeScenario::busiest). The goals: a ratio of at most 1.08, at most 12 draw calls.
// `floor_vs_minimal` checks the floor itself against the same triangles drawn by a loop sharing
// nothing with the engine (MinimalLoop): about 1 when the floor costs only what it must.
void BM_HallFrame(benchmark::State& state) {
    OffscreenView view(gameContext());
    if (!view.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    MergeScenario scenario(true);
    const bool full = state.range(0) >= 1;
    const bool busiest = state.range(0) == 2;
    std::string error = full ? scenario.prepare(false, busiest) : scenario.launch();
    if (error.empty() && !full) scenario.settle();
    if (error.empty() && busiest) error = scenario.busiest();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    TriangleRecorder recorder(director->getWinSize());
    director->getRunningScene()->visit(recorder, eng::AffineTransform::identity());
    eng::Texture2D* texture = eng::TextureCache::getInstance().addImage("hall_bg.png");
    if (!texture) {
        state.SkipWithError("no hall background");
        return;
    }
    const unsigned name = eng::GLTexture2D::nameOf(*texture);
    MinimalLoop minimal(recorder.pieces, name);
    RawTriangles floor(std::move(recorder.pieces), name);
    const eng::Size design = director->getWinSize();

    double ours = 0, theirs = 0, least = 0;
    for (auto _ : state) {
        director->getRenderer().redrawWindow();
        const Clock::time_point t0 = Clock::now();
        director->drawScene();
        glFinish();
        const Clock::time_point t1 = Clock::now();
        floor.frame(design);
        glFinish();
        const Clock::time_point t2 = Clock::now();
        minimal.frame(design);
        glFinish();
        const Clock::time_point t3 = Clock::now();
        ours += seconds(t1 - t0);
        theirs += seconds(t2 - t1);
        least += seconds(t3 - t2);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["minimal_ms"] = least / static_cast<double>(state.iterations()) * 1e3;
    state.counters["floor_vs_minimal"] = least > 0 ? theirs / least : 0;
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = ours / n * 1e3;
    state.counters["floor_ms"] = theirs / n * 1e3;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["triangles"] = static_cast<double>(floor.triangleCount());
    const eng::Renderer::Stats stats = director->getRenderer().lastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["gl_state_calls"] = stats.stateCalls;
    state.counters["uploads"] = stats.uploads;
    state.counters["texture_binds"] = stats.textureBinds;
    state.SetLabel(busiest ? "busiest screen" : full ? "21 dice" : "empty board");
}
BENCHMARK(BM_HallFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A hall frame in which one small picture moved a point (as an animated icon or a pulsing rim
// changes it): range(0) 1 draws it only where it changed, over a back buffer the window keeps, as
// a window that shows its frames by copying does; 0 draws it whole, as a swapped window must.
void BM_HallSmallChangeFrame(benchmark::State& state) {
    OffscreenView view(gameContext());
    if (!view.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    MergeScenario scenario(true);
    const std::string error = scenario.launch();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    scenario.settle();
    eng::Director* director = eng::Director::getInstance();
    eng::Sprite* icon = eng::Sprite::create("tishi1.png");
    if (!icon) {
        state.SkipWithError("no badge picture");
        return;
    }
    icon->setPosition(500, 900);
    director->getRunningScene()->addChild(icon, 1000);
    const bool partly = state.range(0) == 1;
    eng::Renderer& renderer = director->getRenderer();
    renderer.windowShown(partly);
    director->drawScene();
    long step = 0;
    for (auto _ : state) {
        icon->setPositionX(static_cast<float>(500 + (++step % 2)));
        const Clock::time_point t0 = Clock::now();
        director->drawScene();
        glFinish();
        state.SetIterationTime(seconds(Clock::now() - t0));
        renderer.takeWindowChange();
        renderer.windowShown(partly);
    }
    state.SetLabel(partly ? "drawn where it changed" : "drawn whole");
}
BENCHMARK(BM_HallSmallChangeFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
