#pragma once
#include <optional>

#include "Classes/OneStepData.h"
#include "Classes/ReplayFacts.h"
#include "Classes/ReplayFile.h"
#include "rapidjson/document.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

// The members of a replay's parts in JSON, each part named by one table that both its writer and
// its reader follow, so that the two cannot drift apart. A member missing from a read object, or of
// another type, reads as "-1" for a text and as the part's default otherwise.
class ReplayJson {
  public:
    using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

    // A step of the record: exactly one member set, chosen by the first kind of step it is
    // (the app left, came back, a snapshot, a continue, reward coins, an item bought, a placement).
    static void writeStep(Writer& w, const OneStepData& step);
    // Every member a step may have, whichever set its writer chose.
    static OneStepData readStep(const rapidjson::Value& object);

    static void writeFacts(Writer& w, const ReplayFacts& facts);
    static ReplayFacts readFacts(const rapidjson::Value& object);

    static void writeTask(Writer& w, const ReplayFile::Task& task);
    // Null when the task's goal values are not two numbers.
    static std::optional<ReplayFile::Task> readTask(const rapidjson::Value& object);
};
