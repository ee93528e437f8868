/*
 * Takes a finished game from the running state, writes it as JSON and reads it back from three
 * kinds of text. ofRunningGame copies steps and facts from the UserReplayTool singleton and a
 * task's values from the GameState singleton, and toJson nests them in one object. read looks at
 * the members of its input and picks readKept, readRecord or readLog; on each path the steps come
 * from readRecord. A failure comes back as an empty optional with the reason in the error string.
 */
#include "Classes/ReplayFile.h"

#include <sstream>

#include "Classes/GameState.h"
#include "Classes/ReplayJson.h"
#include "Classes/UserReplayTool.h"
#include "engine/platform/Json.h"

namespace {
using JsonWriter = ReplayJson::Writer;
using Value = rapidjson::Value;

// Written as the "replay" member. read tells the kinds of text apart by their other members, not
// by this number.
constexpr int kFormat = 1;

// A missing member and one that is not a string give the same "-1", so callers need no separate
// check.
std::string text(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : "-1";
}

int number(const Value& object, const char* name, int otherwise) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : otherwise;
}

const Value* array(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// Appends as it goes, so after a failure the vector may hold the steps before the bad one; the
// callers then drop the whole file. A record without steps is a failure too, so a replay that was
// read has at least one step.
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
        steps.push_back(ReplayJson::readStep(step));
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

std::optional<ReplayFile> readKept(const Value& doc, std::string& error) {
    ReplayFile file;
    auto record = doc.FindMember("record");
    // The record comes first because the facts are counted against its steps below.
    if (record == doc.MemberEnd() || !readRecord(record->value, file.steps, error)) return std::nullopt;
    file.build = text(doc, "build") == "-1" ? "" : text(doc, "build");
    if (auto date = doc.FindMember("date"); date != doc.MemberEnd() && date->value.IsInt64())
        file.date = date->value.GetInt64();
    file.task = text(doc, "mode") == "task";
    file.score = number(doc, "score", -1);
    if (const Value* facts = array(doc, "facts")) {
        for (const Value& one : facts->GetArray())
            if (one.IsObject()) file.facts.push_back(ReplayJson::readFacts(one));
        // Facts and steps are paired by index. Entries that are not objects were skipped above, so
        // three entries with one null leave two facts, and against three steps the replay is
        // refused. Without a "facts" list this check is not reached.
        if (file.facts.size() != file.steps.size()) {
            error = "the replay's facts do not match its record's steps";
            return std::nullopt;
        }
    }
    if (file.task) {
        auto task = doc.FindMember("task");
        if (task == doc.MemberEnd() || !task->value.IsObject() ||
            !(file.taskInfo = ReplayJson::readTask(task->value))) {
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
        // Each line is a JSON document of its own; a line that does not parse is passed over and
        // the search goes on.
        rapidjson::Document doc;
        std::string lineError;
        if (!eng::parseJson(line, doc, lineError) || !doc.IsObject()) continue;
        // The parameter named text hides the helper function here, so the call needs the leading
        // "::".
        const std::string event = ::text(doc, "event");
        if (event != "game_over" && event != "game_restart") continue;
        const Value* params = array(doc, "params");
        if (!params) continue;
        for (const Value& pair : params->GetArray())
            if (pair.IsArray() && pair.Size() == 2 && pair[0].IsString() && pair[1].IsString() &&
                std::string(pair[0].GetString()) == "game_step") {
                // A later game overwrites an earlier one. The date is set with the record, to 0 if
                // the line has none, so it cannot stay behind from an earlier game.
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
    // The record is JSON text inside a JSON string, so it needs a second parse. Score and facts
    // keep their defaults.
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
        // Capped at the number of steps so that the erase range stays valid. With a first step of
        // 3 and 10 steps, steps 3 to 9 remain.
        const size_t from = std::min(replay->taskFirstStep(), file.steps.size());
        file.steps.erase(file.steps.begin(), file.steps.begin() + static_cast<std::ptrdiff_t>(from));
        // The same count goes from both lists, or facts would no longer match their steps. This
        // relies on at least as many facts as steps.
        file.facts.erase(file.facts.begin(), file.facts.begin() + static_cast<std::ptrdiff_t>(from));
        // Times become relative to the task's start: 65 s with a start at 60 s becomes 5 s.
        for (ReplayFacts& f : file.facts) f.time -= replay->taskStartTime();
        // Filled by position, so the values must follow the order in which Task declares its
        // members.
        file.taskInfo =
            Task{state->taskNumber,     state->taskIndex,      state->taskGoalCount, state->taskGoalValue1,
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
    // The compact record text is parsed and replayed into the writer, so it lands as a nested
    // object with the same indentation as the rest.
    eng::parseJson(recordText(), record, error);
    record.Accept(w);
    w.Key("facts");
    w.StartArray();
    for (const ReplayFacts& f : facts) ReplayJson::writeFacts(w, f);
    w.EndArray();
    if (taskInfo) {
        w.Key("task");
        ReplayJson::writeTask(w, *taskInfo);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::optional<ReplayFile> ReplayFile::read(const std::string& content, std::string& error) {
    rapidjson::Document doc;
    // Kept apart from the caller's error because a failed parse is not final here: the text may
    // still be a log.
    std::string parseError;
    if (eng::parseJson(content, doc, parseError) && doc.IsObject()) {
        if (doc.HasMember("record")) return readKept(doc, error);
        if (doc.HasMember("OneGameDataArray")) {
            ReplayFile file;
            if (!readRecord(doc, file.steps, error)) return std::nullopt;
            return file;
        }
        // An object with "event" may be a log of a single line, so it goes on to readLog, as does
        // text that is not one JSON object.
        if (!doc.HasMember("event")) {
            error = "neither a replay, a record nor an analytics log";
            return std::nullopt;
        }
    }
    return readLog(content, error);
}
