/*
 * Opens the statistics panel, one at a time, and repaints the dice already in play.
 */
#include "Classes/GameHallLayer.h"

#include "Classes/DiceShape.h"
#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/StatsLayer.h"
#include "engine/nodes/Sprite.h"

// ---------------------------------------------------------------- statistics and the dice's look

namespace {
constexpr int kStatsZ = 20000;  // over the settings panel it may be opened from
}  // namespace

void GameHallLayer::showStats() {
    if (getChildByName(StatsLayer::kName)) return;
    if (StatsLayer* panel = StatsLayer::open()) addChild(panel, kStatsZ, StatsLayer::kName);
}

void GameHallLayer::refreshDiceLook() {
    auto repaint = [](eng::Node* node) {
        auto* die = dynamic_cast<eng::Sprite*>(node);
        // A die's tag is its face value here; a node tagged outside 1..kMagicBox is left as it is.
        if (die && die->getTag() >= 1 && die->getTag() <= DiceShape::kMagicBox)
            die->setTexture(SpecialEfficiency::diePicture(die->getTag()));
    };
    for (const eng::RefPtr<eng::Node>& die : GameState::getInstance()->boardDice) repaint(die.get());
    // The tray piece is not in boardDice, so its dice are repainted separately; a single's missing
    // second die is null and fails the cast.
    if (DiceShape* piece = getPiece()) {
        repaint(piece->getTopDice());
        repaint(piece->getDownDice());
    }
}
