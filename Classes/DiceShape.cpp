#include "Classes/DiceShape.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/PieceTurn.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "engine/actions/Actions.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

namespace {

// Die places in the piece's own space, in PieceTurn::Slot order: 49 points from the centre, so the
// two dice of a pair are one board pitch apart.
constexpr eng::Vec2 kSlots[4] = {{100, 180}, {149, 131}, {100, 82}, {51, 131}};
constexpr eng::Vec2 kCentre{DiceShape::kCentreX, DiceShape::kCentreY};
// Dice start this far from their place and rise into the tray.
constexpr eng::Vec2 kDropOffset{100, -300};
constexpr float kDropSeconds = 0.2f;
constexpr float kSecondDieDelay = 0.07f;
constexpr float kTurnSeconds = 0.1f;
constexpr float kItemSlideSeconds = 0.1f;

eng::Sprite* makeTrayDie(int value) {
    eng::Sprite* die = eng::Sprite::create(SpecialEfficiency::diePicture(value));
    die->setContentSize({Station::kWidth, Station::kHeight});
    die->setAnchorPoint({0.5f, 0.5f});
    die->setTag(value);
    return die;
}

void centreOn(eng::Node* child, const eng::Node* die, float dy = 0) {
    const eng::Size& size = die->getContentSize();
    child->setPosition(size.width / 2, size.height / 2 + dy);
}

// The end of a die's drop: its own picture again (the throw animation showed frames) and its
// shadow under it. The first die of a pair gets a shadow without a name.
void landTrayDie(eng::Sprite* die, int value, bool namedShadow) {
    die->setTexture(SpecialEfficiency::diePicture(value));
    eng::Sprite* shadow = eng::Sprite::create(SpecialEfficiency::shadowPicture(value));
    centreOn(shadow, die);
    if (namedShadow)
        die->addChild(shadow, -1, "shadow");
    else
        die->addChild(shadow, -1);
}

constexpr int kThrowTag = 1;

// The rise into the tray with the throw animation, then `landed`. The rise sets the pace: the throw
// is cut when the die arrives, so a die lands 0.2 s after it starts.
void dropIn(eng::Sprite* die, int value, float delay, std::function<void()> landed) {
    eng::FiniteTimeAction* throwing = SpecialEfficiency::instance()->diuFunc(value);
    if (delay > 0) throwing = eng::Sequence::create(eng::DelayTime::create(delay), throwing);
    throwing->setTag(kThrowTag);
    die->runAction(throwing);
    die->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                         eng::MoveBy::create(kDropSeconds, {-kDropOffset.x, -kDropOffset.y}),
                                         eng::CallFunc::create([die, landed = std::move(landed)] {
                                             die->stopActionByTag(kThrowTag);
                                             landed();
                                         })));
}

// What stands behind an item die in the tray.
const char* itemBacking(int kind) {
    switch (kind) {
        case DiceShape::kBomb:
            return "tnt_play_1_0.png";
        case DiceShape::kArm:
        case DiceShape::kMissile:
            return "shizi_dizuo_yin.png";
        case DiceShape::kMagicBoxItem:
            return "dice_projection2_1.png";
        default:
            return "0.png";
    }
}

// The values the first-run script deals while the tutorial counter is 1..4:
// {kind, first, second}; a second of 0 is drawn.
struct ScriptedPiece {
    DiceShape::Kind kind;
    int first, second;
};
constexpr ScriptedPiece kScript[] = {
    {DiceShape::kPair, 1, 2}, {DiceShape::kPair, 1, 2}, {DiceShape::kPair, 2, 1}, {DiceShape::kSingle, 1, 0}};

bool isDieValue(int v) {
    return v >= 1 && v <= DiceShape::kMagicBox;
}

}  // namespace

DiceShape* DiceShape::create(int kind) {
    return eng::createAutoreleased<DiceShape>(kind);
}

bool DiceShape::init(int kind) {
    if (!eng::Sprite::init()) return false;
    shapeType_ = static_cast<Kind>(kind);  // another number builds one die, and is kept as it came
    // The piece's own picture is invisible; its dice are not.
    setCascadeOpacityEnabled(false);
    return true;
}

void DiceShape::initChoiceWithType(PieceEntry entry) {
    if (isItemKind(shapeType_))
        createDiceWithItems(shapeType_, entry);
    else
        initChoiceSprite();
    setTexture("Rotice.png");
    setOpacity(0);
    setAnchorPoint({0.5f, 0.5f});
}

void DiceShape::reseed() {
    std::srand(static_cast<unsigned>(eng::WallClock::get().nowSeconds()));
}

int DiceShape::lowScoreFunc() {
    const int score = GameState::getInstance()->score;
    int n = 5;
    if (score >= 0 && score < 10)
        n = 2;
    else if (score >= 10 && score < 50)
        n = 3;
    else if (score >= 50 && score < 150)
        n = 4;
    return std::rand() % n + 1;
}

int DiceShape::highScoreFunc() {
    const GameState* state = GameState::getInstance();
    // Upper ends (exclusive) of the draws 0..99 that give the values 1..6; the rest is the top band.
    static constexpr int kMiddle[6] = {20, 40, 56, 72, 87, 97};
    static constexpr int kHigh[6] = {22, 44, 61, 74, 86, 98};
    const int* ends = state->score > 900 ? kHigh : kMiddle;
    const int r = std::rand() % 100;
    for (int value = 1; value <= 6; ++value)
        if (r < ends[value - 1]) return value;
    return state->sevenAllowed ? kMagicBox : 6;
}

int DiceShape::drawValue() {
    return GameState::getInstance()->score > 300 ? highScoreFunc() : lowScoreFunc();
}

void DiceShape::chooseValues() {
    GameState* state = GameState::getInstance();
    reseed();
    Kind kind = shapeType_;
    int first = drawValue();
    int second = 0;
    if (state->forcedSingleValue != 0) {
        kind = kSingle;
        first = state->forcedSingleValue;
        state->forcedSingleValue = 0;
    }
    if (state->tutorialStep > 0) {
        if (state->tutorialStep <= static_cast<int>(std::size(kScript))) {
            const ScriptedPiece& scripted = kScript[state->tutorialStep - 1];
            kind = scripted.kind;
            first = scripted.first;
            second = scripted.second;
        }
        state->tutorialStep -= 1;
    }
    if (state->forcedTopValue != 0) first = state->forcedTopValue;
    if (state->forcedDownValue != 0)
        kind = kPair;
    else if (state->forcedSingleKind)
        kind = kSingle;
    if (!isDieValue(first)) first = 3;
    if (kind == kPair && state->forcedDownValue != 0 && !state->forcedTurn.empty())
        nowRotiType_ = state->forcedTurn;
    if (kind == kPair) {
        if (state->tutorialStep < 1) do
                second = drawValue();
            while (second == first);
        if (state->forcedDownValue != 0) second = state->forcedDownValue;
        if (!isDieValue(second)) second = 2;
        downColorType_ = second;
    }
    state->forcedTopValue = 0;
    state->forcedDownValue = 0;
    state->forcedSingleKind = false;
    state->forcedTurn.clear();
    shapeType_ = kind;
    topColorType_ = first;
}

void DiceShape::initChoiceSprite() {
    GameState* state = GameState::getInstance();
    for (int i = 0; i < 4; ++i) state->pieceSlots[i] = kSlots[i];
    chooseValues();

    eng::Sprite* top = makeTrayDie(topColorType_);
    addChild(top, 1, "nodeTop");
    top->setPosition(kSlots[PieceTurn::Left] + kDropOffset);
    const int topValue = topColorType_;

    if (!isPair()) {
        top->setPosition(kCentre + kDropOffset);
        top->stopAllActions();
        dropIn(top, topValue, 0, [this, top, topValue] {
            settled_ = true;
            landTrayDie(top, topValue, true);
            setCoin(top, nullptr);
        });
        return;
    }

    canRoti_ = true;
    const int downValue = downColorType_;
    eng::Sprite* down = makeTrayDie(downValue);
    addChild(down, 2, "nodeDown");
    down->setPosition(kSlots[PieceTurn::Right] + kDropOffset);
    // The tutorial's last scripted pair comes upright; a saved pair comes back as it was turned.
    if (state->tutorialStep == 0) nowRotiType_ = "Top";
    if (const PieceTurn* turn = PieceTurn::find(nowRotiType_)) {
        top->setPosition(kSlots[turn->first] + kDropOffset);
        down->setPosition(kSlots[turn->second] + kDropOffset);
        // The die lower in the tray is drawn over the other, as after a turn.
        if (turn->first == PieceTurn::Below) {
            top->setLocalZOrder(2);
            down->setLocalZOrder(1);
        }
    }
    dropIn(top, topValue, 0, [top, topValue] { landTrayDie(top, topValue, false); });
    dropIn(down, downValue, kSecondDieDelay, [this, top, down, downValue] {
        settled_ = true;
        landTrayDie(down, downValue, true);
        setCoin(top, down);
    });
}

void DiceShape::createDiceWithItems(int kind, PieceEntry entry) {
    const int shown = kind == kMagicBoxItem ? kMagicBox : kind;
    eng::Sprite* top = eng::Sprite::create(SpecialEfficiency::diePicture(shown));
    top->setTag(shown);
    top->setAnchorPoint({0.5f, 0.5f});
    eng::Sprite* backing = eng::Sprite::create(itemBacking(kind));
    centreOn(backing, top, kind == kMissile ? -5 : 0);
    top->addChild(backing, -1);
    addChild(top, 1, "nodeTop");
    if (entry == PieceEntry::FallIn) {
        top->setPosition(kCentre + eng::Vec2(0, 300));
        top->runAction(eng::MoveBy::create(kItemSlideSeconds, {0, -300}));
    } else {
        const float d = kind == kArm ? 90 : kind == kMissile ? -90 : 0;
        top->setPosition(kCentre + eng::Vec2(250, d));
        top->runAction(eng::MoveBy::create(kItemSlideSeconds, {-250, -d}));
    }
    topColorType_ = shown;
}

void DiceShape::roTaMove() {
    GameState* state = GameState::getInstance();
    if (!state->rotationEnabled || !canRoti_ || !settled_) return;
    AudioCtrl::playEffect("music/shaizizhuandong.mp3");
    eng::Sprite* top = getTopDice();
    eng::Sprite* down = getDownDice();
    if (!top || !down) return;
    const eng::Vec2 at = top->getPosition();
    for (const PieceTurn& turn : kPieceTurns) {
        if (!(at == state->pieceSlots[turn.first])) continue;
        const PieceTurn& next = PieceTurn::next(turn);
        stopNowAction();
        top->runAction(eng::MoveTo::create(kTurnSeconds, state->pieceSlots[next.first]));
        down->runAction(eng::MoveTo::create(kTurnSeconds, state->pieceSlots[next.second]));
        // The die lower in the tray is drawn over the other.
        if (next.first == PieceTurn::Below) {
            top->setLocalZOrder(2);
            down->setLocalZOrder(1);
        } else if (next.first == PieceTurn::Above) {
            top->setLocalZOrder(1);
            down->setLocalZOrder(2);
        }
        nowRotiType_ = next.name;
        // Turned upright in the lesson's last turning step: the hand shows where the pair goes.
        if (next.first == PieceTurn::Above && state->tutorialStep == 1) NewPlayerLead::create()->turnLead();
        return;
    }
    // Between slots: the dice are still moving, so the tap is ignored.
}

void DiceShape::stopNowAction() {
    if (eng::Node* top = getTopDice()) top->stopAllActions();
    if (eng::Node* down = getDownDice()) down->stopAllActions();
}

void DiceShape::setCoin(eng::Node* first, eng::Node* second) {
    const GameState* state = GameState::getInstance();
    if (!state->coinsEnabled || state->tutorialStep != -1 || state->gameModel != GAME_MODEL::Normal) return;
    if (!first) return;
    const int chance = std::max(state->coinChance, 0);
    auto draw = [chance] { return eng::Random::uniformInt(0, chance) == 1; };
    bool firstCoin = false, secondCoin = false;
    if (second) {
        firstCoin = draw() && first->getTag() <= 6;
        secondCoin = draw() && second->getTag() <= 6;
    } else {
        firstCoin = first->getTag() <= 6 && draw();
    }
    // A game played again has its coins as they were; the draws are still made, so what the
    // shared engine gives next stays as it was.
    if (const int coins = std::exchange(GameState::getInstance()->forcedCoins, -1); coins >= 0) {
        firstCoin = coins & 1;
        secondCoin = second && (coins & 2);
    }
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    if (firstCoin) effects->addDiceCoin(first);
    if (secondCoin) effects->addDiceCoin(second);
}
