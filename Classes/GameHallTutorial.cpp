/*
 * Starts the first-run lead when tutorialStep is 4, giving it the "nShape" member and the duck
 * bar; at any other step the sign layer is added instead.
 */
#include "Classes/GameHallLayer.h"

#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/NewPlayerLead.h"

using namespace gamehall;

// ---------------------------------------------------------------- first-run tutorial

void GameHallLayer::initNewLead() {
    if (GameState::getInstance()->tutorialStep == 4) {
        tutorialRan = true;
        runNewLead();
        return;
    }
    addSignLayer();
}

void GameHallLayer::runNewLead() {
    NewPlayerLead::create()->newOneLead(member("nShape"), duckBar.get());
}
