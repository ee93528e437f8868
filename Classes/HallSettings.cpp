/*
 * Opens and shuts the settings panel by playing timelines of the hall scene, and repaints dice
 * already on screen when their pictures change. The press is checked for input holds twice because
 * the button's action runs later than the touch that started it.
 */
#include "Classes/HallSettings.h"

#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/SettingLayer.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/nodes/Sprite.h"

using namespace gamehall;

namespace {
constexpr int kSettingsBlurZ = 999;  // under the dimmer (1000) and the panel (1001)
}  // namespace

void HallSettings::pauseButton(eng::Ref*, eng::Control::EventType event) {
    // Refused while anything holds input, at the press and again when the action runs; the open
    // panel holds input itself.
    if (GameState::inputLocked()) return;
    SpecialEfficiency::instance()->BtnEffect(
        event, hall_.member("pauseUp"), hall_.member("pauseDown"), [this] {
            if (GameState::inputLocked()) return;
            if (auto* panel = dynamic_cast<SettingLayer*>(hall_.member("setup"))) panel->open();
            playTimeline(&hall_, "setin");
            SpecialEfficiency::instance()->addSpriteBlurer(kSettingsBlurZ);
        });
}

void HallSettings::close() {
    playTimeline(&hall_, "setout");
}

// The tag chooses the picture: 1 to kMagicBox goes to diePicture, while a node with another tag,
// or one that is no sprite, keeps its texture.
void HallSettings::refreshDiceLook() {
    auto repaint = [](eng::Node* node) {
        auto* die = dynamic_cast<eng::Sprite*>(node);
        if (die && die->getTag() >= 1 && die->getTag() <= DiceShape::kMagicBox)
            die->setTexture(SpecialEfficiency::diePicture(die->getTag()));
    };
    for (const eng::RefPtr<eng::Node>& die : GameState::getInstance()->boardDice) repaint(die.get());
    // The tray's piece is reached through the hall, not boardDice. A single die has no second one;
    // the null fails the cast and is skipped.
    if (DiceShape* piece = hall_.getPiece()) {
        repaint(piece->getTopDice());
        repaint(piece->getDownDice());
    }
}
