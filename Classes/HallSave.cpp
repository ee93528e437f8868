/*
 * Puts saved dice back on the board and has GameState store the game when the tray changes. Both a
 * whole load and a single placed die go through placeRestoredDice, which makes the die, records it
 * and draws it. Separately, a listener turns the first failed save into a notice.
 */
#include "Classes/HallSave.h"

#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/SaveNotice.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

using namespace gamehall;

void HallSave::load() {
    GameState* state = GameState::getInstance();
    for (const SaveRecord::Dice& saved : state->restoreSavedCounters())
        placeRestoredDice(saved.tag, saved.value, saved.hasCoin);
    // Runs after the loop, so the board already holds the restored dice.
    state->boardInfoToReplaySv();
}

void HallSave::storeTray() {
    GameState* state = GameState::getInstance();
    state->keepTrayInMove();
    state->saveInfoToFile();  // as a settled move is stored
}

eng::Sprite* HallSave::placeRestoredDice(int t, int v, bool coin) {
    Station* station = hall_.getStationByTag(t);
    if (!station) {
        LOG_WARN("hall: no station %02d for a restored die of value %d; left out", t, v);
        return nullptr;
    }
    eng::Sprite* die = SpecialEfficiency::instance()->createDiceWithShadow(v);
    die->setContentSize({Station::kWidth, Station::kHeight});
    die->setPosition(station->getPosition());
    BoardDice& board = GameState::getInstance()->boardDice;
    board.add(die, t, v, coin);
    if (v == DiceShape::kMagicBox) GameHallLayer::showMagicBox(die);
    // A tag is ten times the row plus the column, so lower rows are drawn in front: tag 3 over tag
    // 13.
    hall_.addChild(die, kLandedZBase - t);
    board.setTaken(t, true);
    if (coin) SpecialEfficiency::instance()->addDiceCoin(die);
    return die;
}

void HallSave::watch() {
    eng::Settings::getInstance().setSaveFailureListener(
        [this](const std::string& reason) { showNotice(reason); });
}

void HallSave::showNotice(const std::string& reason) {
    if (noticeShown_) return;
    // Set before the notice is created, so a failed creation is not tried again.
    noticeShown_ = true;
    if (SaveNotice* notice = SaveNotice::create(reason)) hall_.addChild(notice, kSaveNoticeZ);
}
