#include "Classes/ReplayFile.h"

#include <sstream>

#include "Classes/GameState.h"
#include "Classes/UserReplayTool.h"
#include "engine/platform/Json.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {
using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
using Value = rapidjson::Value;

constexpr int kFormat = 1;

std::string text(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : "-1";
}

bool flag(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

int number(const Value& object, const char* name, int otherwise) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : otherwise;
}

const Value* array(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

std::vector<BoardDiceInfo> boardOf(const Value& list) {
    std::vector<BoardDiceInfo> board;
    for (const Value& die : list.GetArray())
        if (die.IsObject()) board.push_back({flag(die, "hasCoin"), text(die, "pos"), text(die, "color")});
    return board;
}

// One step of the record, by the member set its writer chose.
OneStepData stepOf(const Value& object) {
    OneStepData step;
    step.InActive = flag(object, "InActive");
    step.Active = flag(object, "Active");
    step.startCoinNum = text(object, "startCoinNum");
    step.bestScore = text(object, "bestScore");
    step.propInfo = text(object, "propInfo");
    if (const Value* board = array(object, "BoardIf")) step.BoardIf = boardOf(*board);
    step.IsRescue = flag(object, "IsRescue");
    step.RescueType = text(object, "RescueType");
    step.BuyCoinNum = text(object, "BuyCoinNum");
    step.SpdCoinNum = text(object, "SpdCoinNum");
    step.PropType = text(object, "PropType");
    step.FstType = text(object, "FstType");
    step.SndType = text(object, "SndType");
    step.FstPos = text(object, "FstPos");
    step.SndPos = text(object, "SndPos");
    step.FstCoin = flag(object, "FstCoin");
    step.SndCoin = flag(object, "SndCoin");
    step.RoteType = text(object, "RoteType");
    if (const Value* broken = array(object, "BrokenArr"))
        for (const Value& hit : broken->GetArray())
            if (hit.IsObject()) step.BrokenArr.push_back(text(hit, "DeletePos"));
    return step;
}

bool readRecord(const Value& record, std::vector<OneStepData>& steps, std::string& error) {
    const Value* list = record.IsObject() ? array(record, "OneGameDataArray") : nullptr;
    if (!list) {
        error = "no \"OneGameDataArray\" in the record";
        return false;
    }
    for (const Value& step : list->GetArray()) {
        if (!step.IsObject()) {
            error = "a step of the record is not an object";
            return false;
        }
        steps.push_back(stepOf(step));
    }
    if (steps.empty()) error = "the record has no step";
    return !steps.empty();
}

bool readRecordText(const std::string& text, std::vector<OneStepData>& steps, std::string& error) {
    rapidjson::Document doc;
    if (!eng::parseJson(text, doc, error)) {
        error = "the record is not JSON: " + error;
        return false;
    }
    return readRecord(doc, steps, error);
}

void writeBoard(JsonWriter& w, const std::vector<BoardDiceInfo>& board) {
    w.StartArray();
    for (const BoardDiceInfo& die : board) {
        w.StartObject();
        w.Key("hasCoin");
        w.Bool(die.hasCoin);
        w.Key("pos");
        w.String(die.pos.c_str());
        w.Key("color");
        w.String(die.color.c_str());
        w.EndObject();
    }
    w.EndArray();
}

void writeTask(JsonWriter& w, const ReplayFile::Task& task) {
    w.StartObject();
    w.Key("number");
    w.Int(task.number);
    w.Key("index");
    w.Int(task.index);
    w.Key("goal");
    w.Int(task.goalCount);
    w.Key("values");
    w.StartArray();
    w.Int(task.goalValue1);
    w.Int(task.goalValue2);
    w.EndArray();
    w.Key("startScore");
    w.Int(task.startScore);
    w.Key("board");
    w.StartArray();
    for (const TaskDiceData& die : task.board) {
        w.StartObject();
        w.Key("tag");
        w.Int(die.tag);
        w.Key("value");
        w.Int(die.diceType);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

std::optional<ReplayFile::Task> taskOf(const Value& object) {
    ReplayFile::Task task;
    task.number = number(object, "number", 0);
    task.index = number(object, "index", 0);
    task.goalCount = number(object, "goal", 0);
    const Value* values = array(object, "values");
    if (!values || values->Size() != 2 || !(*values)[0].IsInt() || !(*values)[1].IsInt()) return std::nullopt;
    task.goalValue1 = (*values)[0].GetInt();
    task.goalValue2 = (*values)[1].GetInt();
    task.startScore = number(object, "startScore", 0);
    if (const Value* board = array(object, "board"))
        for (const Value& die : board->GetArray())
            if (die.IsObject()) task.board.push_back({number(die, "tag", -1), number(die, "value", 0)});
    return task;
}

std::optional<ReplayFile> readKept(const Value& doc, std::string& error) {
    ReplayFile file;
    auto record = doc.FindMember("record");
    if (record == doc.MemberEnd() || !readRecord(record->value, file.steps, error)) return std::nullopt;
    file.build = text(doc, "build") == "-1" ? "" : text(doc, "build");
    if (auto date = doc.FindMember("date"); date != doc.MemberEnd() && date->value.IsInt64())
        file.date = date->value.GetInt64();
    file.task = text(doc, "mode") == "task";
    file.score = number(doc, "score", -1);
    if (const Value* facts = array(doc, "facts")) {
        for (const Value& one : facts->GetArray()) {
            if (!one.IsObject()) continue;
            ReplayFacts f;
            if (auto t = one.FindMember("time"); t != one.MemberEnd() && t->value.IsNumber()) f.time = t->value.GetDouble();
            f.score = number(one, "score", -1);
            if (auto duck = one.FindMember("duckPercent"); duck != one.MemberEnd() && duck->value.IsNumber())
                f.duckPercent = duck->value.GetFloat();
            f.piece = number(one, "piece", 0);
            if (auto seed = one.FindMember("seed"); seed != one.MemberEnd() && seed->value.IsUint())
                f.seed = seed->value.GetUint();
            if (const Value* board = array(one, "board")) f.board = boardOf(*board);
            file.facts.push_back(std::move(f));
        }
        if (file.facts.size() != file.steps.size()) {
            error = "the replay's facts do not match its record's steps";
            return std::nullopt;
        }
    }
    if (file.task) {
        auto task = doc.FindMember("task");
        if (task == doc.MemberEnd() || !task->value.IsObject() || !(file.taskInfo = taskOf(task->value))) {
            error = "a task replay without its task";
            return std::nullopt;
        }
    }
    return file;
}

// The last finished game of an analytics log: the "game_step" of its last "game_over" or
// "game_restart" line.
std::optional<ReplayFile> readLog(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line, record;
    int64_t date = 0;
    while (std::getline(lines, line)) {
        rapidjson::Document doc;
        std::string lineError;
        if (!eng::parseJson(line, doc, lineError) || !doc.IsObject()) continue;
        const std::string event = ::text(doc, "event");
        if (event != "game_over" && event != "game_restart") continue;
        const Value* params = array(doc, "params");
        if (!params) continue;
        for (const Value& pair : params->GetArray())
            if (pair.IsArray() && pair.Size() == 2 && pair[0].IsString() && pair[1].IsString() &&
                std::string(pair[0].GetString()) == "game_step") {
                record = pair[1].GetString();
                auto t = doc.FindMember("t");
                date = t != doc.MemberEnd() && t->value.IsInt64() ? t->value.GetInt64() : 0;
            }
    }
    if (record.empty()) {
        error = "the analytics log holds no finished game";
        return std::nullopt;
    }
    ReplayFile file;
    file.date = date;
    if (!readRecordText(record, file.steps, error)) return std::nullopt;
    return file;
}
}  // namespace

ReplayFile ReplayFile::ofRunningGame(int score, int64_t date) {
    const UserReplayTool* replay = UserReplayTool::getInstance();
    const GameState* state = GameState::getInstance();
    ReplayFile file;
    file.build = DJ_VERSION;
    file.date = date;
    file.score = score;
    file.steps = replay->finishedSteps();
    file.facts = replay->finishedFacts();
    file.task = state->gameModel == GAME_MODEL::Task;
    if (file.task) {
        const size_t from = std::min(replay->taskFirstStep(), file.steps.size());
        file.steps.erase(file.steps.begin(), file.steps.begin() + static_cast<std::ptrdiff_t>(from));
        file.facts.erase(file.facts.begin(), file.facts.begin() + static_cast<std::ptrdiff_t>(from));
        for (ReplayFacts& f : file.facts) f.time -= replay->taskStartTime();
        file.taskInfo = Task{state->taskNumber,     state->taskIndex,      state->taskGoalCount, state->taskGoalValue1,
                             state->taskGoalValue2, state->taskStartScore, state->taskBoard};
    }
    return file;
}

std::string ReplayFile::recordText() const {
    return UserReplayTool::recordText(steps);
}

std::string ReplayFile::toJson() const {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    w.Key("replay");
    w.Int(kFormat);
    w.Key("build");
    w.String(build.c_str());
    w.Key("date");
    w.Int64(date);
    w.Key("mode");
    w.String(modeName());
    w.Key("score");
    w.Int(score);
    w.Key("record");
    rapidjson::Document record;
    std::string error;
    eng::parseJson(recordText(), record, error);
    record.Accept(w);
    w.Key("facts");
    w.StartArray();
    for (const ReplayFacts& f : facts) {
        w.StartObject();
        w.Key("time");
        w.Double(f.time);
        w.Key("score");
        w.Int(f.score);
        w.Key("duckPercent");
        w.Double(f.duckPercent);
        if (f.piece != 0) {
            w.Key("piece");
            w.Int(f.piece);
        }
        if (f.seed) {
            w.Key("seed");
            w.Uint(*f.seed);
        }
        if (f.board) {
            w.Key("board");
            writeBoard(w, *f.board);
        }
        w.EndObject();
    }
    w.EndArray();
    if (taskInfo) {
        w.Key("task");
        writeTask(w, *taskInfo);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::optional<ReplayFile> ReplayFile::read(const std::string& content, std::string& error) {
    rapidjson::Document doc;
    std::string parseError;
    if (eng::parseJson(content, doc, parseError) && doc.IsObject()) {
        if (doc.HasMember("record")) return readKept(doc, error);
        if (doc.HasMember("OneGameDataArray")) {
            ReplayFile file;
            if (!readRecord(doc, file.steps, error)) return std::nullopt;
            return file;
        }
        if (!doc.HasMember("event")) {
            error = "neither a replay, a record nor an analytics log";
            return std::nullopt;
        }
    }
    return readLog(content, error);
}
