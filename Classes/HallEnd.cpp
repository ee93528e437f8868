#include "Classes/HallEnd.h"

#include <algorithm>
#include <utility>

#include "Classes/AdUtil.h"
#include "Classes/AudioCtrl.h"
#include "Classes/CountDownLayer.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameOverLayer.h"
#include "Classes/GameState.h"
#include "Classes/GameStats.h"
#include "Classes/HallCoins.h"
#include "Classes/HallDuck.h"
#include "Classes/HallScore.h"
#include "Classes/HallSign.h"
#include "Classes/HallTasks.h"
#include "Classes/HallTutorial.h"
#include "Classes/ItemInfo.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/ReplayShelf.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/audio/AudioEngine.h"

using namespace gamehall;

namespace {
constexpr float kEndFailDelay = 0.8f;
constexpr int kEndScreenZ = 200;
constexpr int kEndBlurZ = kEndScreenZ - 1;
constexpr float kEndScreenDelay = 2.5f;
constexpr float kNewBestShakeDelay = 6;
constexpr float kEndShakeMove = 0.02f;
constexpr unsigned kEndShakeRounds = 15;
constexpr float kBlowAwayAfter = 1;
constexpr int kBlownZRaise = 999;
constexpr double kBlowWaitMin = 0.3, kBlowWaitMax = 0.5;
constexpr float kBlowFlight = 0.7f;
constexpr float kNewGameScoreRefresh = 0.6f;
constexpr float kNewGameSignIn = 0.7f;
constexpr float kNewGameCalendar = 1.3f;  // after the sign-in's turn
// 10 coins for every full 50 points of the game just lost.
constexpr int kBonusStep = 50;
constexpr int kBonusPerStep = 10;
constexpr int kBonusLabelZ = 500;
constexpr int kBonusCoinZ = 200;
constexpr float kBonusCoinGap = 0.15f;
constexpr float kBonusLabelAt = 2.2f, kBonusLabelTween = 0.3f, kBonusLabelHold = 1;
constexpr float kBonusDealAt = 4;
constexpr float kRescueStep = 0.1f;

// The two rounds of the end shake; each sums to zero, so a die ends where it began.
const eng::Vec2 kEndShakeMoves[2][8] = {
    {{4, -5}, {-3, 2}, {-3, 3}, {2, -4}, {-4, 3}, {1, -2}, {1, 2}, {2, 1}},
    {{-5, -2}, {3, 4}, {-2, -1}, {4, 2}, {-3, -4}, {2, 2}, {-1, -1}, {2, 0}},
};

// A rescue pattern: its stations in clearing order, and the 0.1 s step at which the i-th one goes.
struct RescuePattern {
    std::vector<int> tags;
    int (*step)(int tag, int i);
};
const RescuePattern kRescue[HallEnd::kRescuePatterns] = {
    // the four 2 x 2 corners, all at once
    {{0, 1, 3, 4, 10, 11, 13, 14, 30, 31, 33, 34, 40, 41, 43, 44}, [](int, int) { return 0; }},
    // the lower, then the upper three rows, column by column from the left
    {{0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}, [](int tag, int) { return tag % 10; }},
    {{20, 21, 22, 23, 24, 30, 31, 32, 33, 34, 40, 41, 42, 43, 44}, [](int tag, int) { return tag % 10; }},
    // the triangle right of the rising diagonal, diagonal by diagonal from the lower right corner
    {{4, 3, 14, 2, 13, 24, 1, 12, 23, 34, 0, 11, 22, 33, 44},
     [](int tag, int) { return 5 - (tag % 10 - tag / 10); }},
    // the triangle left of it, diagonal by diagonal from the upper left corner
    {{40, 30, 41, 20, 31, 42, 10, 21, 32, 43, 0, 11, 22, 33, 44},
     [](int tag, int) { return 5 - (tag / 10 - tag % 10); }},
    // the border ring, clockwise from the upper left, one station a step
    {{40, 41, 42, 43, 44, 34, 24, 14, 4, 3, 2, 1, 0, 10, 20, 30}, [](int, int i) { return i; }},
};
}  // namespace

void HallEnd::toGameOver() {
    GameState* state = GameState::getInstance();
    // The move that won a task may leave no room for the next piece: the task ends with its win
    // (its screen, its coins, the way back to the saved normal game), never also as lost, whose
    // screen would bring the normal game back before the win's timers clear the board under it.
    if (state->gameModel == GAME_MODEL::Task && hall_.tasks().taskWon()) return;
    hall_.removeChildByName("DuckAlive");
    state->gameEndHold = InputHolds::getInstance()->take("game end");
    // Chains and an effect's steps still running belong to the lost game: they settle nothing.
    hall_.forgetUnsettledMove();
    state->abandonMove();
    // A best beaten before a continue stays this game's new best.
    const bool beaten = readSetting(SettingsKeys::BestScore) < state->score;
    state->isNewBest = (state->rescueUsed && state->isNewBest) || beaten;
    // A task keeps the normal game it saved when it started; a lost normal game must never come back.
    // Saving stops first, then the record goes, durably: after a crash, even of the machine, the
    // store holds no saved game rather than the lost one. A new best is stored with it, not on the
    // end screen: closing the game during the continue offer keeps it.
    if (state->gameModel == GAME_MODEL::Normal) {
        state->setSaving(false, "the game is lost");
        writeSetting(SettingsKeys::DiceInfo, std::string());
        if (beaten) writeSetting(SettingsKeys::BestScore, state->score);
        // Counted now, with the record gone: leaving during the continue offer keeps the count.
        GameStats::countGameEnd(state->score);
        eng::Settings::getInstance().flush();
    }
    hall_.scheduleOnce(
        [this](float) {
            GameState* state = GameState::getInstance();
            if (state->gameModel == GAME_MODEL::Task) {
                ReplayShelf::keepRunningGame(state->score);
                UserBehaviorReport::getInstance()->FirebaseLogS("task" + std::to_string(state->taskNumber) +
                                                                "_fail");
                if (eng::Node* lost = hall_.openScreen("TaskLose", "taskLoseLayer", kEndScreenZ)) {
                    SpecialEfficiency::instance()->addSpriteBlurer(kEndBlurZ);
                    state->popupAnimation = eng::SceneAnimationManager::of(lost);
                    playTimeline(lost, "in");
                } else {
                    // Without the screen the game must not stay held: the task is left, as by "back".
                    LOG_WARN("hall: the lost task is left as if its screen had been closed");
                    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("taskClose");
                }
            } else if (state->rescueUsed) {
                allDiceMove();
                downAndOver();
            } else {
                showContinueOffer();
            }
        },
        kEndFailDelay, "fail");
}

void HallEnd::showContinueOffer() {
    GameState* state = GameState::getInstance();
    state->rescueUsed = true;
    AudioCtrl::playEffect(CountDownLayer::kCountdownSound);
    eng::Node* offer = LoadlytInstance::getInstance()->load("CountDownLayer", nullptr);
    if (!offer) {
        // Without the offer the game ends as if it had been declined.
        LOG_WARN("hall: the continue offer's scene file CountDownLayer could not be read");
        allDiceMove();
        downAndOver();
        return;
    }
    offer->setName("countDownLayer");
    SpecialEfficiency::instance()->addSpriteBlurer(kEndBlurZ);
    hall_.addChild(offer, kEndScreenZ);
    hall_.removeChildByName("DuckAlive");
    playTimeline(offer, "playin");
    hall_.unschedule("fail1");
}

void HallEnd::downAndOver() {
    showInter();
    hall_.scheduleOnce(
        [this](float) {
            GameState* state = GameState::getInstance();
            eng::Node* screen = hall_.openScreen("GameOverLayer", "gameOverLayer", kEndScreenZ);
            if (!screen) {
                // Without the screen the game must not stay held: a new game starts, as by "play again".
                LOG_WARN("hall: the game ends as if \"play again\" had been pressed");
                GameOverLayer::playAgainUnseen();
                return;
            }
            state->popupAnimation = eng::SceneAnimationManager::of(screen);
            playTimeline(screen, state->isNewBest ? "in1" : "in");
        },
        kEndScreenDelay, "Success");
}

void HallEnd::downAndOverEvent() {
    downAndOver();
    if (GameState::getInstance()->isNewBest)
        hall_.scheduleOnce([this](float) { hall_.score().shockNodes(); }, kNewBestShakeDelay, "newBestShake");
}

eng::FiniteTimeAction* HallEnd::myActionDrop(int pattern) {
    std::vector<eng::FiniteTimeAction*> moves;
    for (const eng::Vec2& by : kEndShakeMoves[pattern % 2])
        moves.push_back(eng::MoveBy::create(kEndShakeMove, by));
    return eng::Sequence::create(moves);
}

void HallEnd::allDiceMove() {
    const BoardDice& dice = GameState::getInstance()->boardDice;
    for (size_t i = 0; i < dice.size(); ++i)
        dice[i]->runAction(eng::Repeat::create(myActionDrop(static_cast<int>(i % 2)), kEndShakeRounds));
    AudioCtrl::playEffect("hechengdiaoluo.mp3");
    hall_.scheduleOnce([this](float) { diceDropFunc(); }, kBlowAwayAfter, "diceDrop");
}

void HallEnd::diceDropFunc() {
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    const BoardDice& board = GameState::getInstance()->boardDice;
    for (size_t i = 0; i < board.size(); ++i) {
        eng::Node* die = board[i].get();
        const int value = board.dice()[i].value;
        die->setLocalZOrder(die->getLocalZOrder() + kBlownZRaise);
        const auto wait = static_cast<float>(eng::Random::uniformReal(kBlowWaitMin, kBlowWaitMax));
        die->runAction(eng::Sequence::create(
            eng::DelayTime::create(wait), eng::CallFunc::create([die] {
                die->removeChildByName("shadow");
                die->removeChildByName("hasCoin");
            }),
            eng::Spawn::create(effects->baozhaFunc(value),
                               eng::BezierTo::create(kBlowFlight, effects->tileBz(die->getPosition()))),
            eng::RemoveSelf::create()));
    }
    GameState::getInstance()->boardDice.clear();
}

void HallEnd::alldiceRemove() {
    diceDropFunc();
}

void HallEnd::recreateFunc(const std::string& mode) {
    GameState* state = GameState::getInstance();
    // A restart from the settings during a task plays the task again: a new normal game here would
    // run in task play, and the saved normal game waits for the task's end.
    if (state->gameModel == GAME_MODEL::Task) {
        hall_.tasks().taskRefresh();
        return;
    }
    const int lostScore = state->score;
    hall_.forgetUnsettledMove();
    state->abandonMove();
    state->sevenAllowed = false;
    state->duckPercent = 0;
    state->score = 0;
    hall_.duck().removeDuck();
    if (auto* jar = dynamic_cast<eng::Sprite*>(hall_.member("trash"))) jar->setTexture("yuan.png");
    if (auto* best = dynamic_cast<eng::Label*>(hall_.member("bestScore")))
        best->setString(std::to_string(readSetting(SettingsKeys::BestScore)));
    hall_.removeChildByName("swallow");
    hall_.scheduleOnce([this](float) { hall_.score().scoreChangeFunc(0); }, kNewGameScoreRefresh,
                       "recreateScore");

    if (mode == "restart") {
        // An armed item goes back to the bar; a duck's gift stays in the tray for the new game.
        const DiceShape* held = hall_.getPiece();
        const int kept = held ? held->getShapeType() : 0;
        if (const ItemInfo* armed = ItemInfo::ofKind(kept)) {
            armed->add(1);
            hall_.reFreshPropLayer(false);
        }
        state->reportGameRecord("game_restart", lostScore);
        state->boardInfoToReplaySv();
        startNewGame(!DiceShape::isGiftKind(kept));
        state->restartSchedule();
    } else if (lostScore >= kBonusStep) {
        payNewGameBonus(lostScore / kBonusStep * kBonusPerStep);
    } else {
        // The piece left in the tray by the lost game opens the new one; its record starts with
        // the snapshot like every game's.
        state->boardInfoToReplaySv();
        startNewGame(false);
    }

    hall_.scheduleOnce(
        [this](float) {
            // The game after the first-run tutorial offers the weekly sign-in and leaves the task
            // calendar shut; later games may open it.
            if (hall_.tutorial().takeSignInTurn()) {
                hall_.sign().open();
                return;
            }
            GameState::getInstance()->taskAutoOpenReady = true;
        },
        kNewGameSignIn, "addSignLayer");
    hall_.scheduleOnce([this](float) { hall_.tasks().autoOpenCalendar(); }, kNewGameSignIn + kNewGameCalendar,
                       "task");
}

void HallEnd::payNewGameBonus(int bonus) {
    const eng::Vec2 centre(hall_.getContentSize().width / 2, hall_.getContentSize().height / 2);
    if (eng::Label* label = eng::Label::createWithBMFont("overyellow.fnt", "+" + std::to_string(bonus))) {
        label->setVisible(false);
        label->setScale(0);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(centre + eng::Vec2(50, 60));
        hall_.addChild(label, kBonusLabelZ, "bonusLabel");
        label->runAction(eng::Sequence::create(
            eng::DelayTime::create(kBonusLabelAt), eng::Show::create(),
            eng::ScaleTo::create(kBonusLabelTween, 1), eng::DelayTime::create(kBonusLabelHold),
            eng::ScaleTo::create(kBonusLabelTween, 0), eng::RemoveSelf::create()));
    }

    hall_.removeChildByName("choiceNodeExit");
    // The bonus coins fly over the board; nothing is touched until the last of them is off.
    auto hold = InputHolds::getInstance()->takeShared("new-game bonus");
    const eng::Node* digit = hall_.member("bai");
    const eng::Node* counter = hall_.member("coinPos");
    const eng::Vec2 from = digit ? hall_.convertToNodeSpace(worldOf(digit)) : centre;
    const eng::Vec2 to = counter ? hall_.convertToNodeSpace(worldOf(counter)) : centre;
    const eng::Vec2 via = centre + eng::Vec2(0, 100);
    auto fly = [from, via, to](int z) { SpecialEfficiency::instance()->flyCoinAction(from, via, to, z); };
    // The bonus is the player's at once (stored even if the app is left now); the counter shows it
    // when the new game is dealt. The new game is saved from now on: an item armed while the coins
    // fly is part of it.
    hall_.coins().creditToShowLater(bonus);
    GameState::getInstance()->boardInfoToReplaySv();
    startNewGame(false);
    fly(kBonusCoinZ);
    hall_.scheduleOnce([fly](float) { fly(kBonusCoinZ - 1); }, kBonusCoinGap, "bonusCoin2");
    hall_.scheduleOnce(
        [fly, hold](float) {
            fly(kBonusCoinZ - 2);
            hold->release();
        },
        2 * kBonusCoinGap, "bonusCoin3");
    hall_.scheduleOnce(
        [this, bonus](float) {
            hall_.coins().showCredited(bonus);
            // A piece in the tray now came meanwhile (an item armed, or a restart from the settings
            // with its own record and piece); replacing it could take it from under the player's
            // finger and keep input locked.
            if (hall_.getPiece()) return;
            hall_.createRandomChoice(0);
            GameState::getInstance()->saveInfoToFile();
        },
        kBonusDealAt, "bonusDeal");
}

void HallEnd::startNewGame(bool deal) {
    if (deal) hall_.createRandomChoice(0);
    GameState::getInstance()->setSaving(true, "a new game");
    // Saved at once, so that a crash before the next background never brings back the game it replaced.
    GameState::getInstance()->saveInfoToFile();
}

void HallEnd::clearAndRescue() {
    GameState* state = GameState::getInstance();
    const int drawn = eng::Random::uniformInt(0, kRescuePatterns - 1);
    const int recorded = std::exchange(state->forcedRescuePattern, -1);
    clearAndRescue(recorded >= 0 ? recorded : drawn);
}

void HallEnd::clearAndRescue(int pattern) {
    if (pattern < 0 || pattern >= kRescuePatterns) {
        LOG_WARN("hall: no rescue pattern %d; nothing is cleared", pattern);
        return;
    }
    UserReplayTool::getInstance()->uploadRescue(pattern);
    eng::AudioEngine::stopAll();
    const RescuePattern& cleared = kRescue[pattern];
    storeRescuedGame(cleared.tags);
    int lastStep = 0;
    for (int i = 0; i < static_cast<int>(cleared.tags.size()); ++i) {
        const int tag = cleared.tags[i];
        const int step = cleared.step(tag, i);
        lastStep = std::max(lastStep, step);
        if (step == 0)
            hall_.clearOneDiceEffect(tag);
        else
            hall_.runAction(
                eng::Sequence::create(eng::DelayTime::create(step * kRescueStep),
                                      eng::CallFunc::create([this, tag] { hall_.clearOneDiceEffect(tag); })));
    }
    // Settled once its last die is cleared (the clearing action before it on the same timing).
    hall_.runAction(
        eng::Sequence::create(eng::DelayTime::create(lastStep * kRescueStep), eng::CallFunc::create([this] {
                                  if (GameState::getInstance()->settleMove()) hall_.storeSettledGame();
                              })));
    GameState::getInstance()->gameEndHold.release();
    hall_.removeChildByName("countDownLayer");
    hall_.removeChildByName("swallow");
}

void HallEnd::storeRescuedGame(const std::vector<int>& clearedTags) {
    GameState* state = GameState::getInstance();
    // The rescue's outcome - the board without the pattern's dice, their coins paid - is stored at
    // once and until the clearing is over, so the paid continue survives leaving the app meanwhile.
    SaveRecord outcome = state->currentRecord();
    int coinsToCome = 0;
    std::erase_if(outcome.dice, [&](const SaveRecord::Dice& die) {
        const bool gone = std::find(clearedTags.begin(), clearedTags.end(), die.tag) != clearedTags.end();
        if (gone && die.hasCoin) coinsToCome += kDieCoin;
        return gone;
    });
    state->beginMove(std::move(outcome), coinsToCome);
    GameStats::update([](GameStats& s) { s.gameResumed(); });
    state->setSaving(true, "the game is rescued");
    state->saveInfoToFile();
}
