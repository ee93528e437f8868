/*
 * Turns the record of one game into a line of JSON and back. toJson writes the fields through a
 * streaming writer, and fromJson parses a line and picks each field out by name with small lookup
 * helpers. Those helpers fall back to zero or an empty list when a key is missing or has the wrong
 * type, so a line with fewer keys still loads. The key names are spelled out separately in both
 * directions, and a change to one must be made in the other or the field silently reads back as
 * its default.
 */
#include "app/BotGame.h"

#include "engine/platform/Json.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace dj {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes the array as an object keyed by index, starting at `from`; zero counts are written too.
// The temporary key string is enough, as the writer copies it into the buffer at once.
template <size_t N>
void writeCounts(Writer& w, const char* key, const std::array<int, N>& counts, size_t from) {
    w.Key(key);
    w.StartObject();
    for (size_t i = from; i < N; ++i) {
        w.Key(std::to_string(i).c_str());
        w.Int(counts[i]);
    }
    w.EndObject();
}

// Numbers by a number, as an object whose keys are the numbers written out.
void writeMap(Writer& w, const char* key, const std::map<int, int>& values) {
    w.Key(key);
    w.StartObject();
    for (const auto& [number, value] : values) {
        w.Key(std::to_string(number).c_str());
        w.Int(value);
    }
    w.EndObject();
}

// The reverse of writeMap. A missing or non-object member gives an empty map, and entries whose
// value is not an int are left out. When a number appears twice the later value wins.
std::map<int, int> mapOf(const rapidjson::Value& object, const char* key) {
    std::map<int, int> values;
    const auto member = object.FindMember(key);
    if (member != object.MemberEnd() && member->value.IsObject())
        for (const auto& m : member->value.GetObject())
            if (m.value.IsInt()) values[std::atoi(m.name.GetString())] = m.value.GetInt();
    return values;
}

void writeInts(Writer& w, const char* key, const std::vector<int>& values) {
    w.Key(key);
    w.StartArray();
    for (int value : values) w.Int(value);
    w.EndArray();
}

// Elements that are not ints are dropped and the rest close up: [3, "x", 5] gives 3 and 5, so
// positions are kept only for an all-int list.
std::vector<int> intsOf(const rapidjson::Value& object, const char* key) {
    std::vector<int> values;
    const auto member = object.FindMember(key);
    if (member != object.MemberEnd() && member->value.IsArray())
        for (const rapidjson::Value& v : member->value.GetArray())
            if (v.IsInt()) values.push_back(v.GetInt());
    return values;
}

// Gives 0 for a missing key and also for a number that is not stored as an int, such as 2.0.
// `object` must really be a JSON object, which callers check first.
int intOf(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsInt() ? member->value.GetInt() : 0;
}

// The pointer leads into the parsed document, so it is good only while that document lives and is
// unchanged.
const rapidjson::Value* objectOf(const rapidjson::Value& object, const char* key) {
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsObject() ? &member->value : nullptr;
}

}  // namespace

// The plain writer adds no line breaks and escapes those inside strings, which keeps a game on one
// line. Each StartObject or StartArray needs its matching end, in order, for the text to parse
// again.
std::string BotGame::toJson() const {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("game");
    w.Int(index);
    w.Key("policy");
    w.String(policy.c_str());
    w.Key("score");
    w.Int(score);
    w.Key("moves");
    w.Int(moves);
    w.Key("seconds");
    w.Double(seconds);
    w.Key("highest");
    w.Int(highest);
    // Starts at 1, as slot 0 stands for no die value; fromJson reads from 1 as well.
    writeCounts(w, "merges", merges, 1);
    writeMap(w, "chains", chains);
    w.Key("magicBoxes");
    w.Int(magicBoxes);
    w.Key("coins");
    w.StartObject();
    w.Key("dice");
    w.Int(coinsDice);
    w.Key("chains");
    w.Int(coinsChains);
    w.Key("gameEnd");
    w.Int(coinsEnd);
    w.Key("spent");
    w.Int(coinsSpent);
    // A derived figure, written for whoever reads the line; fromJson does not load it, since
    // coinsPraise() works it out again. Chains 50, items 10 and continue 15 give 25.
    w.Key("praise");
    w.Int(coinsPraise());
    w.Key("items");
    w.Int(coinsItems);
    w.Key("continue");
    w.Int(coinsContinue);
    w.EndObject();
    w.Key("continues");
    w.StartObject();
    w.Key("offered");
    w.Int(continuesOffered);
    w.Key("taken");
    w.Int(continuesTaken);
    // Written only when a continue was taken. After an offer that was not taken, both fields read
    // back as 0.
    if (continuesTaken > 0) {
        w.Key("scoreBefore");
        w.Int(scoreAtContinue);
        w.Key("movesBefore");
        w.Int(movesAtContinue);
    }
    w.EndObject();
    w.Key("items");
    w.StartObject();
    // The names follow the order of itemsUsed, and there must be one for each of its slots,
    // because the loop below indexes them together.
    const char* itemNames[] = {"arm", "bomb", "missile"};
    for (size_t i = 0; i < itemsUsed.size(); ++i) {
        w.Key(itemNames[i]);
        w.Int(itemsUsed[i]);
    }
    w.EndObject();
    w.Key("duckRewards");
    w.Int(duckRewards);
    w.Key("modelMisses");
    w.Int(modelMisses);
    w.Key("replay");
    w.String(replay.c_str());
    writeInts(w, "freeStations", freeStations);
    writeMap(w, "firstMove", firstMove);
    // An unset optional is stored by leaving its key out, and fromJson takes the absence as unset.
    // The same goes for the task.
    if (end) {
        w.Key("end");
        w.StartObject();
        w.Key("piece");
        w.String(end->kind.c_str());
        writeInts(w, "values", end->values);
        w.EndObject();
    }
    if (task) {
        w.Key("task");
        w.StartObject();
        w.Key("day");
        w.String(task->day.c_str());
        w.Key("number");
        w.Int(task->number);
        w.Key("goal");
        w.Int(task->goal);
        w.Key("values");
        w.StartArray();
        for (int value : task->values) w.Int(value);
        w.EndArray();
        w.Key("won");
        w.Bool(task->won);
        w.EndObject();
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Only "game" is required, and it need only be present; whatever else is missing keeps its
// default.
std::optional<BotGame> BotGame::fromJson(const std::string& line) {
    rapidjson::Document doc;
    std::string error;
    // The order matters: HasMember may be called only on an object, so text such as "[1]" has to
    // be turned away before it.
    if (!eng::parseJson(line, doc, error) || !doc.IsObject() || !doc.HasMember("game")) return std::nullopt;
    BotGame game;
    game.index = intOf(doc, "game");
    if (doc.HasMember("policy") && doc["policy"].IsString()) game.policy = doc["policy"].GetString();
    game.score = intOf(doc, "score");
    game.moves = intOf(doc, "moves");
    // IsNumber also accepts a whole number, so "seconds": 12 loads as 12.0, where IsDouble would
    // refuse it.
    if (doc.HasMember("seconds") && doc["seconds"].IsNumber()) game.seconds = doc["seconds"].GetDouble();
    game.highest = intOf(doc, "highest");
    if (const rapidjson::Value* merges = objectOf(doc, "merges"))
        for (size_t v = 1; v < game.merges.size(); ++v)
            game.merges[v] = intOf(*merges, std::to_string(v).c_str());
    game.chains = mapOf(doc, "chains");
    game.magicBoxes = intOf(doc, "magicBoxes");
    if (const rapidjson::Value* coins = objectOf(doc, "coins")) {
        game.coinsDice = intOf(*coins, "dice");
        game.coinsChains = intOf(*coins, "chains");
        game.coinsEnd = intOf(*coins, "gameEnd");
        game.coinsSpent = intOf(*coins, "spent");
        game.coinsItems = intOf(*coins, "items");
        game.coinsContinue = intOf(*coins, "continue");
    }
    if (const rapidjson::Value* continues = objectOf(doc, "continues")) {
        game.continuesOffered = intOf(*continues, "offered");
        game.continuesTaken = intOf(*continues, "taken");
        game.scoreAtContinue = intOf(*continues, "scoreBefore");
        game.movesAtContinue = intOf(*continues, "movesBefore");
    }
    if (const rapidjson::Value* items = objectOf(doc, "items")) {
        // Looked up by name, so the order of the keys in the line does not matter; a missing item
        // counts 0.
        game.itemsUsed = {intOf(*items, "arm"), intOf(*items, "bomb"), intOf(*items, "missile")};
    }
    game.duckRewards = intOf(doc, "duckRewards");
    game.modelMisses = intOf(doc, "modelMisses");
    if (doc.HasMember("replay") && doc["replay"].IsString()) game.replay = doc["replay"].GetString();
    game.freeStations = intsOf(doc, "freeStations");
    game.firstMove = mapOf(doc, "firstMove");
    // The object's presence alone sets `end`; an empty one gives a piece with no kind and no
    // values.
    if (const rapidjson::Value* end = objectOf(doc, "end")) {
        BotGame::Piece piece;
        if (end->HasMember("piece") && (*end)["piece"].IsString()) piece.kind = (*end)["piece"].GetString();
        piece.values = intsOf(*end, "values");
        game.end = piece;
    }
    if (const rapidjson::Value* task = objectOf(doc, "task")) {
        BotGame::Task t;
        if (task->HasMember("day") && (*task)["day"].IsString()) t.day = (*task)["day"].GetString();
        t.number = intOf(*task, "number");
        t.goal = intOf(*task, "goal");
        // Fills the two fixed slots by position, unlike intsOf: ["x", 5] gives 0 and 5. Further
        // elements are ignored and a short array leaves the rest 0.
        if (task->HasMember("values") && (*task)["values"].IsArray())
            for (rapidjson::SizeType i = 0; i < (*task)["values"].Size() && i < t.values.size(); ++i)
                if ((*task)["values"][i].IsInt()) t.values[i] = (*task)["values"][i].GetInt();
        // Only a JSON true counts as won; a missing key or a number such as 1 reads as lost.
        t.won = task->HasMember("won") && (*task)["won"].IsBool() && (*task)["won"].GetBool();
        game.task = t;
    }
    return game;
}

}  // namespace dj
