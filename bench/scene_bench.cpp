// What the game builds again and again during play: a popup or an effect from its scene file (the
// file kept after its first read), and the frames of the particle emitters it shows, without drawing.
#include <benchmark/benchmark.h>

#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/LoadlytInstance.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"

namespace {

// The game's resources and search folders, a fresh Director running an empty scene; reset again
// when the benchmark ends.
struct GameResources {
    GameResources() {
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(DJ_RESOURCES);
        files.setSearchPaths(AppDelegate::searchPaths());
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        eng::Random::seed(1);
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
        director->setFrameSize({640, 1388});
        director->setDesignResolutionSize(640, 1388);
        scene = eng::Scene::create();
        director->runWithScene(scene);
    }
    ~GameResources() { eng::Director::getInstance()->reset(); }
    eng::Scene* scene;
};

// Builds the named scene file's tree and lets it go, as a popup that opens and closes.
void BM_BuildFromSceneFile(benchmark::State& state, const std::string& file) {
    GameResources resources;
    for (auto _ : state) {
        eng::Node* node = LoadlytInstance::getInstance()->load(file, nullptr);
        if (!node) {
            state.SkipWithError(("cannot build " + file).c_str());
            break;
        }
        resources.scene->addChild(node);
        node->removeFromParent();
    }
}
BENCHMARK_CAPTURE(BM_BuildFromSceneFile, MagicBoxRota, std::string("MagicBoxRota"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildFromSceneFile, GameOverLayer, std::string("GameOverLayer"))
    ->Unit(benchmark::kMicrosecond);

// One frame of `range(0)` endless emitters (the score's fire) that nothing draws.
void BM_ParticleFramesUndrawn(benchmark::State& state) {
    GameResources resources;
    for (int i = 0; i < state.range(0); ++i) {
        eng::ParticleSystem* fire = eng::ParticleSystem::create("fire.plist");
        if (!fire) {
            state.SkipWithError("cannot read fire.plist");
            return;
        }
        fire->setPosition(float(100 + 40 * i), 700);
        resources.scene->addChild(fire);
    }
    eng::Director* director = eng::Director::getInstance();
    for (int i = 0; i < 120; ++i) director->tick(1.0f / 60);  // every emitter full
    for (auto _ : state) director->tick(1.0f / 60);
}
BENCHMARK(BM_ParticleFramesUndrawn)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
