#include "Classes/GameHallLayer.h"

#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/SettingLayer.h"
#include "Classes/SpecialEfficiency.h"

using namespace gamehall;

// ---------------------------------------------------------------- settings panel

namespace {
constexpr int kSettingsBlurZ = 999;  // under the dimmer (1000) and the panel (1001)
}  // namespace

void GameHallLayer::btnPauseCloseCallFunc(eng::Ref*, eng::Control::EventType event) {
    // Refused while a popup is up; the open panel holds the lock itself.
    if (GameState::getInstance()->inputLocked) return;
    SpecialEfficiency::instance()->BtnEffect(event, member("pauseUp"), member("pauseDown"), [this] {
        GameState* state = GameState::getInstance();
        if (state->inputLocked) return;
        state->inputLocked = true;
        if (auto* panel = dynamic_cast<SettingLayer*>(member("setup"))) panel->initUI();
        playTimeline(this, "setin");
        SpecialEfficiency::instance()->addSpriteBlurer(kSettingsBlurZ);
    });
}
