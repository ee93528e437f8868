#include "Classes/HallTutorial.h"

#include <utility>

#include "Classes/GameHallLayer.h"
#include "Classes/GameState.h"
#include "Classes/HallDuck.h"
#include "Classes/HallSign.h"
#include "Classes/NewPlayerLead.h"

void HallTutorial::start() {
    if (GameState::getInstance()->tutorialStep == 4) {
        noteRan();
        runStep();
        return;
    }
    hall_.sign().open();
}

void HallTutorial::runStep() {
    NewPlayerLead::create()->newOneLead(hall_.member("nShape"), hall_.duck().bar());
}

bool HallTutorial::takeSignInTurn() {
    return std::exchange(ran_, false);
}
