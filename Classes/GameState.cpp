/*
 * Holds the state of the running game and turns it into what is stored, restored and reported. A
 * save writes either the live board or, while a move is unsettled, the record given when that move
 * began, with coins still to come already counted in. beginMove and settleMove must therefore be
 * paired, and abandonMove drops whatever is left open. The timers run on the hall's board node, so
 * they need that node to be set first.
 */
#include "Classes/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/DiceShape.h"
#include "Classes/GameStats.h"
#include "Classes/ReplayShelf.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserBehaviorActive.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Log.h"

GameState* GameState::getInstance() {
    // Made at the first call and not deleted afterwards, so pointers to it stay valid for the
    // whole run.
    static GameState* const instance = new GameState();
    return instance;
}

void GameState::clearBoard() {
    // Takes the sprites out of the scene too, unlike restartGame, which just empties the list. The
    // task goals stay; resetTaskData clears those as well.
    for (auto& dice : boardDice) dice->removeFromParent();
    boardDice.clear();
    boardDice.freeStations();
    taskCollected1 = 0;
    taskCollected2 = 0;
}

void GameState::resetTaskData() {
    taskCollected1 = 0;
    taskCollected2 = 0;
    taskGoalValue1 = 0;
    taskGoalValue2 = 0;
    taskGoalCount = 0;
}

void GameState::restartGame(bool fromSettings) {
    // A game given up from the settings ended too (one lost has been counted at its end).
    if (fromSettings && (score > 0 || !boardDice.empty())) GameStats::countGameEnd(score);
    // The dice themselves were already blown off the board; only the list is left to empty.
    boardDice.clear();
    boardDice.freeStations();
    gameEndHold.release();
    SpecialEfficiency::instance()->removeBlurer();
    // Sent last, so listeners find the board empty, the stations free and the end-of-game hold
    // released.
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("reCreate",
                                                                           fromSettings ? "restart" : "over");
}

void GameState::setCoinNum(int delta) {
    // Widened so the sum cannot overflow before it is clamped. With 50 coins, a delta of -80 gives
    // -30, which is logged and becomes 0.
    const long long wanted = static_cast<long long>(coinNum) + delta;
    if (wanted < 0) LOG_WARN("coins: %lld is below 0; 0 kept", wanted);
    coinNum = static_cast<int>(std::clamp<long long>(wanted, 0, kMaxCoins));
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("refreshCoin");
    storeCoins();
}

void GameState::earnCoins(int amount) {
    // What the cap lets in, not what was asked: the stored count never falls below the one before the move.
    const int credited = std::clamp(coinNum + amount, 0, kMaxCoins) - coinNum;
    // Must precede setCoinNum, which stores at once. With 100 coins and 10 to come, 110 is stored;
    // after earning them the count is 110 with 0 to come, so the stored number stays 110.
    if (moveUnsettled()) unsettledCoins_ -= credited;
    setCoinNum(amount);
}

void GameState::storeCoins() {
    const long long stored = static_cast<long long>(coinNum) + (moveUnsettled() ? unsettledCoins_ : 0);
    writeSetting(SettingsKeys::coinNum, static_cast<int>(std::clamp<long long>(stored, 0, kMaxCoins)));
}

void GameState::beginMove(SaveRecord stored, int coinsToCome) {
    // Parts are counted: two calls need two settleMove calls, and the second call's record and
    // coins are ignored in favour of the first's.
    if (unsettledParts_++ > 0) return;  // joins the move already unsettled
    unsettledRecord_ = std::move(stored);
    unsettledCoins_ = coinsToCome;
    storeCoins();
}

void GameState::keepTrayInMove() {
    if (!moveUnsettled()) return;
    // Just the tray and the meter are taken from the live game; the score and board dice remain
    // those of the move's record.
    const SaveRecord now = currentRecord();
    unsettledRecord_.top = now.top;
    unsettledRecord_.down = now.down;
    unsettledRecord_.turn = now.turn;
    // A gift taken meanwhile emptied the meter: the move's save must not keep it full.
    if (now.duckPercent && unsettledRecord_.duckPercent)
        unsettledRecord_.duckPercent = std::min(*unsettledRecord_.duckPercent, *now.duckPercent);
}

bool GameState::settleMove() {
    // True is returned for the last open part alone. With two parts the first call leaves one and
    // returns false, the second reaches zero and returns true; with none open the count stays at
    // zero.
    if (unsettledParts_ == 0 || --unsettledParts_ > 0) return false;
    storeCoins();
    return true;
}

void GameState::abandonMove() {
    if (unsettledParts_ == 0) return;
    unsettledParts_ = 0;
    // The count is already zero here, so coins still to come no longer enter the stored number.
    storeCoins();
}

void GameState::addMergePoints(int points) {
    score = static_cast<int>(std::clamp<long long>(static_cast<long long>(score) + points, 0, kMaxScore));
}

bool GameState::hasBoardNode(const char* timer) const {
    if (boardNode) return true;
    LOG_WARN("game state: no board node, the \"%s\" timer is not started", timer);
    return false;
}

void GameState::startSchedule() {
    if (!hasBoardNode("saveTime")) return;
    boardNode->schedule([this](float) { ++gameTime; }, 1.0f, eng::Scheduler::kRepeatForever, 0, "saveTime");
}

void GameState::restartSchedule() {
    // Removed before startSchedule adds it again, so the restarted clock has a single timer under
    // this name.
    if (boardNode) boardNode->unschedule("saveTime");
    gameTime = 0;
    usedItemList.clear();
    startSchedule();
}

void GameState::restartTimerSchedule() {
    if (!hasBoardNode("timer")) return;
    boardNode->unschedule("timer");
    boardNode->schedule(
        [this](float) {
            // Adds 0.1 every 0.1 s, about one per second, so filling from 0 to 100 takes around
            // 100 s. Restarting the timer keeps the progress made so far.
            if (rewardCoinProgress < 100) rewardCoinProgress += 0.1f;
        },
        0.1f, eng::Scheduler::kRepeatForever, 0, "timer");
}

void GameState::additemList(const std::string& entry) {
    // The comma goes in front of every entry but the first: "a" and then "b" give "a,b".
    if (!usedItemList.empty()) usedItemList += ",";
    usedItemList += entry;
}

void GameState::setSaving(bool on, const char* reason) {
    savingOn_ = on;
    savingReason_ = reason;
    LOG_DEBUG("saving %s: %s", on ? "on" : "off", reason);
}

void GameState::saveInfoToFile() {
    // A tutorialStep of -1 means no tutorial is in the way. saveOneObj has none of these checks,
    // so calling it directly saves regardless.
    if (!savingOn_ || tutorialStep != -1 || gameModel == GAME_MODEL::Task) return;
    saveOneObj();
}

void GameState::saveOneObj() {
    // During a move the board may be half changed, so the record given to beginMove is written in
    // its place.
    writeSetting(SettingsKeys::DiceInfo, (moveUnsettled() ? unsettledRecord_ : currentRecord()).write());
}

SaveRecord GameState::currentRecord() const {
    SaveRecord record;
    record.score = score;
    const eng::Node* piece = offeredPiece();  // found once for both of its dice
    record.top = offeredValue(piece, "nodeTop");
    // The duck's magic box shows a 7 but is stored as its own kind, so it comes back as the gift.
    if (const auto* gift = dynamic_cast<const DiceShape*>(piece);
        gift && gift->getShapeType() == DiceShape::kMagicBoxItem)
        record.top = DiceShape::kMagicBoxItem;
    record.down = offeredValue(piece, "nodeDown");
    // The turn is recorded for a pair alone; a single leaves it unset.
    if (const auto* pair = dynamic_cast<const DiceShape*>(piece); pair && *record.down != 0)
        record.turn = pair->getNowRotiType();
    record.duckPercent = duckPercent;
    for (const BoardDice::Die& die : boardDice.dice()) record.dice.push_back({die.coin, die.tag, die.value});
    return record;
}

eng::Node* GameState::offeredPiece() const {
    // Found by name among the board's direct children; a piece under another name would be saved
    // as an empty tray.
    return boardNode ? boardNode->getChildByName("choiceNodeExit") : nullptr;
}

int GameState::offeredValue(const eng::Node* piece, const char* name) {
    const eng::Node* dice = piece ? piece->getChildByName(name) : nullptr;
    // Zero stands for "no die", and restoreSavedCounters relies on that for both tray values.
    return dice ? dice->getTag() : 0;
}

int GameState::SaveTopDice() const {
    // Gives the face shown, so the gift box counts as its 7 here, while currentRecord stores its
    // own kind.
    return offeredValue(offeredPiece(), "nodeTop");
}

int GameState::SaveDownDice() const {
    return offeredValue(offeredPiece(), "nodeDown");
}

std::vector<SaveRecord::Dice> GameState::restoreSavedCounters() {
    // Fields absent from the record leave the current values alone. The dice are handed back for
    // the hall to place, as no sprites are made here.
    SaveRecord record = SaveRecord::read(readSetting(SettingsKeys::DiceInfo));
    if (record.score) {
        score = std::clamp(*record.score, 0, kMaxScore);
        if (score != *record.score)
            LOG_WARN("saved game: Score %d is outside 0..%d; %d kept", *record.score, kMaxScore, score);
    }
    // A saved piece always has a top die, so "Down" counts only beside a non-zero "Top".
    if (record.top && *record.top != 0) {
        // Top 3 with Down 5 brings back a pair with its turn; Top 3 with Down 0 brings back a
        // single with an empty turn.
        forcedTopValue = *record.top;
        if (record.down) forcedDownValue = *record.down;
        forcedTurn = forcedDownValue != 0 && record.turn ? *record.turn : "";
        // A saved single comes back a single: its kind is not drawn again.
        forcedSingleKind = forcedDownValue == 0;
    }
    // A stored zero is skipped like a missing value, so the meter keeps what it had.
    if (record.duckPercent && *record.duckPercent != 0) duckPercent = *record.duckPercent;
    return std::move(record.dice);
}

std::vector<BoardDiceInfo> GameState::boardInfo() const {
    std::vector<BoardDiceInfo> board;
    board.reserve(boardDice.size());
    for (const BoardDice::Die& die : boardDice.dice())
        board.push_back({die.coin, Station::keyOf(die.tag), std::to_string(die.value)});
    return board;
}

void GameState::boardInfoToReplaySv() {
    std::vector<BoardDiceInfo> board = boardInfo();
    UserReplayTool* replay = UserReplayTool::getInstance();
    // The record's snapshot has no score: a restored game's starts where it was saved.
    replay->noteBoard(score, duckPercent, board, 0);
    replay->uploadSnapshot(coinNum, readSetting(SettingsKeys::BestScore), itemCounts, board);
}

void GameState::reportGameRecord(const std::string& event, int finalScore) {
    UserReplayTool* replay = UserReplayTool::getInstance();
    // The offered piece is added before the replay data is read for the report below; the data is
    // cleared only after that.
    replay->uploadOfferedPiece(SaveTopDice(), SaveDownDice());
    ReplayShelf::keepRunningGame(finalScore);
    const UserBehaviorActive* ids = UserBehaviorActive::instance();
    UserBehaviorReport::getInstance()->FirebaseLogS(
        event, "google_id", ids->getGoogleId(), "fb_instance_id", ids->getInstanceId(), "report_time",
        UserBehaviorActive::getNowTime(), "coin_num", std::to_string(coinNum), "game_step",
        replay->getGameReplayData(), "stay_time", std::to_string(gameTime), "use_item", usedItemList);
    replay->clearGameReplayData();
}

long GameState::stolByme(const std::string& s) {
    // Mostly a die's name, its station's two-digit key, read again and again: that shape is read
    // directly; strtol's result for it is the same.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "07" gives 7 on this path. Other shapes go to strtol, which reads leading digits and gives 0
    // when there are none.
    if (s.size() == 2 && digit(s[0]) && digit(s[1])) return (s[0] - '0') * 10 + (s[1] - '0');
    return std::strtol(s.c_str(), nullptr, 10);
}

int GameState::getDistance(const eng::Vec2& a, const eng::Vec2& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    // The fraction is cut off, not rounded: (0, 0) to (1, 1) is 1.41 and gives 1.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

float GameState::getAngleForPoints(const eng::Vec2& a, const eng::Vec2& b) {
    // Degrees from the positive x axis, growing towards positive y: straight up gives about 90,
    // straight down about -90, and two equal points give 0.
    return static_cast<float>(std::atan2(b.y - a.y, b.x - a.x) * 180 / 3.1415926);
}
