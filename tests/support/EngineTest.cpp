/*
 * Builds the headless engine before a test and takes it down afterwards. SetUp resets the
 * Director, points files and settings at the temporary folder, fixes clock and random seed, and
 * only then starts the scene, so that the scene begins in a known state.
 */
#include "support/EngineTest.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"

void EngineTest::SetUp() {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setRenderer(nullptr);
    director->setFrameSize({640, 1388});
    director->setDesignResolutionSize(640, 1388);

    // A failure here leaves SetUp early, and TearDown still runs, with scene_ and clock_ null.
    ASSERT_TRUE(temp_.ok()) << "cannot make a temporary folder";
    dataDir_ = temp_.path().string() + "/";
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setResourceRoot(DJ_RESOURCES);
    files.setSearchPaths({});
    files.setWritablePath(dataDir_);
    eng::Settings::getInstance().open(dataDir_);

    auto clock = std::make_unique<eng::FixedClock>(kStartTime);
    // The plain pointer has to be taken before the move, which empties `clock`.
    clock_ = clock.get();
    eng::WallClock::set(std::move(clock));
    eng::Random::seed(kRandomSeed);

    scene_ = eng::Scene::create();
    director->runWithScene(scene_);
}

void EngineTest::TearDown() {
    // A touch still held is cancelled while the scene and its listeners exist, hence before the
    // reset.
    driver_.touches().cancel();
    eng::Director::getInstance()->reset();
    scene_ = nullptr;
    eng::WallClock::set(nullptr);
    clock_ = nullptr;
    eng::Settings::getInstance().waitUntilWritten();  // nothing on its way into the folder about to go
}

void EngineTest::dispatch(const std::string& name) {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(name);
}

void EngineTest::dispatch(const std::string& name, const std::string& text) {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(name, text);
}
