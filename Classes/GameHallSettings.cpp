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
    // Refused while anything holds input, at the press and again when the action runs; the open
    // panel holds input itself.
    if (GameState::inputLocked()) return;
    SpecialEfficiency::instance()->BtnEffect(event, member("pauseUp"), member("pauseDown"), [this] {
        if (GameState::inputLocked()) return;
        if (auto* panel = dynamic_cast<SettingLayer*>(member("setup"))) panel->open();
        playTimeline(this, "setin");
        SpecialEfficiency::instance()->addSpriteBlurer(kSettingsBlurZ);
    });
}
