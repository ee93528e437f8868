#include "Classes/UserReplayTool.h"

#include <cstdio>
#include <string>

#include "Classes/PieceTurn.h"
#include "engine/core/Director.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {
using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void writeText(JsonWriter& w, const char* name, const std::string& value) {
    w.Key(name);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

void writeFlag(JsonWriter& w, const char* name, bool value) {
    w.Key(name);
    w.Bool(value);
}

// Exactly one member set per step, chosen by the first test that holds.
void writeStep(JsonWriter& w, const OneStepData& step) {
    w.StartObject();
    if (step.InActive) {
        writeFlag(w, "InActive", true);
    } else if (step.Active) {
        writeFlag(w, "Active", true);
    } else if (step.startCoinNum != "-1") {
        writeText(w, "startCoinNum", step.startCoinNum);
        writeText(w, "bestScore", step.bestScore);
        writeText(w, "propInfo", step.propInfo);
        w.Key("BoardIf");
        w.StartArray();
        for (const BoardDiceInfo& dice : step.BoardIf) {
            w.StartObject();
            writeFlag(w, "hasCoin", dice.hasCoin);
            writeText(w, "pos", dice.pos);
            writeText(w, "color", dice.color);
            w.EndObject();
        }
        w.EndArray();
    } else if (step.IsRescue) {
        writeFlag(w, "IsRescue", true);
        writeText(w, "RescueType", step.RescueType);
    } else if (step.BuyCoinNum != "-1") {
        writeText(w, "BuyCoinNum", step.BuyCoinNum);
    } else if (step.SpdCoinNum != "-1") {
        writeText(w, "PropType", step.PropType);
        writeText(w, "SpdCoinNum", step.SpdCoinNum);
    } else {
        writeText(w, "FstType", step.FstType);
        writeText(w, "SndType", step.SndType);
        writeText(w, "FstPos", step.FstPos);
        writeText(w, "SndPos", step.SndPos);
        writeFlag(w, "FstCoin", step.FstCoin);
        writeFlag(w, "SndCoin", step.SndCoin);
        writeText(w, "RoteType", step.RoteType);
        w.Key("BrokenArr");
        w.StartArray();
        for (const std::string& pos : step.BrokenArr) {
            w.StartObject();
            writeText(w, "DeletePos", pos);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}
}  // namespace

UserReplayTool* UserReplayTool::getInstance() {
    static UserReplayTool* const instance = new UserReplayTool();
    return instance;
}

void UserReplayTool::nowStepUpload() {
    if (steps_.empty()) startTime_ = eng::Director::getInstance()->getTotalTime();
    if (currentFacts_.time < 0) currentFacts_.time = elapsed();
    OneStepData& current = *this;
    steps_.push_back(current);
    facts_.push_back(std::move(currentFacts_));
    current = OneStepData();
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
    taskFrom_ = steps_.size();
    taskTime_ = elapsed();
}

double UserReplayTool::elapsed() const {
    return steps_.empty() ? 0 : eng::Director::getInstance()->getTotalTime() - startTime_;
}

std::string UserReplayTool::getGameReplayData() const {
    return recordText(steps_);
}

std::string UserReplayTool::recordText(const std::vector<OneStepData>& steps) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("OneGameDataArray");
    writer.StartArray();
    for (const OneStepData& step : steps) writeStep(writer, step);
    writer.EndArray();
    writer.EndObject();
    std::string text(buffer.GetString(), buffer.GetSize());
    trim(text);
    return text;
}

void UserReplayTool::clearGameReplayData() {
    steps_.clear();
    facts_.clear();
}

void UserReplayTool::trim(std::string& text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
}

void UserReplayTool::setSingleStep(int value, int tag, bool coin) {
    BrokenArr.clear();
    FstType = std::to_string(value);
    FstPos = std::to_string(tag);
    FstCoin = coin;
}

void UserReplayTool::setPairStep(int topValue, int downValue, int tag, const std::string& roteType,
                                 bool fstCoin, bool sndCoin) {
    setSingleStep(topValue, tag, fstCoin);
    SndType = std::to_string(downValue);
    SndPos = std::to_string(tag + PieceTurn::offsetOf(roteType));
    RoteType = roteType;
    SndCoin = sndCoin;
}

void UserReplayTool::addBrokenDice(int tag) {
    char pos[16];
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
    if (topValue != 0) FstType = std::to_string(topValue);
    if (downValue != 0) SndType = std::to_string(downValue);
    nowStepUpload();
}
