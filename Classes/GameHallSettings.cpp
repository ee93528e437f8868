#include "Classes/GameHallLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Classes/AdUtil.h"
#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HostBridge.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/NumberScroller.h"
#include "Classes/PieceTurn.h"
#include "Classes/SettingLayer.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Plist.h"
#include "engine/platform/Random.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/scene/SceneAnimationManager.h"
#include "engine/ui/LoadingBar.h"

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
