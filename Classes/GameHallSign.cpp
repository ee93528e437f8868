#include "Classes/GameHallLayer.h"

#include "Classes/GameState.h"

// ---------------------------------------------------------------- weekly sign-in

namespace {
constexpr int kSignZ = 20000;
}

void GameHallLayer::addSignLayer() {
    if (GameState::inputLocked() || getChildByName("signLayer")) return;
    GameState* state = GameState::getInstance();
    state->signLayerShowing = true;
    // Without its screen there is no sign-in to wait for.
    if (!openScreen("SignLayer", "signLayer", kSignZ)) state->signLayerShowing = false;
}
