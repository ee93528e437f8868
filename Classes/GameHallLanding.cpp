/*
 * Turns a dropped piece into dice on the board. The drop goes through canLayOn, which keeps a
 * record of the game, seeds the random engine and hands over to the single or the pair routine.
 * Either one searches the shared station list for a free place under the drop point, flies new die
 * sprites there, marks the stations taken and starts a chain. Merging waits for kMergeDelay, so
 * canLayOn returns while the move is still unsettled.
 */
#include "Classes/GameHallLayer.h"

#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallTutorial.h"
#include "Classes/PieceTurn.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/platform/Random.h"

using namespace gamehall;

// ---------------------------------------------------------------- landing

Station* GameHallLayer::getStationByTag(int tag) const {
    // Searches by tag, so the order of the list does not matter. Null means that no station
    // carries the tag.
    for (Station* station : GameState::getInstance()->stations)
        if (station->getTag() == tag) return station;
    return nullptr;
}

// Tests a point against a box around the station, edges included. Adding kLandLift to the point's
// y puts the box's centre at the station's y minus kLandLift. A taken station refuses any point.
bool GameHallLayer::indectInclude(const Station* station, const eng::Vec2& p) const {
    const eng::Vec2& s = station->getPosition();
    return std::fabs(p.x - s.x) <= kLandHalfWidth && std::fabs(p.y + kLandLift - s.y) <= kLandHalfHeight &&
           !GameState::getInstance()->boardDice.isTaken(station->getTag());
}

// The same test as pairFitsAt, for callers that hold the turn's name instead of its tag offset.
bool GameHallLayer::indectIncludeTwo(const Station* station, const eng::Vec2& first, const eng::Vec2& second,
                                     const std::string& orientation) const {
    return pairFitsAt(station, first, second, convertType(orientation));
}

bool GameHallLayer::pairFitsAt(const Station* station, const eng::Vec2& first, const eng::Vec2& second,
                               int offset) const {
    // The station itself is judged first: most are ruled out before their partner is looked up.
    if (!indectInclude(station, first)) return false;
    // The offset is the difference between the two tags: station 12 with an offset of 1 has its
    // partner at 13.
    const int partnerTag = station->getTag() + offset;
    // At the end of the tag range there is no partner: station 44 with an offset of 1 gives 45 and
    // is refused here.
    if (partnerTag < 0 || partnerTag > 44) return false;
    const Station* partner = getStationByTag(partnerTag);
    // A neighbouring tag is not enough. The second point must also lie in the partner's own box,
    // and the partner must be free.
    return partner && indectInclude(partner, second);
}

int GameHallLayer::convertType(const std::string& orientation) {
    return PieceTurn::offsetOf(orientation);
}

void GameHallLayer::clearPrompt() {
    // The list holds its own references, so a prompt that has already left the hall can still be
    // asked for its parent. Such a prompt is just forgotten.
    for (const eng::RefPtr<eng::Node>& prompt : prompts_)
        if (prompt->getParent() == this) removeChild(prompt.get());
    prompts_.clear();
}

void GameHallLayer::addPrompt(const char* name, const Station* station) {
    eng::Sprite* prompt = eng::Sprite::create("tishi.png");
    prompt->setPosition(station->getPosition() - eng::Vec2(0, 3));
    addChild(prompt, kPromptZ, name);
    prompts_.emplace_back(prompt);
}

void GameHallLayer::showMagicBox(eng::Node* die) {
    die->removeChildByName("shadow");
    // The endless turn starts from a callback, as its own action, because a sequence would never
    // get past a step that does not end.
    die->runAction(eng::Sequence::create(
        SpecialEfficiency::instance()->magicBoxRota(), eng::CallFunc::create([die] {
            die->runAction(eng::RepeatForever::create(SpecialEfficiency::instance()->magicBoxRepeat()));
        })));
}

// Builds the die and starts its flight, but does not add it to the hall; the caller must do that.
// The flight goes from the drop point to kFlyLift above the station, then straight down by the
// same amount, so it takes twice kFlySeconds.
eng::Sprite* GameHallLayer::dropDie(int value, const eng::Vec2& p, const Station* s, bool landingSound) {
    eng::Sprite* die = SpecialEfficiency::instance()->createDiceWithShadow(value);
    die->setPosition(p);
    // Lower tags are drawn in front: the die at station 0 gets kLandedZBase, the one at station 44
    // gets 44 less.
    const int z = kLandedZBase - s->getTag();
    die->runAction(
        eng::Sequence::create(eng::MoveTo::create(kFlySeconds, s->getPosition() + eng::Vec2(0, kFlyLift)),
                              eng::CallFunc::create([die, z, landingSound] {
                                  // The landed order applies from the top of the flight. Until
                                  // then the die keeps the order its caller gave it.
                                  die->setLocalZOrder(z);
                                  if (landingSound) AudioCtrl::playEffect("shaizifangxia.mp3");
                              }),
                              eng::MoveBy::create(kFlySeconds, {0, -kFlyLift})));
    // From here the node's tag is the die's value, while its name is the key of its station.
    die->setTag(value);
    if (value == DiceShape::kMagicBox) showMagicBox(die);
    die->setName(Station::keyOf(s->getTag()));
    return die;
}

bool GameHallLayer::canLayOn(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second) {
    GameState* state = GameState::getInstance();
    // The game before the piece lands, with the piece in the tray: what a save stores until the
    // move has settled.
    SaveRecord before = state->currentRecord();
    UserReplayTool* replay = UserReplayTool::getInstance();
    // The replay notes the board before anything is placed, so it holds the state the move starts
    // from.
    replay->noteBoard(state->score, state->duckPercent, state->boardInfo(), piece->getShapeType());
    // A forced seed serves one move and is then cleared. Otherwise the seed is drawn from the
    // running engine. Seeding the engine with the noted number makes the move's random draws
    // repeatable.
    const auto seed = state->forcedMoveSeed.value_or(static_cast<uint32_t>(eng::Random::engine()()));
    state->forcedMoveSeed.reset();
    eng::Random::seed(seed);
    replay->noteSeed(seed);
    // Both values are read before placing, so the comparison afterwards shows what this move
    // itself started. With one chain still running, a new one makes the count 2, and 2 > 1 begins
    // a move.
    const size_t chains = chains_.size();
    const bool idle = effectsIdle_;
    // A single or item piece has no second point.
    const bool placed = second.x == 0 ? layOnSingle(piece, first) : layOnPair(piece, first, second);
    const bool effectStarted = idle && !effectsIdle_;  // an effect over at once has nothing to settle
    if (effectStarted) itemMoveUnsettled = true;
    // A refused drop starts neither a chain nor an effect, so the record is discarded and no move
    // begins.
    if (chains_.size() > chains || effectStarted) state->beginMove(std::move(before));
    return placed;
}

bool GameHallLayer::layOnSingle(DiceShape* piece, const eng::Vec2& first) {
    GameState* state = GameState::getInstance();
    UserReplayTool* replay = UserReplayTool::getInstance();
    replay->BrokenArr.clear();
    Station* station = nullptr;
    // The first match in list order wins if the boxes of two free stations both hold the point.
    for (Station* s : state->stations)
        if (indectInclude(s, first)) {
            station = s;
            break;
        }
    if (!station) return false;

    const int value = piece->getTopColorType();
    eng::Sprite* die = dropDie(value, first, station, true);
    const bool coin = hasCoin(piece->getTopDice());
    if (coin) SpecialEfficiency::instance()->addDiceCoin(die);
    addChild(die, piece->getLocalZOrder());
    state->boardDice.setTaken(station->getTag(), true);
    state->boardDice.add(die, station->getTag(), value, coin);
    replay->setSingleStep(value, station->getTag(), coin);

    // Values below kFirstItem are ordinary dice that can merge; the others are items and go to
    // their effect without a chain.
    if (value < DiceShape::kFirstItem) {
        die->setContentSize({Station::kWidth, Station::kHeight});
        auto chain = startChain(die, nullptr);
        runAction(eng::Sequence::create(eng::DelayTime::create(kMergeDelay),
                                        eng::CallFunc::create([this, chain] { resolveMerge(chain); })));
        replay->nowStepUpload();
    } else {
        // The item's effect locks input until it is done, and sends the move record itself.
        itemEffectHold = InputHolds::getInstance()->take("item effect");
        // The hold and the flag must be set before the effect starts. An effect that ends within
        // the call would otherwise have its reset overwritten, and the hall would stay busy.
        effectsIdle_ = false;
        checkItemEffect(die, station->getTag(), value);
    }
    afterPlacement();
    // The piece goes last, since its value, coin and drawing order are read above.
    piece->removeFromParent();
    return true;
}

bool GameHallLayer::layOnPair(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second) {
    GameState* state = GameState::getInstance();
    UserReplayTool* replay = UserReplayTool::getInstance();
    replay->BrokenArr.clear();
    const std::string orientation = piece->getNowRotiType();
    const int offset = convertType(orientation);
    Station* station = nullptr;
    // The station found is the one for the first die; the second die's station follows from the
    // offset.
    for (Station* s : state->stations)
        if (pairFitsAt(s, first, second, offset)) {
            station = s;
            break;
        }
    if (!station) return false;
    const int partnerTag = station->getTag() + offset;
    // Needs no null check: pairFitsAt has already found this partner.
    Station* partner = getStationByTag(partnerTag);

    const int topValue = piece->getTopColorType(), downValue = piece->getDownColorType();
    eng::Sprite* top = dropDie(topValue, first, station, false);
    const bool topCoin = hasCoin(piece->getTopDice());
    if (topCoin) SpecialEfficiency::instance()->addDiceCoin(top);
    addChild(top);
    top->setContentSize({Station::kWidth, Station::kHeight});
    state->boardDice.setTaken(station->getTag(), true);

    // Only the second die plays the landing sound, so a pair is heard once.
    eng::Sprite* down = dropDie(downValue, second, partner, true);
    addChild(down);
    down->setContentSize({Station::kWidth, Station::kHeight});
    const bool downCoin = hasCoin(piece->getDownDice());
    if (downCoin) SpecialEfficiency::instance()->addDiceCoin(down);
    state->boardDice.setTaken(partnerTag, true);
    // Until they land, the die lower on the screen is drawn over the other.
    const bool topLower = top->getPositionY() <= down->getPositionY();
    top->setLocalZOrder(topLower ? kPieceZ + 1 : kPieceZ);
    down->setLocalZOrder(topLower ? kPieceZ : kPieceZ + 1);

    // The smaller value is checked first; on equal values the second die.
    const bool topFirst = topValue < downValue;
    auto chain = startChain(topFirst ? top : down, topFirst ? down : top);
    // The pair joins the board once it has landed; its stations are taken at once.
    const BoardDice::Die topDie{station->getTag(), topValue, topCoin},
        downDie{partnerTag, downValue, downCoin};
    // The references keep both dice alive until the delayed callback, even if they leave the hall
    // before it runs.
    eng::RefPtr<eng::Node> placedTop(top), placedDown(down);
    runAction(
        eng::Sequence::create(eng::DelayTime::create(kMergeDelay),
                              eng::CallFunc::create([this, placedTop, placedDown, topDie, downDie, chain] {
                                  BoardDice& board = GameState::getInstance()->boardDice;
                                  // Both dice must be on the board before the merge is resolved,
                                  // or the check would miss one of them.
                                  board.add(placedTop.get(), topDie.tag, topDie.value, topDie.coin);
                                  board.add(placedDown.get(), downDie.tag, downDie.value, downDie.coin);
                                  resolveMerge(chain);
                              })));
    afterPlacement();
    // The step has to be filled in before it is sent on the next line.
    replay->setPairStep(topValue, downValue, station->getTag(), orientation, topCoin, downCoin);
    replay->nowStepUpload();
    piece->removeFromParent();
    return true;
}

void GameHallLayer::afterPlacement() {
    // A negative step means that no tutorial is running, so the hints can go. Otherwise the
    // placement moves the tutorial on.
    if (GameState::getInstance()->tutorialStep < 0) {
        removeChildByName("hand");
        removeChildByName("newone");
    } else {
        tutorial().runStep();
    }
}
