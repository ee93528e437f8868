#include "Classes/GameHallLayer.h"

#include <algorithm>

#include "Classes/AudioCtrl.h"
#include "Classes/BoardModel.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/GameStats.h"
#include "Classes/HallCoins.h"
#include "Classes/HallScore.h"
#include "Classes/HallTasks.h"
#include "Classes/HostBridge.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Random.h"

using namespace gamehall;

// ---------------------------------------------------------------- merge resolution

namespace {
constexpr int kBigGroupBonus = 2;  // a group of BoardModel::kBigGroup counts as three merges
constexpr float kMergeFlight = 0.15f;
constexpr float kMergedTail = 0.6f;  // merged dice stay in the scene, hidden, this much longer

// The new die's drop-in: a glow under it and a copy falling 60 points onto it while it shines.
constexpr int kNewShadowZ = 99, kNewCopyZ = 100;
constexpr float kNewShadowScale = 1.1f;
constexpr float kNewCopyRise = 60;
constexpr float kNewCopyWait = 0.1f, kNewCopyDrop = 0.2f;
constexpr unsigned kNewCopyShines = 2;
constexpr float kNewCopyTailPerDie = 0.05f;

// The magic box: the blast starts 0.15 s after the merge; its effect bangs at 2 s and ends at 3 s.
constexpr float kBlastDelay = 0.15f;
constexpr int kBlastEffectZ = 100, kBlastSmokeZ = 99;
constexpr float kBlastEffectDrop = 7;
constexpr float kBlastBang = 2, kBlastAfterBang = 1;
constexpr long long kBlastVibration = 200;  // ms
constexpr float kVictimWait = 0.3f, kVictimGlowWait = 0.5f;
constexpr unsigned kVictimGlows = 5;
constexpr int kBlastShardZ = 101;
constexpr float kBlastShardDelay = 2;  // the victims have finished glowing by then

// A die's break: nine shards, 0.02 s apart, hop off the board.
constexpr int kShards = 9;
constexpr int kShardZ = 60;
constexpr float kShardStagger = 0.02f, kShardHop = 0.7f, kShardLinger = 1;
// Where a shard sits over the die, from the die's bottom-left corner.
const eng::Vec2 kShardCorners[] = {{20, 20}, {80, 20}, {80, 80}, {50, 80}};
constexpr float kBreakSoundPause = 0.5f;

// Praise for a chain of 2, 3, 4, and 5 or more merges.
struct Praise {
    const char* word;
    int coins;
};
constexpr Praise kPraise[] = {{"lianxiao_good.png", 10},
                              {"lianxiao_cool.png", 20},
                              {"lianxiao_fancy.png", 30},
                              {"lianxiao_awesome.png", 40}};
constexpr int kFirstPraisedChain = 2;
constexpr int kWordZ = 1000;
constexpr float kWordFlight = 1, kWordTurn = 0.2f, kWordScale = 1.7f;
const eng::Vec2 kWordFall(0, -1200);

constexpr float kMagicHelpDelay = 0.5f;
constexpr float kTaskRefreshDelay = 2;
constexpr int kMagicHelpZ = 9999;

BoardDice& boardDice() {
    return GameState::getInstance()->boardDice;
}
}  // namespace

std::shared_ptr<MergeChain> GameHallLayer::startChain(eng::Node* first, eng::Node* second) {
    auto chain = std::make_shared<MergeChain>();
    chain->first = first;
    chain->second = second;
    chain->pair = second != nullptr;
    chains_.push_back(chain);
    return chain;
}

void GameHallLayer::resolveMerge(const std::shared_ptr<MergeChain>& chain) {
    MergeChain& c = *chain;
    c.group = {c.first};
    // A die another chain merged away, or a blast took, starts no group.
    if (isOnBoard(c.first.get())) checkDeleteStation(c, c.first.get());
    if (c.group.size() < BoardModel::kMinGroup) {
        if (c.pair && !c.secondDone && c.second && isOnBoard(c.second.get())) {
            c.secondDone = true;
            c.first = c.second;
            resolveMerge(chain);
            return;
        }
        endChain(chain);
        return;
    }
    clearDeleteVec(c, c.first.get());
    runAction(eng::Sequence::create(eng::DelayTime::create(kMergeDelay),
                                    eng::CallFunc::create([this, chain] { resolveMerge(chain); })));
}

void GameHallLayer::endChain(const std::shared_ptr<MergeChain>& chain) {
    const eng::Node* start = chain->first.get();
    createIncentiveWord(*chain, start->getPosition(), start->getParent() ? start->getParent() : this);
    chain->group.clear();
    const auto gone = std::remove(chains_.begin(), chains_.end(), chain);
    if (gone == chains_.end()) return;  // a chain of a game that has ended meanwhile
    chains_.erase(gone, chains_.end());
    if (GameState::getInstance()->settleMove()) storeSettledGame();
}

void GameHallLayer::storeSettledGame() {
    // The same save as on leaving the app (nothing once the game is lost, in a task or the
    // tutorial), through the store's atomic replace; no fsync per move, which costs ~10 ms on a
    // busy disk: the durable point stays at leaving the app.
    GameState::getInstance()->saveInfoToFile();
}

bool GameHallLayer::isOnBoard(const eng::Node* die) const {
    return boardDice().contains(die);
}

void GameHallLayer::checkDeleteStation(MergeChain& chain, eng::Node* die) {
    const BoardDice::Die* start = boardDice().find(die);
    if (!start) return;
    for (int tag : boardDice().model().group(start->tag)) {
        eng::Node* member = dieAt(tag);
        const bool inGroup =
            std::any_of(chain.group.begin(), chain.group.end(),
                        [member](const eng::RefPtr<eng::Node>& d) { return d.get() == member; });
        if (member && !inGroup) chain.group.push_back(member);
    }
}

eng::Node* GameHallLayer::dieAt(int tag) const {
    return boardDice().spriteAt(tag);
}

void GameHallLayer::flyIntoMerge(eng::Node* die, const eng::Vec2& to) {
    die->runAction(eng::Sequence::create(eng::MoveTo::create(kMergeFlight, to), eng::Hide::create(),
                                         eng::DelayTime::create(kMergedTail), eng::RemoveSelf::create()));
}

void GameHallLayer::clearDeleteVec(MergeChain& chain, eng::Node* startDie) {
    const eng::RefPtr<eng::Node> start(startDie);  // it leaves the board below
    GameState* state = GameState::getInstance();
    const BoardDice::Die* onBoard = boardDice().find(start.get());
    if (!onBoard) return;  // a chain only merges from a die on the board
    const BoardDice::Die from = *onBoard;
    const int value = from.value;
    const size_t n = chain.group.size();
    ++chain.count;
    Station* station = getStationByTag(from.tag);
    chain.point = station ? station->getPosition() : start->getPosition();
    chain.z = start->getLocalZOrder();
    chain.scoreBefore = state->score;
    if (n < BoardModel::kMinGroup) {
        chain.group.clear();
        return;
    }
    if (n >= BoardModel::kBigGroup) chain.count += kBigGroupBonus;
    const std::vector<eng::RefPtr<eng::Node>> group = std::move(chain.group);
    chain.group.clear();
    std::vector<BoardDice::Die> dice;  // what the board held of each, before they leave it
    for (const auto& die : group) dice.push_back(*boardDice().find(die.get()));
    boardDice().remove(group);
    for (const auto& die : group)
        if (die.get() == chain.second.get()) chain.second.reset();
    const int made = BoardModel::nextValue(value);
    GameStats::update([made](GameStats& s) { s.merged(made); });
    if (made == 0) {  // magic boxes blast instead
        mergeMagicBoxes(chain, start.get(), from.tag, group, dice);
        return;
    }

    for (size_t i = 0; i < group.size(); ++i) {
        eng::Node* die = group[i].get();
        state->addMergePoints(value);
        boardDice().setTaken(dice[i].tag, false);
        flyIntoMerge(die, start->getPosition());
        if (dice[i].coin) coins().addCoinAction(die->getPosition(), kDieCoin);
    }
    score().moveDiceToTrash(chain, static_cast<int>(n), value);
    boardDice().setTaken(from.tag, true);
    chain.first = addMergedDie(from.tag, made, n, chain.point);
}

eng::Node* GameHallLayer::addMergedDie(int tag, int value, size_t groupSize, const eng::Vec2& at) {
    GameState* state = GameState::getInstance();
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    eng::Sprite* die = effects->createDiceWithShadow(value);
    if (value == DiceShape::kMagicBox) {
        state->sevenAllowed = true;
        showMagicHelpOnce();
        showMagicBox(die);
    }
    state->boardDice.add(die, tag, value);
    die->setContentSize({Station::kWidth, Station::kHeight});
    die->setPosition(at);
    addChild(die, kLandedZBase - tag);

    // Named as the loading screen reads it ahead, so the first merge finds it without a walk
    // through the search folders.
    eng::Sprite* glow = eng::Sprite::create(printed("ui1/luminescence%d_1.png", value));
    glow->setPosition(at);
    glow->setScale(kNewShadowScale);
    addChild(glow, kNewShadowZ, "newShadow");
    eng::Sprite* copy = eng::Sprite::create(SpecialEfficiency::diePicture(value));
    copy->setPosition(at + eng::Vec2(0, kNewCopyRise));
    addChild(copy, kNewCopyZ, "newSpCopy");
    copy->runAction(eng::Sequence::create(
        eng::DelayTime::create(kNewCopyWait),
        eng::Spawn::create(eng::MoveBy::create(kNewCopyDrop, {0, -kNewCopyRise}),
                           eng::Repeat::create(effects->huangFunc(value), kNewCopyShines)),
        eng::TargetedAction::create(glow, eng::RemoveSelf::create()),
        // The shine's frames leave their own picture; the copy shows the die again for its last moment.
        eng::CallFunc::create([copy, value] { copy->setTexture(SpecialEfficiency::diePicture(value)); }),
        eng::DelayTime::create(static_cast<float>(groupSize) * kNewCopyTailPerDie),
        eng::RemoveSelf::create()));
    return die;
}

void GameHallLayer::mergeMagicBoxes(const MergeChain& chain, eng::Node* box, int boxTag,
                                    const std::vector<eng::RefPtr<eng::Node>>& group,
                                    const std::vector<BoardDice::Die>& dice) {
    GameState* state = GameState::getInstance();
    for (size_t i = 0; i < group.size(); ++i) {
        eng::Node* die = group[i].get();
        state->addMergePoints(DiceShape::kMagicBox);
        // No fragments fly from a magic box: its 7s count for the task at once, shown 2 s later.
        if (const int goal = tasks().taskGoalFor(DiceShape::kMagicBox)) {
            ++(goal == 1 ? state->taskCollected1 : state->taskCollected2);
            scheduleOnce([this](float) { tasks().refreshTaskNum(); }, kTaskRefreshDelay, "refresh");
        }
        if (die == box) continue;
        boardDice().setTaken(dice[i].tag, false);
        flyIntoMerge(die, box->getPosition());
    }
    // No debris carries these points to the digits, so they are shown at once (the duck is not fed).
    score().addScore();

    const eng::RefPtr<eng::Node> keep(box);  // off boardDice, it waits on its station for the blast
    const eng::Vec2 at = chain.point;
    runAction(eng::Sequence::create(
        eng::DelayTime::create(kBlastDelay), eng::CallFunc::create([this, keep, boxTag, at] {
            AudioCtrl::playEffect("music/mofangbaozha.mp3");
            // Without its picture (the reader logs it) the blast still locks, shakes and unlocks on time.
            eng::Node* effect = LoadlytInstance::getInstance()->load("MagicBoxRota", nullptr);
            if (!effect) effect = eng::Node::create();
            effect->setPosition(at - eng::Vec2(0, kBlastEffectDrop));
            addChild(effect, kBlastEffectZ);
            auto hold = InputHolds::getInstance()->takeShared("magic box blast");
            effect->runAction(eng::Sequence::create(
                eng::DelayTime::create(kBlastBang), eng::CallFunc::create([this, effect] {
                    doVibrate(kBlastVibration);
                    score().shockNodes();
                    if (eng::ParticleSystem* smoke = eng::ParticleSystem::create("RocketStartSmoke.plist")) {
                        smoke->setAutoRemoveOnFinish(true);
                        smoke->setPosition(effect->getPosition());
                        addChild(smoke, kBlastSmokeZ);
                    }
                }),
                eng::DelayTime::create(kBlastAfterBang),
                // Let go before the removal: removing the node ends this sequence.
                eng::CallFunc::create([hold] { hold->release(); }), eng::RemoveSelf::create()));
            boardDice().setTaken(boxTag, true);
            clearMagicFunc(at, keep.get(), boxTag);
        })));
}

std::vector<GameHallLayer::BlastVictim> GameHallLayer::boomSpriteVec(eng::Node* box, int boxTag) {
    std::vector<BlastVictim> victims{{box, {boxTag, DiceShape::kMagicBox, false}}};
    for (int tag : boardDice().model().blastVictims(boxTag))
        if (eng::Node* die = dieAt(tag)) victims.push_back({die, *boardDice().find(die)});
    return victims;
}

void GameHallLayer::clearMagicFunc(const eng::Vec2& from, eng::Node* box, int boxTag) {
    const std::vector<BlastVictim> victims = boomSpriteVec(box, boxTag);
    AudioCtrl::playEffect("shaizipolie.mp3");
    for (const BlastVictim& victim : victims) boardDice().remove(victim.sprite.get());
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    for (const BlastVictim& victim : victims) {
        eng::Node* die = victim.sprite.get();
        const int value = victim.die.value;
        effects->linkTwoBoxParticle(from, die->getPosition());
        shatter(die, value, kBlastShardZ, kBlastShardDelay);
        boardDice().setTaken(victim.die.tag, false);
        // A box's own spin would fight the glow's frames; it rests on its still picture until then.
        die->stopAllActions();
        if (auto* sprite = dynamic_cast<eng::Sprite*>(die)) {
            const eng::Size size = sprite->getContentSize();
            sprite->setTexture(SpecialEfficiency::diePicture(value));
            sprite->setContentSize(size);
        }
        die->runAction(eng::Sequence::create(
            eng::DelayTime::create(kVictimWait), eng::CallFunc::create([die] {
                die->removeChildByName("shadow");
                if (eng::Node* coin = die->getChildByName("hasCoin")) coin->setVisible(false);
            }),
            eng::DelayTime::create(kVictimGlowWait),
            eng::Repeat::create(effects->guangHuangFunc(value), kVictimGlows), eng::RemoveSelf::create()));
    }
}

void GameHallLayer::clearOneDiceEffect(int tag) {
    const eng::RefPtr<eng::Node> die = dieAt(tag);
    if (!die) return;
    const BoardDice::Die cleared = *boardDice().find(die.get());
    const int value = cleared.value;
    if (breakSoundReady && value < DiceShape::kFirstItem) {
        AudioCtrl::playEffect("shaizipolie.mp3");
        breakSoundReady = false;
        scheduleOnce([this](float) { breakSoundReady = true; }, kBreakSoundPause, "breakSoundReady");
    }
    if (cleared.coin) coins().addCoinAction(die->getPosition(), kDieCoin);
    boardDice().setTaken(tag, false);
    boardDice().remove(die.get());
    if (value >= DiceShape::kFirstItem) {
        playItemPieceAnimation(die.get(), cleared);
        return;
    }
    shatter(die.get(), value, kShardZ, 0);
    die->removeFromParent();
}

void GameHallLayer::shatter(const eng::Node* die, int value, int z, float delay) {
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    for (int i = 0; i < kShards; ++i) {
        eng::Animate* breaking = effects->suikuaiFunc(value);  // loads the shards' sheet
        eng::Sprite* shard = eng::Sprite::create();
        shard->setSpriteFrame(printed("suikuai%d_1.png", value));
        initSuikuai(shard, die);
        // Hidden until the burst starts, so a late burst does not lie over its die.
        shard->setVisible(delay <= 0);
        addChild(shard, z);
        shard->runAction(eng::Sequence::create(
            eng::DelayTime::create(delay), eng::Show::create(),
            eng::DelayTime::create(static_cast<float>(i) * kShardStagger),
            eng::Spawn::create(eng::BezierTo::create(kShardHop, effects->tileBz(shard->getPosition())),
                               breaking),
            eng::DelayTime::create(kShardLinger), eng::RemoveSelf::create()));
    }
}

void GameHallLayer::initSuikuai(eng::Sprite* shard, const eng::Node* die) {
    // Three draws in this order: size, corner, turn.
    const int r1 = std::rand();
    const int r2 = std::rand();
    const int r3 = std::rand();
    shard->setScale(static_cast<float>(r1 % 3 + 2) / 3);
    shard->setRotation(static_cast<float>(r3 % 360));
    const eng::Size& size = die->getContentSize();
    shard->setPosition(die->getPosition() - eng::Vec2(size.width / 2, size.height / 2) +
                       kShardCorners[r2 % 4]);
}

void GameHallLayer::createIncentiveWord(MergeChain& chain, const eng::Vec2& p, eng::Node* parent) {
    const GameState* state = GameState::getInstance();
    const int count = chain.count;
    chain.count = 0;  // a chain is praised once
    if (count < kFirstPraisedChain || state->gameModel != GAME_MODEL::Normal) return;
    const int last = static_cast<int>(std::size(kPraise)) - 1;
    const Praise& praise = kPraise[std::min(count - kFirstPraisedChain, last)];
    eng::Sprite* word = eng::Sprite::create(praise.word);
    word->setPosition(p);
    word->setScale(0);
    parent->addChild(word, kWordZ);
    if (state->coinsEnabled) coins().addCoinAction(p, praise.coins);
    const int height = eng::Random::uniformInt(500, 800);
    const int turn = eng::Random::uniformInt(4, 6);
    word->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::BezierBy::create(kWordFlight, {kWordFall, {0, 0}, {0, static_cast<float>(height)}}),
            eng::RotateBy::create(kWordTurn, static_cast<float>(turn)),
            eng::ScaleTo::create(kWordTurn, kWordScale)),
        eng::RemoveSelf::create()));
}

void GameHallLayer::showMagicHelpOnce() {
    if (readSetting(SettingsKeys::newOneMGC) || GameState::getInstance()->duckGuideShowing) return;
    playMagicHelp();
    writeSetting(SettingsKeys::newOneMGC, true);
}

void GameHallLayer::playMagicHelp() {
    if (GameState::getInstance()->gameModel != GAME_MODEL::Normal) return;
    runAction(eng::Sequence::create(
        eng::DelayTime::create(kMagicHelpDelay), eng::CallFunc::create([this] {
            eng::Node* help = LoadlytInstance::getInstance()->load("MagicBoxHelp", nullptr);
            if (!help) return;  // the reader has logged it
            addChild(help, kMagicHelpZ);
            const eng::Size& board = getContentSize();
            const eng::Size& own = help->getContentSize();
            help->setPosition((board.width + own.width) / 2, (board.height + own.height) / 2);
        })));
}
