/*
 * Maps steps, facts and tasks to JSON and back through tables of Member entries, each holding a
 * name, a write function and a read function. The field, list and optional helpers build the
 * entries from member pointers, and writeObject and readObject walk a table in order. Steps have
 * several tables: writing picks the first kind that matches, while reading runs them all over one
 * object. The tables are constants built at start-up, and some entries keep references to other
 * tables, so a table must be defined before the ones that use it.
 */
#include "Classes/ReplayJson.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {
using Writer = ReplayJson::Writer;
using Value = rapidjson::Value;

// ---------------------------------------------------------------- values

void put(Writer& w, const std::string& text) {
    // The length is passed along, so the text is written whole even if it contains a null
    // character.
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}
void put(Writer& w, bool flag) {
    w.Bool(flag);
}
void put(Writer& w, int number) {
    w.Int(number);
}
void put(Writer& w, double number) {
    w.Double(number);
}
void put(Writer& w, float number) {
    // Widening to double is exact, and the reader casts back to float.
    w.Double(number);
}
void put(Writer& w, uint32_t number) {
    w.Uint(number);
}

// A value of the member's type, or null.
template <class T>
std::optional<T> get(const Value* v) {
    // The checks are strict for integers: 12.0 is not an int, and 4000000000 fits uint32_t but not
    // int. The last branch takes any JSON number, so a plain 5 can fill a float or double.
    if constexpr (std::is_same_v<T, std::string>)
        return v && v->IsString() ? std::optional<T>(v->GetString()) : std::nullopt;
    else if constexpr (std::is_same_v<T, bool>)
        return v && v->IsBool() ? std::optional<T>(v->GetBool()) : std::nullopt;
    else if constexpr (std::is_same_v<T, int>)
        return v && v->IsInt() ? std::optional<T>(v->GetInt()) : std::nullopt;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return v && v->IsUint() ? std::optional<T>(v->GetUint()) : std::nullopt;
    else
        return v && v->IsNumber() ? std::optional<T>(static_cast<T>(v->GetDouble())) : std::nullopt;
}

// ---------------------------------------------------------------- member tables

// One member of an object: its name, how it is written, and how it is read into the part (false
// when the whole part is unusable). `present`, when given, says whether it is written at all.
template <class Part>
struct Member {
    const char* name;
    std::function<void(Writer&, const Part&)> write;
    // Gets null when the object lacks the member, so the function itself decides on the default.
    std::function<bool(const Value*, Part&)> read;
    // Left empty, the member is written every time.
    std::function<bool(const Part&)> present = nullptr;
};

template <class Part, class T>
Member<Part> field(const char* name, T Part::*f, T otherwise) {
    // The lambdas copy the member pointer and the default, so the entry does not depend on this
    // call's arguments afterwards.
    return {name, [f](Writer& w, const Part& p) { put(w, p.*f); },
            [f, otherwise](const Value* v, Part& p) {
                // Assigns even when the value is missing or of another type, so whatever the part
                // held before is replaced.
                p.*f = get<T>(v).value_or(otherwise);
                return true;
            }};
}
// A text missing reads as "-1", the record's mark of a text not set; a flag as false.
template <class Part>
Member<Part> field(const char* name, std::string Part::*f) {
    return field(name, f, std::string("-1"));
}
template <class Part, class T>
Member<Part> field(const char* name, T Part::*f) {
    return field(name, f, T{});
}
// Written only when set; a read leaves it unset unless it is there with its type.
template <class Part, class T>
Member<Part> optionalField(const char* name, std::optional<T> Part::*f) {
    Member<Part> m{name, [f](Writer& w, const Part& p) { put(w, *(p.*f)); },
                   [f](const Value* v, Part& p) {
                       if (std::optional<T> got = get<T>(v)) p.*f = got;
                       return true;
                   }};
    // Guards the write function above, which dereferences the optional without a check of its own.
    m.present = [f](const Part& p) { return (p.*f).has_value(); };
    return m;
}

template <class Part>
void writeObject(Writer& w, const Part& part, const std::vector<Member<Part>>& members) {
    w.StartObject();
    for (const Member<Part>& m : members)
        if (!m.present || m.present(part)) {
            w.Key(m.name);
            m.write(w, part);
        }
    w.EndObject();
}

template <class Part>
bool readObject(const Value& object, Part& part, const std::vector<Member<Part>>& members) {
    for (const Member<Part>& m : members) {
        auto it = object.FindMember(m.name);
        // The first member that refuses ends the read, and the part stays half filled; callers
        // that care must drop it.
        if (!m.read(it == object.MemberEnd() ? nullptr : &it->value, part)) return false;
    }
    return true;
}

template <class Item>
void writeList(Writer& w, const std::vector<Item>& items, const std::vector<Member<Item>>& members) {
    w.StartArray();
    for (const Item& item : items) writeObject(w, item, members);
    w.EndArray();
}

// The objects of a list that read whole; null when it is no list.
template <class Item>
std::optional<std::vector<Item>> readList(const Value* v, const std::vector<Member<Item>>& members) {
    // Null and an empty list are different answers: optionalList turns the first into "not set"
    // and the second into a set but empty list.
    if (!v || !v->IsArray()) return std::nullopt;
    std::vector<Item> items;
    for (const Value& one : v->GetArray()) {
        Item item;
        // An entry that is no object or does not read is left out and the rest are kept, so the
        // result can be shorter than the JSON list.
        if (one.IsObject() && readObject(one, item, members)) items.push_back(std::move(item));
    }
    return items;
}

template <class Part, class Item>
Member<Part> list(const char* name, std::vector<Item> Part::*f, const std::vector<Member<Item>>& members) {
    // Captures the item table by reference, so it has to outlive this entry. A namespace-level
    // table does; a temporary would leave the reference dangling.
    return {name, [f, &members](Writer& w, const Part& p) { writeList(w, p.*f, members); },
            [f, &members](const Value* v, Part& p) {
                // When there is no list, the vector keeps what it had, which is empty for a
                // freshly made part.
                if (auto items = readList(v, members)) p.*f = std::move(*items);
                return true;
            }};
}
// Written only when set; read as set when it is a list.
template <class Part, class Item>
Member<Part> optionalList(const char* name, std::optional<std::vector<Item>> Part::*f,
                          const std::vector<Member<Item>>& members) {
    Member<Part> m{name, [f, &members](Writer& w, const Part& p) { writeList(w, *(p.*f), members); },
                   [f, &members](const Value* v, Part& p) {
                       // Unlike list, this overwrites in both cases: a missing list clears the
                       // optional.
                       p.*f = readList(v, members);
                       return true;
                   }};
    m.present = [f](const Part& p) { return (p.*f).has_value(); };
    return m;
}

// ---------------------------------------------------------------- the parts

const std::vector<Member<BoardDiceInfo>> kDie = {
    field("hasCoin", &BoardDiceInfo::hasCoin),
    field("pos", &BoardDiceInfo::pos),
    field("color", &BoardDiceInfo::color),
};

// A missile's hit as the record holds it: {"DeletePos": tag}.
struct Hit {
    std::string pos;
};
const std::vector<Member<Hit>> kHit = {field("DeletePos", &Hit::pos)};

// BrokenArr holds plain strings in memory but objects in JSON, so both directions go through a
// temporary list of Hit.
Member<OneStepData> hits() {
    return {"BrokenArr",
            [](Writer& w, const OneStepData& step) {
                std::vector<Hit> list;
                for (const std::string& pos : step.BrokenArr) list.push_back({pos});
                writeList(w, list, kHit);
            },
            [](const Value* v, OneStepData& step) {
                // Appends instead of replacing, so this entry may run only once per step; for that
                // reason it stands in just one of the step tables.
                for (const Hit& hit : readList(v, kHit).value_or(std::vector<Hit>{}))
                    step.BrokenArr.push_back(hit.pos);
                return true;
            }};
}

// A kind of step: whether a step is of it (the first kind that says so is the step's), and the
// members written for it, in order.
struct StepKind {
    bool (*is)(const OneStepData&);
    std::vector<Member<OneStepData>> members;
};
// Order matters. A step with both IsRescue and a BuyCoinNum is written as a rescue, and its coin
// number is not written. The last kind accepts every step, so a kind placed after it would never
// be chosen.
const std::vector<StepKind> kStepKinds = {
    {[](const OneStepData& s) { return s.InActive; }, {field("InActive", &OneStepData::InActive)}},
    {[](const OneStepData& s) { return s.Active; }, {field("Active", &OneStepData::Active)}},
    {[](const OneStepData& s) { return s.startCoinNum != "-1"; },
     {field("startCoinNum", &OneStepData::startCoinNum), field("bestScore", &OneStepData::bestScore),
      field("propInfo", &OneStepData::propInfo), list("BoardIf", &OneStepData::BoardIf, kDie)}},
    {[](const OneStepData& s) { return s.IsRescue; },
     {field("IsRescue", &OneStepData::IsRescue), field("RescueType", &OneStepData::RescueType)}},
    {[](const OneStepData& s) { return s.BuyCoinNum != "-1"; },
     {field("BuyCoinNum", &OneStepData::BuyCoinNum)}},
    {[](const OneStepData& s) { return s.SpdCoinNum != "-1"; },
     {field("PropType", &OneStepData::PropType), field("SpdCoinNum", &OneStepData::SpdCoinNum)}},
    {[](const OneStepData&) { return true; },  // a placed piece
     {field("FstType", &OneStepData::FstType), field("SndType", &OneStepData::SndType),
      field("FstPos", &OneStepData::FstPos), field("SndPos", &OneStepData::SndPos),
      field("FstCoin", &OneStepData::FstCoin), field("SndCoin", &OneStepData::SndCoin),
      field("RoteType", &OneStepData::RoteType), hits()}},
};

const std::vector<Member<ReplayFacts>> kFacts = [] {
    std::vector<Member<ReplayFacts>> members = {
        field("time", &ReplayFacts::time, -1.0),
        field("score", &ReplayFacts::score, -1),
        field("duckPercent", &ReplayFacts::duckPercent, -1.0f),
        field("piece", &ReplayFacts::piece),
        optionalField("seed", &ReplayFacts::seed),
        optionalList("board", &ReplayFacts::board, kDie),
    };
    // Index 3 is "piece" in the list above; adding or moving an entry before it means changing
    // this index too. A piece left out reads back as 0, so the round trip holds.
    members[3].present = [](const ReplayFacts& f) { return f.piece != 0; };  // 0: no piece
    return members;
}();

using Task = ReplayFile::Task;
const std::vector<Member<TaskDiceData>> kTaskDie = {
    field("tag", &TaskDiceData::tag, -1),
    field("value", &TaskDiceData::diceType),
};
const std::vector<Member<Task>> kTask = {
    field("number", &Task::number),
    field("index", &Task::index),
    field("goal", &Task::goalCount),
    {"values",
     [](Writer& w, const Task& t) {
         w.StartArray();
         w.Int(t.goalValue1);
         w.Int(t.goalValue2);
         w.EndArray();
     },
     [](const Value* v, Task& t) {
         // The one read in these tables that can refuse. [5, 7] passes; [5], [5, 2.5] or a missing
         // member makes readTask return null, and a kept task replay is then rejected.
         if (!v || !v->IsArray() || v->Size() != 2 || !(*v)[0].IsInt() || !(*v)[1].IsInt()) return false;
         t.goalValue1 = (*v)[0].GetInt();
         t.goalValue2 = (*v)[1].GetInt();
         return true;
     }},
    field("startScore", &Task::startScore),
    list("board", &Task::board, kTaskDie),
};

}  // namespace

void ReplayJson::writeStep(Writer& w, const OneStepData& step) {
    // Returns after the first match, and since the last kind matches everything, exactly one
    // object is written per step.
    for (const StepKind& kind : kStepKinds)
        if (kind.is(step)) return writeObject(w, step, kind.members);
}

OneStepData ReplayJson::readStep(const Value& object) {
    OneStepData step;
    // No member belongs to two kinds, so the tables do not overwrite each other. {"BuyCoinNum":
    // "20"} gets "-1" or false for the marks of the other kinds, and so is written again as the
    // same kind. The result can be ignored because none of these reads refuses.
    for (const StepKind& kind : kStepKinds) readObject(object, step, kind.members);
    return step;
}

void ReplayJson::writeFacts(Writer& w, const ReplayFacts& facts) {
    writeObject(w, facts, kFacts);
}

ReplayFacts ReplayJson::readFacts(const Value& object) {
    ReplayFacts facts;
    // None of the kFacts entries refuses, so even an empty object gives usable facts, filled with
    // the defaults.
    readObject(object, facts, kFacts);
    return facts;
}

void ReplayJson::writeTask(Writer& w, const Task& task) {
    writeObject(w, task, kTask);
}

std::optional<Task> ReplayJson::readTask(const Value& object) {
    Task task;
    if (!readObject(object, task, kTask)) return std::nullopt;
    return task;
}
