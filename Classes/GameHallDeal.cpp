/*
 * Fills the tray with the next piece and routes its touches to the touch handler. A deal removes
 * the old tray piece, settles on a kind from the board's room and the score, then builds and
 * places the new one. The tray piece is simply the child named "choiceNodeExit", so that name is
 * the state that dealing, lookup and removal share. Choosing a kind can also end the game, because
 * the room check sits inside it.
 */
#include "Classes/GameHallLayer.h"

#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallBoard.h"
#include "Classes/HallEnd.h"
#include "Classes/HallTouches.h"
#include "Classes/Station.h"
#include "engine/core/Director.h"

using namespace gamehall;

// ---------------------------------------------------------------- dealing

void GameHallLayer::createRandomChoice(int kind, PieceEntry entry) {
    if (eng::Node* old = getChildByName("choiceNodeExit")) old->removeFromParent(true);
    touches().dropHold();  // a piece taken away mid-drag hears no end of its touch
    // A saved game whose tray held an item brings that item back.
    GameState* state = GameState::getInstance();
    // Only a deal that names no kind takes the saved item. The forced values are cleared with it,
    // or the next such deal would bring the item again.
    if (kind == 0 && DiceShape::isItemKind(state->forcedTopValue)) {
        kind = state->forcedTopValue;
        state->forcedTopValue = state->forcedDownValue = 0;
        state->forcedSingleKind = false;
    }
    DiceShape* piece = DiceShape::create(getDiceShapetype(kind));
    if (!piece) return;
    AudioCtrl::playEffect("diushaizi.mp3");
    piece->initChoiceWithType(entry);
    piece->setName("choiceNodeExit");
    addChild(piece, kPieceZ);
    piece->setPosition(trayPosition());

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, piece](eng::Touch* t, eng::Event*) { return touches().began(t, piece); };
    listener->onTouchMoved = [this, piece](eng::Touch* t, eng::Event*) { touches().moved(t, piece); };
    listener->onTouchEnded = [this, piece](eng::Touch* t, eng::Event*) { touches().ended(t, piece); };
    // The system took the finger away: no drop and no turn, the piece goes back to the tray.
    listener->onTouchCancelled = [this, piece](eng::Touch*, eng::Event*) { touches().cancelled(piece); };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                              piece);
}

// Replaces the tray piece even when one is there, unlike dealNextPiece. It stores nothing itself;
// armItem and takeDuckReward call storeTray afterwards.
void GameHallLayer::removeChoiceAndSaveInfo(int kind, PieceEntry entry) {
    if (eng::Node* old = getChildByName("choiceNodeExit")) old->removeFromParent(true);
    createRandomChoice(kind, entry);
}

void GameHallLayer::dealNextPiece() {
    if (!getPiece()) createRandomChoice(0);
}

// A non-zero kind is returned as it came, but the room check runs first even then, so asking for
// an item can still end the game.
int GameHallLayer::getDiceShapetype(int kind) {
    const BoardRoom room = board().checkBlankStation();
    if (room == BoardRoom::None) {
        // The caller still builds a single die: a rescue leaves it to play next.
        end().toGameOver();
        return 0;
    }
    int chosen = DiceShape::kSingle;
    if (room == BoardRoom::PairFits) {
        const int score = GameState::getInstance()->score;
        auto singleBelow = [](int percent) {
            return std::rand() % 100 < percent ? DiceShape::kSingle : DiceShape::kPair;
        };
        if (score <= 300) {
            DiceShape::reseed();
            chosen = std::rand() % 2 + 1;
        } else if (score <= 900) {
            // rand() % 100 gives 0 to 99, so 40 of 100 draws are below 40 and give a single die.
            chosen = singleBelow(40);
        } else {
            chosen = singleBelow(30);
        }
        if (board().takeLowSpace()) chosen = singleBelow(30);
    }
    return kind != 0 ? kind : chosen;
}

eng::Vec2 GameHallLayer::trayPosition() const {
    const eng::Node* tray = member("nShape");
    return (tray ? tray->getPosition() : eng::Vec2()) + eng::Vec2(0, kTrayDrop);
}

// Null while the tray is empty, which dealNextPiece takes as its cue to deal.
DiceShape* GameHallLayer::getPiece() const {
    return getChildByName<DiceShape*>("choiceNodeExit");
}
