/*
 * Brings a stored game back onto the hall's board, stores the tray and tells the player when
 * saving fails. On loading, GameState takes score, meter and tray values from the record and
 * returns the dice, which are placed one by one. The sprites, the board record and the stations'
 * taken marks must agree, so placing a die updates all three.
 */
#include "Classes/GameHallLayer.h"

#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/SaveNotice.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

using namespace gamehall;

// ---------------------------------------------------------------- saved game

void GameHallLayer::loadFromFile() {
    GameState* state = GameState::getInstance();
    for (const SaveRecord::Dice& saved : state->restoreSavedCounters())
        placeRestoredDice(saved.tag, saved.value, saved.hasCoin);
    // Comes last because the snapshot is read from boardDice, which the loop above fills.
    state->boardInfoToReplaySv();
}

void GameHallLayer::storeTray() {
    // During an unsettled move a save writes the move's own record, so the tray must be copied
    // into it first.
    GameState::getInstance()->keepTrayInMove();
    storeSettledGame();
}

eng::Sprite* GameHallLayer::placeRestoredDice(int t, int v, bool coin) {
    Station* station = getStationByTag(t);
    if (!station) {
        LOG_WARN("hall: no station %02d for a restored die of value %d; left out", t, v);
        return nullptr;
    }
    eng::Sprite* die = SpecialEfficiency::instance()->createDiceWithShadow(v);
    die->setContentSize({Station::kWidth, Station::kHeight});
    die->setPosition(station->getPosition());
    GameState::getInstance()->boardDice.add(die, t, v, coin);
    if (v == DiceShape::kMagicBox) showMagicBox(die);
    addChild(die, kLandedZBase - t);
    GameState::getInstance()->boardDice.setTaken(station->getTag(), true);
    if (coin) SpecialEfficiency::instance()->addDiceCoin(die);
    return die;
}

void GameHallLayer::watchSaving() {
    eng::Settings::getInstance().setSaveFailureListener([this](const std::string& reason) {
        showSaveNotice(reason);
    });
}

void GameHallLayer::showSaveNotice(const std::string& reason) {
    if (saveNoticeShown) return;
    // Set before the notice is made, so one that cannot be made is not tried again.
    saveNoticeShown = true;
    if (SaveNotice* notice = SaveNotice::create(reason)) addChild(notice, kSaveNoticeZ);
}
