/*
 * Puts the real hall into a GL test scene so that its picture can be captured. The settings that
 * keep the popups away are written before the hall is loaded. TearDown empties the shared game
 * state and input holds before the base class cleans up, so no pointer to this hall's nodes
 * reaches the next test.
 */
#pragma once
#include "Classes/AppDelegate.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameState.h"
#include "Classes/InputHolds.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "render/GLTestFixture.h"
#include "support/SignIn.h"

// GLTest with the hall loaded from its scene file, half a second on, with neither the sign-in nor the
// task calendar over it.
class HallRenderTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip or failure in the base SetUp only returns from that function, so it must be
        // checked here.
        if (IsSkipped() || HasFatalFailure()) return;
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        const auto [week, text] = takenWeek(kStartTime);
        writeSetting(TextSetting{week.c_str(), ""}, text);
        writeSetting(SettingsKeys::isPopTaskLayer, true);
        hall = dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
        ASSERT_NE(hall, nullptr);
        scene()->addChild(hall);
        advance(0.5);
    }
    void TearDown() override {
        GameState* state = GameState::getInstance();
        state->boardNode = nullptr;
        state->stations.clear();
        state->boardDice.clear();
        InputHolds::getInstance()->clear();
        GLTest::TearDown();
    }

    GameHallLayer* hall = nullptr;
};
