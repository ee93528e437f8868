#include "app/BotPlayer.h"

#include <algorithm>

#include "Classes/DiceShape.h"
#include "Classes/SettingsKeys.h"
#include "app/BotViewReader.h"
#include "app/Driver.h"
#include "app/PlayCommands.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"

namespace dj {
namespace {

constexpr double kPoll = 0.05;               // how often the bot looks while it waits
constexpr const char* kDragSeconds = "0.1";  // a quick flick of the piece
// After a drop nothing is worth a look before the next piece has come (0.4 s) and settled (0.27 s),
// nor before the merges, one every 0.3 s from 0.3 s on, have all run.
constexpr double kNextPieceSettled = 0.67, kFirstMerge = 0.3, kMergeStep = 0.3;
// Every item but the missile has cleared its dice by then (the bomb, the slowest of them, at 1.3 s).
constexpr double kItemEffects = 3;
// The missile's eighth missile falls 1.5 s + 7 x 0.2 s after the drop, flies 0.13 s + 1 s and strikes
// 0.03 s later: after the input is free again (3.9 s), so the next move must wait for it. Each of
// those steps ends on a whole frame, which may add a frame each.
constexpr double kMissileLaunch = 1.5, kMissileStagger = 0.2, kMissileFlight = 0.13 + 1 + 0.03;
constexpr double kMissileFrames = 0.1;
constexpr int kMissiles = 8;
constexpr double kPopupPause = 0.25;  // after a press, for the popup to answer
constexpr double kRescueCleared = 2.1;
constexpr double kTurnWait = 0.15;   // a turn of the pair takes 0.1 s
constexpr double kSettleLimit = 10;  // merges and a magic box's blast end well within this
constexpr double kStuckLimit = 60;   // game seconds without a move: the game no longer answers
constexpr int kTurnsPerCircle = 4;
constexpr int kStoredGameEvery = 20;  // moves between two checks of the stored game
constexpr int kDieCoinWorth = 10;     // what a merged coin die pays

// The buttons that answer the popups, the one on top first: the sign-in's OK (taking the day's gift),
// the rating prompt's close, the magic-box help's, the coin offer's and the item shop's close, the
// continue offer's video, the end screen's restart. The shop is first asked to sell (below).
constexpr const char* kAnswers[] = {"okBtn", "closeitemchoose", "xbtn", "jili", "Restart1"};
constexpr const char* kShop = "tipLayer";
constexpr const char* kBuy = "ybtn";
// With this few free stations an item is worth more than a piece: the bomb first, then the arm,
// then the missile (item bar slots 2, 1, 3).
constexpr int kCrowded = 4;
constexpr int kItemPreference[] = {2, 1, 3};
constexpr const char* kItemButtons[] = {"ItemUse1", "ItemUse2", "ItemUse3"};
constexpr double kArmWait = 0.2;  // the item piece slides in for 0.1 s
// The duck waits on the board under this name; its picker opens 0.1 s after the tap.
constexpr const char* kDuck = "DuckAlive";
constexpr const char* kDuckPicker = "itemsLayer";
constexpr const char* kTakeReward = "itemchoose";

int freeStations(const BotView& view) {
    return static_cast<int>(std::count_if(view.stations.begin(), view.stations.end(),
                                          [](const BotView::Station& s) { return !s.occupied; }));
}

int highestOn(const BoardModel& board) {
    int highest = 0;
    for (int tag : BoardModel::tags()) {
        const int value = board.valueAt(tag);
        if (value < DiceShape::kFirstItem) highest = std::max(highest, value);
    }
    return highest;
}

}  // namespace

BotPlayer::BotPlayer(const Plan& plan, ScriptContext& context, const CommandTable& table)
    : plan_(plan), context_(context), table_(table), rng_(plan.seed) {
    for (const std::string& name : plan.policies) policies_.push_back(BotPolicy::make(name));
}

bool BotPlayer::appEnded() const {
    return eng::Director::getInstance()->getEndStatus().has_value();
}

double BotPlayer::now() const {
    return eng::Director::getInstance()->getTotalTime();
}

const BotView& BotPlayer::look() {
    // The dump of a running game always reads back; an empty view only stalls until the stuck limit.
    if (!seenHolds_) {
        // The dump's own values, handed straight to the view rather than printed and parsed again.
        BotViewReader reader(seen_);
        dumpGameState(reader, DumpScope::Play);
        if (!reader.complete()) seen_ = BotView{};
        seenHolds_ = true;
    }
    return seen_;
}

void BotPlayer::wait(double seconds) {
    seenHolds_ = false;
    context_.driver().advance(seconds);
}

std::string BotPlayer::run(const std::string& command, const ScriptCommand::Args& args) {
    seenHolds_ = false;
    const ScriptCommand* c = table_.find(command);
    return c ? c->run(args, context_) : "no command " + command;
}

void BotPlayer::fail(const std::string& check, const std::string& detail) {
    if (!failure_) failure_ = Failure{plan_.firstGame + gamesDone_, game_.moves, check, detail};
}

bool BotPlayer::ready(const BotView& view) const {
    // Item pieces slide in without ever being marked settled.
    return view.tray && (view.tray->settled || view.tray->kind >= DiceShape::kFirstItem) &&
           !view.inputLocked && view.popups.empty();
}

std::optional<BotPlayer::Failure> BotPlayer::play(const GameSink& sink) {
    sink_ = sink;
    lastProgress_ = now();
    bool offerUp = false, offerTaken = false;
    // A copy of the look, kept while the bot acts on it; assigned afresh, it keeps its lists' room.
    BotView view;
    while (gamesDone_ < plan_.games && !failure_ && !appEnded()) {
        view = look();
        if (view.hasPopup("gameOverLayer") && inGame_ && !ended_) {
            ended_ = true;
            game_.score = view.score;
            game_.seconds = view.time;
            coinsAtEnd_ = view.coins;
        }
        // From the end screen on, the next game's score starts again from 0.
        if (ended_) watch_.newGame();
        // Between the normal game and a task the boards are swapped under a dissolve and the task's
        // screens: the scores change hands and the game holds the input itself.
        if (taskPhase_ == TaskPhase::Starting || taskPhase_ == TaskPhase::Ended) {
            watch_.newGame();
            watch_.effectRunning();
        }
        if (plan_.check) {
            ++checks_;
            if (std::optional<std::string> broken = watch_.observe(view, now())) {
                fail(view.inputLocked ? "input-held" : "score-and-coins-grow", *broken);
                break;
            }
        }
        const bool offer = view.hasPopup("countDownLayer");
        if (offer && !offerUp && inGame_) {
            if (game_.continuesOffered++ == 0) {
                game_.scoreAtContinue = view.score;
                game_.movesAtContinue = game_.moves;
            }
            offerTaken = false;
        }
        offerUp = offer;
        if (const TaskStep step = playTasks(view); step != TaskStep::None) {
            if (step == TaskStep::Acted) lastProgress_ = now();
            if (failure_ || stuck()) break;
            continue;
        }
        if (failure_) break;
        if (ready(view)) {
            if (ended_) {
                finishGame(view);
                if (gamesDone_ >= plan_.games) break;
                if (plan_.deadline && std::chrono::steady_clock::now() >= *plan_.deadline) break;
            }
            if (!inGame_) startGame(view);
            if (plan_.check) {
                if (std::optional<std::string> broken = BotChecks::boardMatchesStations(view)) {
                    fail("board-matches-stations", *broken);
                    break;
                }
                // A task's first move shows whether the task left the stored normal game alone.
                if (game_.moves % kStoredGameEvery == kStoredGameEvery - 1 ||
                    (game_.task && game_.moves == 0))
                    checkStoredGame(view);
                if (failure_) break;
            }
            if (callDuck(view)) {
                lastProgress_ = now();
                wait(kPopupPause);
                continue;
            }
            if (armItem(view)) {
                lastProgress_ = now();
                wait(kArmWait);
                continue;
            }
            if (move(view)) {
                lastProgress_ = now();
                if (plan_.afterMove) plan_.afterMove();
            } else {
                wait(kPoll);
            }
            continue;
        }
        // The taken offer is back: its video did not pay, so the bot declines this time.
        if (offer && offerTaken && run("press", {"xjili"}).empty()) {
            lastProgress_ = now();
            wait(kPopupPause);
            continue;
        }
        if (!view.popups.empty() && answerPopup(view)) {
            lastProgress_ = now();
            if (offer && !offerTaken) {
                ++game_.continuesTaken;
                offerTaken = true;
                // The video pays 0.5 s later and the pattern takes up to 1.5 s to clear.
                wait(kRescueCleared);
                game_.coinsContinue += look().coins - view.coins;
                continue;
            }
            wait(kPopupPause);
            continue;
        }
        // The duck's first-time guide holds input until the duck is tapped (its picker is answered next).
        if (view.duck && view.popups.empty() && view.holds == std::vector<std::string>{"duck lesson"} &&
            run("tapnode", {"DuckAlive"}).empty()) {
            lastProgress_ = now();
            wait(kPopupPause);
            continue;
        }
        if (stuck()) break;
        wait(kPoll);
    }
    return failure_;
}

bool BotPlayer::stuck() {
    if (now() - lastProgress_ <= kStuckLimit) return false;
    fail("stuck", "nothing to play and no popup answers for " + std::to_string(kStuckLimit) + " s");
    return true;
}

bool BotPlayer::answerPopup(const BotView& view) {
    if (view.hasPopup(kDuckPicker) && takeDuckReward(view)) return true;
    if (!view.hasPopup(kShop)) shopAsked_ = false;
    if (view.hasPopup(kShop) && !shopAsked_) {
        shopAsked_ = true;
        const int coins = view.coins;
        run("press", {kBuy});  // with too few coins the shop stays and is closed next time
        if (const int after = look().coins; after < coins) {
            watch_.coinsSpent();
            game_.coinsSpent += coins - after;
        }
        return true;
    }
    static const std::vector<std::string> answers(std::begin(kAnswers), std::end(kAnswers));
    if (!pressFirst(answers, context_)) return false;  // no tap: the look still holds
    seenHolds_ = false;
    return true;
}

bool BotPlayer::callDuck(const BotView& view) {
    if (!policy_->usesItems() || !view.duck || duckCalled_ || view.tray->kind >= DiceShape::kFirstItem ||
        view.tutorialStep >= 0 || freeStations(view) > kCrowded)
        return false;
    duckCalled_ = true;
    return run("tapnode", {kDuck}).empty();
}

bool BotPlayer::takeDuckReward(const BotView& view) {
    return run("press", {"xuan" + std::to_string(duckChoice(view))}).empty() &&
           run("press", {kTakeReward}).empty();
}

bool BotPlayer::armItem(const BotView& view) {
    // A task is played without the item bar.
    if (!policy_->usesItems() || view.tray->kind >= DiceShape::kFirstItem || view.tutorialStep >= 0 ||
        view.task || static_cast<int>(legalMoves(view).size()) == 0)
        return false;
    if (freeStations(view) > kCrowded) return false;
    for (int slot : kItemPreference)
        if (static_cast<int>(view.items.size()) >= slot && view.items[slot - 1] > 0)
            return run("press", {kItemButtons[slot - 1]}).empty();
    // None in stock: once a game, a look into the shop for a bomb.
    if (shopVisited_) return false;
    shopVisited_ = true;
    return run("press", {kItemButtons[kItemPreference[0] - 1]}).empty();
}

void BotPlayer::startGame(const BotView& view) {
    game_ = BotGame{};
    game_.index = plan_.firstGame + gamesDone_;
    const size_t which = static_cast<size_t>(game_.index) % plan_.policies.size();
    game_.policy = plan_.policies[which];
    policy_ = policies_[which].get();
    game_.highest = highestOn(view.model());
    noteValues(view.model());
    coinsAtStart_ = view.coins;
    dieCoins_ = 0;
    shopVisited_ = false;
    duckCalled_ = false;
    inGame_ = true;
    ended_ = false;
}

void BotPlayer::finishGame(const BotView& view) {
    game_.coinsDice = dieCoins_;
    game_.coinsChains = coinsAtEnd_ - coinsAtStart_ - dieCoins_ + game_.coinsSpent;
    game_.coinsEnd = view.coins - coinsAtEnd_;
    if (sink_) sink_(game_);
    ++gamesDone_;
    inGame_ = false;
    ended_ = false;
}

bool BotPlayer::turnTo(const std::string& orientation) {
    for (int i = 0; i < kTurnsPerCircle; ++i) {
        const BotView& before = look();
        if (!before.tray || before.tray->orientation == orientation) return before.tray.has_value();
        const std::string was = before.tray->orientation;
        run("rotate");
        wait(kTurnWait);
        const BotView& after = look();
        if (!after.tray || after.tray->orientation == was) return false;
    }
    return false;
}

bool BotPlayer::move(const BotView& view) {
    std::vector<BotMove> moves = legalMoves(view);
    if (cannotTurn_)
        std::erase_if(moves, [&](const BotMove& m) {
            return !m.orientation.empty() && m.orientation != view.tray->orientation;
        });
    if (moves.empty()) return false;
    const BotMove chosen = policy_->choose(view, moves, rng_);
    if (!chosen.orientation.empty() && chosen.orientation != view.tray->orientation &&
        !turnTo(chosen.orientation)) {
        cannotTurn_ = true;  // the lesson holds the pair as it is
        return false;
    }
    const BotView& turned = look();  // read before the drag, which makes the next look
    if (!ready(turned)) return false;
    BoardModel expected;
    const BoardModel::Outcome outcome = playOut(turned, chosen, expected);
    const BotView::Tray piece = *turned.tray;
    // Stations without a die: the first-run lesson's locked stations count as free, as in any game.
    const int free = static_cast<int>(turned.stations.size() - turned.board.size());
    const int kind = piece.kind, coins = turned.coins;
    run("place", {std::to_string(chosen.tag), kDragSeconds});
    if (look().tray) return false;  // the piece went back to the tray
    ++moves_;
    ++game_.moves;
    game_.freeStations.push_back(free);
    cannotTurn_ = false;
    duckCalled_ = false;
    if (kind >= DiceShape::kArm)
        ++game_.itemsUsed[kind - DiceShape::kArm];
    else if (kind >= DiceShape::kFirstItem)
        ++game_.duckRewards;
    if (kind == DiceShape::kMagicBoxItem)
        game_.end = BotGame::Piece{"magic box", {}};
    else if (kind < DiceShape::kFirstItem)
        game_.end = piece.isPair() ? BotGame::Piece{"pair", {piece.top, piece.down}}
                                   : BotGame::Piece{"single", {piece.top}};
    settle(expected, outcome, kind);
    // An item or a duck gift's coins are those of the coin dice it struck.
    if (kind >= DiceShape::kFirstItem && kind != DiceShape::kMagicBoxItem)
        game_.coinsItems += look().coins - coins;
    return true;
}

double BotPlayer::itemEffectSeconds(int kind) {
    return kind == DiceShape::kMissile
               ? kMissileLaunch + (kMissiles - 1) * kMissileStagger + kMissileFlight + kMissileFrames
               : kItemEffects;
}

bool BotPlayer::isStill(const BoardModel& board) {
    const bool still = lastBoard_ && *lastBoard_ == board;
    lastBoard_ = board;
    return still;
}

void BotPlayer::settle(const BoardModel& expected, const BoardModel::Outcome& outcome, int kind) {
    const double start = now();
    const bool foreseen = kind < DiceShape::kFirstItem || kind == DiceShape::kMagicBoxItem;
    lastBoard_.reset();
    wait((foreseen ? std::max(kNextPieceSettled,
                              kFirstMerge + kMergeStep * static_cast<double>(outcome.merges.size()))
                   : itemEffectSeconds(kind)) -
         kPoll);
    BoardModel board;  // the last look's
    std::optional<std::string> miss;
    while (now() - start < kSettleLimit && !appEnded()) {
        wait(kPoll);
        const BotView& view = look();
        board = view.model();
        // An item's own effect is not foreseen: its board counts once it has stopped changing.
        if (foreseen)
            miss = BotChecks::boardForeseen(expected, board);
        else if (!isStill(board))
            miss = "the board still changes " + std::to_string(kSettleLimit) + " s after the item";
        else
            miss.reset();
        // A locked board with the foreseen dice is a magic box's blast or the end of the game.
        if (!miss && (ready(view) || view.inputLocked || !view.popups.empty())) break;
    }
    if (miss && !appEnded()) {
        ++game_.modelMisses;
        LOG_WARN("bot: game %d, move %d: %s", game_.index, game_.moves, miss->c_str());
        if (plan_.check) fail("board-foreseen", *miss);
    }
    for (const BoardModel::Merge& merge : outcome.merges) ++game_.merges[merge.value];
    if (!outcome.merges.empty()) ++game_.chains[static_cast<int>(outcome.merges.size())];
    game_.magicBoxes += static_cast<int>(
        std::count_if(outcome.merges.begin(), outcome.merges.end(),
                      [](const BoardModel::Merge& m) { return m.value == BoardModel::kMagicBox; }));
    dieCoins_ += outcome.dieCoins * kDieCoinWorth;
    game_.highest = std::max(game_.highest, highestOn(board));
    for (const BoardModel::Merge& merge : outcome.merges) {
        const int made = std::min(merge.value + 1, int{BoardModel::kMagicBox});
        game_.highest = std::max(game_.highest, made);
        game_.firstMove.try_emplace(made, game_.moves);
    }
    noteValues(board);
}

void BotPlayer::noteValues(const BoardModel& board) {
    for (int tag : BoardModel::tags())
        if (const int value = board.valueAt(tag); value > 0 && value < DiceShape::kFirstItem)
            game_.firstMove.try_emplace(value, game_.moves);
}

void BotPlayer::checkStoredGame(const BotView& view) {
    // Nothing is stored during the lesson, nor for a piece from the item bar or the duck; during a task
    // the store keeps the normal game as it was when the task began.
    if (view.tutorialStep >= 0 || !view.tray || view.tray->kind >= DiceShape::kFirstItem) return;
    if (view.gameModel != 0 && !waiting_) return;
    const BotView& expected = view.gameModel != 0 ? waiting_->view : view;
    run("background");
    const std::string stored = readSetting(SettingsKeys::DiceInfo);
    run("foreground");
    if (std::optional<std::string> broken = BotChecks::storedGameMatches(expected, stored))
        fail("stored-game", *broken);
}

}  // namespace dj
