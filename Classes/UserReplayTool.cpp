/*
 * Collects a game as a list of steps and turns that list into compact JSON. Setters and note calls
 * fill one pending step and its facts; nowStepUpload() moves both to the ends of two parallel
 * vectors, so one index serves both. Whatever was filled since the last upload goes out with the
 * next one, whichever method triggers it.
 */
#include "Classes/UserReplayTool.h"

#include <cstdio>
#include <string>

#include "Classes/PieceTurn.h"
#include "Classes/ReplayJson.h"
#include "engine/core/Director.h"

UserReplayTool* UserReplayTool::getInstance() {
    static UserReplayTool* const instance = new UserReplayTool();
    return instance;
}

void UserReplayTool::nowStepUpload() {
    // Must come before elapsed() and the push: an empty list marks the first step, whose time
    // becomes the zero point.
    if (steps_.empty()) startTime_ = eng::Director::getInstance()->getTotalTime();
    // A time already stamped by noteBoard() is kept, so a placed piece carries its landing time,
    // not its upload time.
    if (currentFacts_.time < 0) currentFacts_.time = elapsed();
    // Refers to the inherited part only, so the copy and the reset below leave the lists and times
    // alone.
    OneStepData& current = *this;
    steps_.push_back(current);
    facts_.push_back(std::move(currentFacts_));
    current = OneStepData();
    // Moving leaves plain numbers such as the score behind, so the facts need this reset.
    currentFacts_ = ReplayFacts();
}

void UserReplayTool::noteBoard(int score, float duckPercent, std::vector<BoardDiceInfo> board, int piece) {
    currentFacts_.time = elapsed();
    currentFacts_.score = score;
    currentFacts_.duckPercent = duckPercent;
    currentFacts_.piece = piece;
    currentFacts_.board = std::move(board);
}

void UserReplayTool::noteTaskStart() {
    // Index of the next step to be finished: with 5 steps done it is 5, one past the end until
    // another is uploaded.
    taskFrom_ = steps_.size();
    taskTime_ = elapsed();
}

double UserReplayTool::elapsed() const {
    // With no steps startTime_ is unset or belongs to a cleared record, so the time is 0.
    return steps_.empty() ? 0 : eng::Director::getInstance()->getTotalTime() - startTime_;
}

std::string UserReplayTool::getGameReplayData() const {
    return recordText(steps_);
}

std::string UserReplayTool::recordText(const std::vector<OneStepData>& steps) {
    rapidjson::StringBuffer buffer;
    ReplayJson::Writer writer(buffer);
    writer.StartObject();
    writer.Key("OneGameDataArray");
    writer.StartArray();
    for (const OneStepData& step : steps) ReplayJson::writeStep(writer, step);
    writer.EndArray();
    writer.EndObject();
    std::string text(buffer.GetString(), buffer.GetSize());
    trim(text);
    return text;
}

// Both lists go together to keep their indexes matched; the next upload then restarts the clock.
void UserReplayTool::clearGameReplayData() {
    steps_.clear();
    facts_.clear();
}

// Spaces inside JSON string values go too: "a b" becomes "ab".
void UserReplayTool::trim(std::string& text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
}

void UserReplayTool::setSingleStep(int value, int tag, bool coin) {
    // Drops earlier targets, so addBrokenDice() has to follow the set call.
    BrokenArr.clear();
    FstType = std::to_string(value);
    FstPos = std::to_string(tag);
    FstCoin = coin;
}

void UserReplayTool::setPairStep(int topValue, int downValue, int tag, const std::string& roteType,
                                 bool fstCoin, bool sndCoin) {
    setSingleStep(topValue, tag, fstCoin);
    SndType = std::to_string(downValue);
    // The second die's cell is the first's tag plus the offset for this rotation.
    SndPos = std::to_string(tag + PieceTurn::offsetOf(roteType));
    RoteType = roteType;
    SndCoin = sndCoin;
}

void UserReplayTool::addBrokenDice(int tag) {
    char pos[16];
    // Padded to two digits, unlike FstPos: tag 7 gives "07" here and "7" there.
    std::snprintf(pos, sizeof pos, "%02d", tag);
    BrokenArr.push_back(pos);
}

void UserReplayTool::uploadSnapshot(int coinNum, int bestScoreValue, const int (&itemCounts)[3],
                                    const std::vector<BoardDiceInfo>& board) {
    startCoinNum = std::to_string(coinNum);
    bestScore = std::to_string(bestScoreValue);
    char items[48];
    std::snprintf(items, sizeof items, "%d,%d,%d", itemCounts[0], itemCounts[1], itemCounts[2]);
    propInfo = items;
    // An empty board leaves BoardIf as it was.
    if (!board.empty()) BoardIf = board;
    nowStepUpload();
}

void UserReplayTool::uploadItemBought(int price, const std::string& caption) {
    SpdCoinNum = std::to_string(price);
    PropType = caption;
    nowStepUpload();
}

void UserReplayTool::uploadRewardCoin(int coins) {
    BuyCoinNum = std::to_string(coins);
    nowStepUpload();
}

void UserReplayTool::uploadRescue(int pattern) {
    IsRescue = true;
    RescueType = std::to_string(pattern);
    nowStepUpload();
}

void UserReplayTool::uploadInActive() {
    InActive = true;
    nowStepUpload();
}

void UserReplayTool::uploadActive() {
    Active = true;
    nowStepUpload();
}

void UserReplayTool::uploadOfferedPiece(int topValue, int downValue) {
    // For values 5 and 0, FstType becomes "5" and SndType keeps what it held.
    if (topValue != 0) FstType = std::to_string(topValue);
    if (downValue != 0) SndType = std::to_string(downValue);
    nowStepUpload();
}
