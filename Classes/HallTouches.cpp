/*
 * Turns a finger on the tray's piece into a drag, a turn or a placement. began claims the piece
 * and holds input, moved carries it and marks the stations it would land on, and ended or
 * cancelled releases the hold and resets the drag flags. letGo then places the piece and orders
 * the next one, or sends it back to the tray.
 */
#include "Classes/HallTouches.h"

#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/Station.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"

using namespace gamehall;

bool HallTouches::began(eng::Touch* touch, DiceShape* piece) {
    // A piece handed back shrinks out of the tray: it is not taken again.
    if (GameState::inputLocked() || piece != hall_.getPiece()) return false;
    if (!isOn(piece, touch->getLocation())) return false;
    // Taken after the hit test, so a touch beside the piece leaves nothing held. While it lasts
    // inputLocked() is true, which refuses a second finger and the hall's buttons.
    dragHold_ = InputHolds::getInstance()->take("drag");
    // Taken again on its way back: it stays with the finger instead of landing in the tray mid-drag.
    piece->stopActionByTag(kBackToTrayTag);
    return true;
}

void HallTouches::moved(eng::Touch* touch, DiceShape* piece) {
    hall_.removeChildByName("hand");
    const eng::Vec2 at = touch->getLocation();
    const eng::Vec2 delta = touch->getDelta();
    const eng::Node* jar = hall_.member("trash");
    // Above this height, near the jar, the piece follows the finger sideways but not up. Without a
    // jar the limit is infinite and the band does not exist.
    const float bandStart = jar ? jar->getPositionY() - kTopBand : std::numeric_limits<float>::infinity();
    if (at.y >= bandStart)
        piece->setPositionX(piece->getPositionX() + delta.x);
    else if (at.y - piece->getPositionY() > kFarAbove)
        piece->setPosition(at + delta);
    else
        piece->setPosition(piece->getPosition() + delta);

    // Judged from where the finger went down, so a slow careful drag is a drag too.
    const eng::Vec2 moved = at - touch->getStartLocation();
    // hasDragged_ stays set even if the finger returns to its start, so that touch no longer
    // counts as a tap. Both lifts come with the first event past the limit, raising the piece by
    // twice kLiftStep, once per touch.
    if (std::hypot(moved.x, moved.y) > kDragStep) {
        hasDragged_ = true;
        if (!liftedFirst_) {
            piece->setPositionY(piece->getPositionY() + kLiftStep);
            liftedFirst_ = true;
        }
        if (!liftedSecond_) {
            piece->setPositionY(piece->getPositionY() + kLiftStep);
            liftedSecond_ = true;
        }
    }

    const eng::Node* top = piece->getTopDice();
    if (!top) return;
    const eng::Vec2 first = worldOf(top);
    const std::vector<Station*>& stations = GameState::getInstance()->stations;
    if (!piece->isPair()) {
        hall_.clearPrompt();
        for (const Station* s : stations) {
            if (hall_.indectInclude(s, first)) {
                hall_.addPrompt("prompt", s);
                return;
            }
        }
        return;
    }
    const eng::Node* down = piece->getDownDice();
    if (!down) return;
    const eng::Vec2 second = worldOf(down);
    // The turn of the pair fixes how far the second station's tag lies from the first: with an
    // offset of 1, station 7 pairs with station 8.
    const int offset = GameHallLayer::convertType(piece->getNowRotiType());
    hall_.clearPrompt();
    for (const Station* s : stations) {
        if (hall_.pairFitsAt(s, first, second, offset)) {
            hall_.addPrompt("promptTop", s);
            hall_.addPrompt("promptDown", hall_.getStationByTag(s->getTag() + offset));
            return;
        }
    }
}

void HallTouches::ended(eng::Touch*, DiceShape* piece) {
    eng::RefPtr<DiceShape> keep(piece);  // placing removes the piece while this runs
    dragHold_.release();
    hall_.clearPrompt();
    liftedSecond_ = false;
    liftedFirst_ = false;
    // A tap turns the piece and then goes on through letGo like a drag.
    if (!hasDragged_) piece->roTaMove();
    hasDragged_ = false;
    letGo(piece);
}

void HallTouches::cancelled(DiceShape* piece) {
    dragHold_.release();
    hall_.clearPrompt();
    hasDragged_ = liftedFirst_ = liftedSecond_ = false;
    sendBackToTray(piece);
}

void HallTouches::letGo(DiceShape* piece) {
    eng::RefPtr<DiceShape> keep(piece);
    const eng::Node* top = piece->getTopDice();
    if (!top) return;
    const eng::Vec2 first = worldOf(top);
    bool placed = false;
    if (!piece->isPair()) {
        // An item handed back is finished here: it is neither laid nor returned to the tray.
        if (hall_.handBackItem(piece, first)) return;
        placed = hall_.canLayOn(piece, first, {0, 0});
    } else if (const eng::Node* down = piece->getDownDice()) {
        placed = hall_.canLayOn(piece, first, worldOf(down));
    }
    if (placed) {
        // The delay runs on the board or the hall because the placed piece is removed, and its
        // actions would stop with it.
        eng::Node* timerNode = hall_.member("boardBK");
        (timerNode ? timerNode : &hall_)
            ->runAction(eng::Sequence::create(eng::DelayTime::create(kNextPieceDelay),
                                              eng::CallFunc::create([this] { hall_.dealNextPiece(); })));
        return;
    }
    sendBackToTray(piece);
}

// The tag lets began stop this return when the piece is caught on its way.
void HallTouches::sendBackToTray(DiceShape* piece) {
    eng::Action* back = eng::Sequence::create(eng::MoveTo::create(kBackToTraySeconds, hall_.trayPosition()),
                                              eng::Place::create(hall_.trayPosition()));
    back->setTag(kBackToTrayTag);
    piece->runAction(back);
}
