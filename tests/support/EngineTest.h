#pragma once
#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdint>
#include <string>

#include "app/Driver.h"
#include "engine/core/Scene.h"
#include "engine/core/Types.h"
#include "engine/platform/Clock.h"

// A fresh, headless engine for each test: the Director reset and running an empty scene on the null
// renderer at the 640 x 1388 design, a temporary writable folder with its own settings store (removed
// afterwards), resources from the build tree, no search paths, a fixed clock and a seeded shared
// random engine. Time moves only when the test says so, in whole 1/60 s frames.
class EngineTest : public ::testing::Test {
  protected:
    static constexpr int64_t kStartTime = 1'700'000'000;  // UTC seconds when the test begins
    static constexpr uint32_t kRandomSeed = 1;

    void SetUp() override;
    void TearDown() override;

    eng::Scene* scene() const { return scene_; }
    // The temporary writable folder, ending with '/'.
    const std::string& dataDir() const { return dataDir_; }
    // The fixed wall clock; it moves on with game time from its start.
    eng::FixedClock& clock() const { return *clock_; }

    // Whole frames: seconds round to the nearest frame count.
    void advance(double seconds) { driver_.advance(seconds); }
    void frames(long n) { driver_.frames(n); }

    void touchDown(const eng::Vec2& at) { driver_.touches().down(at); }
    void touchMove(const eng::Vec2& at) { driver_.touches().move(at); }
    void touchUp(const eng::Vec2& at) { driver_.touches().up(at); }
    void tap(const eng::Vec2& at) { driver_.tap(at); }
    void drag(const eng::Vec2& from, const eng::Vec2& to, double seconds = 0.3) {
        driver_.drag(from, to, seconds);
    }

    // Waits for the work of other threads (HTTP, texture loads) and runs its results, as the next
    // frames would; false when it did not end within a minute (a hang, not a slow machine).
    bool finishBackgroundWork() { return driver_.deliverBackgroundWork(std::chrono::minutes(1)); }

    void dispatch(const std::string& name);
    void dispatch(const std::string& name, const std::string& text);

  private:
    dj::Driver driver_;
    eng::Scene* scene_ = nullptr;       // owned by the Director
    eng::FixedClock* clock_ = nullptr;  // owned by WallClock
    TempDir temp_{"dicejar-test"};
    std::string dataDir_;
};
