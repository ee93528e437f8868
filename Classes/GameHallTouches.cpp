/*
 * Lets the player drag, turn and drop the tray piece. A touch takes the "drag" input hold, each
 * move shifts the piece and marks the stations it would land on, and the end releases the hold and
 * passes the piece to letGo. There it is handed back, laid on the board or flown back to the tray.
 * The drag and lift flags live from one touch event to the next and are cleared at the end.
 */
#include "Classes/GameHallLayer.h"

#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/Station.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"

using namespace gamehall;

// ---------------------------------------------------------------- touches

bool GameHallLayer::onPieceTouchBegan(eng::Touch* touch, DiceShape* piece) {
    // A piece handed back shrinks out of the tray: it is not taken again.
    if (GameState::inputLocked() || piece != getPiece()) return false;
    if (!isOn(piece, touch->getLocation())) return false;
    // Taken after both checks, so a refused touch leaves no hold behind.
    dragHold_ = InputHolds::getInstance()->take("drag");
    // Taken again on its way back: it stays with the finger instead of landing in the tray mid-drag.
    piece->stopActionByTag(kBackToTrayTag);
    return true;
}

void GameHallLayer::onPieceTouchMoved(eng::Touch* touch, DiceShape* piece) {
    removeChildByName("hand");
    const eng::Vec2 at = touch->getLocation();
    const eng::Vec2 delta = touch->getDelta();
    const eng::Node* jar = member("trash");
    // Without a jar the band starts at infinity, so the sideways-only branch is not reached. With
    // the jar at y 900 it starts at 800.
    const float bandStart = jar ? jar->getPositionY() - kTopBand : std::numeric_limits<float>::infinity();
    if (at.y >= bandStart)
        piece->setPositionX(piece->getPositionX() + delta.x);
    else if (at.y - piece->getPositionY() > kFarAbove)
        piece->setPosition(at + delta);
    else
        piece->setPosition(piece->getPosition() + delta);

    // Judged from where the finger went down, so a slow careful drag is a drag too.
    const eng::Vec2 moved = at - touch->getStartLocation();
    // The distance must exceed 5: a finger moved by (3, 4) is exactly 5 away and still a tap. Once
    // set, hasDragged stays set even if the finger returns to its start.
    if (std::hypot(moved.x, moved.y) > kDragStep) {
        hasDragged = true;
        // Both lifts happen in the same first drag event, 40 in all; the flags keep later moves
        // from lifting again.
        if (!liftedFirst) {
            piece->setPositionY(piece->getPositionY() + kLiftStep);
            liftedFirst = true;
        }
        if (!liftedSecond) {
            piece->setPositionY(piece->getPositionY() + kLiftStep);
            liftedSecond = true;
        }
    }

    const eng::Node* top = piece->getTopDice();
    if (!top) return;
    const eng::Vec2 first = worldOf(top);
    const std::vector<Station*>& stations = GameState::getInstance()->stations;
    if (!piece->isPair()) {
        clearPrompt();
        for (const Station* s : stations) {
            if (indectInclude(s, first)) {
                addPrompt("prompt", s);
                return;
            }
        }
        return;
    }
    const eng::Node* down = piece->getDownDice();
    if (!down) return;
    const eng::Vec2 second = worldOf(down);
    // The offset leads from the top die's station tag to the down die's; the first station where
    // both dice fit gets the prompts.
    const int offset = convertType(piece->getNowRotiType());
    clearPrompt();
    for (const Station* s : stations) {
        if (pairFitsAt(s, first, second, offset)) {
            addPrompt("promptTop", s);
            addPrompt("promptDown", getStationByTag(s->getTag() + offset));
            return;
        }
    }
}

void GameHallLayer::onPieceTouchEnded(eng::Touch*, DiceShape* piece) {
    eng::RefPtr<DiceShape> keep(piece);  // placing removes the piece while this runs
    dragHold_.release();
    clearPrompt();
    liftedSecond = false;
    liftedFirst = false;
    // A tap turns the piece and still goes through letGo, which sends it back to the tray if it
    // fits nowhere.
    if (!hasDragged) piece->roTaMove();
    hasDragged = false;
    letGo(piece);
}

void GameHallLayer::letGo(DiceShape* piece) {
    eng::RefPtr<DiceShape> keep(piece);
    const eng::Node* top = piece->getTopDice();
    if (!top) return;
    const eng::Vec2 first = worldOf(top);
    bool placed = false;
    if (!piece->isPair()) {
        // An item handed back is finished: letGo neither schedules the next piece nor starts the
        // flight to the tray.
        if (handBackItem(piece, first)) return;
        placed = canLayOn(piece, first, {0, 0});
    } else if (const eng::Node* down = piece->getDownDice()) {
        placed = canLayOn(piece, first, worldOf(down));
    }
    if (placed) {
        eng::Node* timerNode = member("boardBK");
        (timerNode ? timerNode : this)
            ->runAction(eng::Sequence::create(eng::DelayTime::create(kNextPieceDelay),
                                              eng::CallFunc::create([this] { dealNextPiece(); })));
        return;
    }
    sendBackToTray(piece);
}

void GameHallLayer::sendBackToTray(DiceShape* piece) {
    eng::Action* back = eng::Sequence::create(eng::MoveTo::create(kBackToTraySeconds, trayPosition()),
                                              eng::Place::create(trayPosition()));
    // The tag lets onPieceTouchBegan stop this flight when the piece is grabbed again.
    back->setTag(kBackToTrayTag);
    piece->runAction(back);
}
