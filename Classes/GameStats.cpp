/*
 * Keeps the player's statistics as one JSON text and makes each change on a fresh copy: the text
 * is read and checked, the change is applied to the struct, and the whole struct is written back.
 * Reading trims and sorts the lists and drops negative numbers, so the change functions can rely
 * on that. A game is counted at its loss; a continue only sets a flag, and the next end uses it to
 * replace that count.
 */
#include "Classes/GameStats.h"

#include <algorithm>
#include <ctime>
#include <numeric>

#include "Classes/DiceShape.h"
#include "Classes/GameState.h"
#include "Classes/SettingsKeys.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "rapidjson/document.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {
// A count member: a non-negative int, else 0 and one more wrong member.
int readCount(const rapidjson::Value& doc, const char* name, int& wrong) {
    auto m = doc.FindMember(name);
    // A missing member is no error: it gives 0 without adding to wrong.
    if (m == doc.MemberEnd()) return 0;
    if (m->value.IsInt() && m->value.GetInt() >= 0) return m->value.GetInt();
    ++wrong;
    return 0;
}

// Best first; among equal scores the earlier game first.
bool before(const GameStats::Best& a, const GameStats::Best& b) {
    return a.score != b.score ? a.score > b.score : a.date < b.date;
}
}  // namespace

bool GameStats::counting() {
    const GameState* state = GameState::getInstance();
    return state->gameModel == GAME_MODEL::Normal && state->tutorialStep == -1;
}

void GameStats::countGameEnd(int score) {
    update([score](GameStats& s) { s.gameEnded(score, eng::WallClock::get().nowSeconds()); });
}

GameStats GameStats::load() {
    return read(readSetting(SettingsKeys::Stats));
}

void GameStats::store() const {
    writeSetting(SettingsKeys::Stats, write());
}

std::string GameStats::write() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("played");
    w.Int(played);
    w.Key("recent");
    w.StartArray();
    for (int score : recent) w.Int(score);
    w.EndArray();
    w.Key("highestDie");
    w.Int(highestDie);
    w.Key("merges");
    w.Int(merges);
    w.Key("magicBoxes");
    w.Int(magicBoxes);
    w.Key("best");
    writeBest(w);
    w.Key("lastEnded");
    w.Int64(lastEnded);
    // Written only when set; read() takes a missing member as false.
    if (ongoing) {
        w.Key("ongoing");
        w.Bool(true);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

GameStats GameStats::read(const std::string& text) {
    GameStats stats;
    if (text.empty()) return stats;
    rapidjson::Document doc;
    std::string problem;
    // Bad text gives all-zero statistics, and the next store() replaces that text.
    if (!eng::parseJson(text, doc, problem) || !doc.IsObject()) {
        LOG_WARN("statistics: \"Stats\" is not a JSON object; they start again from nothing");
        return stats;
    }
    int wrong = 0;
    stats.played = readCount(doc, "played", wrong);
    stats.highestDie = std::min(readCount(doc, "highestDie", wrong), static_cast<int>(DiceShape::kMagicBox));
    stats.merges = readCount(doc, "merges", wrong);
    stats.magicBoxes = readCount(doc, "magicBoxes", wrong);
    if (auto m = doc.FindMember("recent"); m != doc.MemberEnd()) {
        if (!m->value.IsArray())
            ++wrong;
        else
            for (const rapidjson::Value& score : m->value.GetArray()) {
                if (score.IsInt() && score.GetInt() >= 0)
                    stats.recent.push_back(score.GetInt());
                else
                    ++wrong;
            }
    }
    // Scores are kept oldest first, so the surplus goes from the front: of 23 read, the first 3
    // are erased and the newest 20 stay.
    if (stats.recent.size() > kRecent) stats.recent.erase(stats.recent.begin(), stats.recent.end() - kRecent);
    if (auto m = doc.FindMember("best"); m != doc.MemberEnd()) {
        if (!m->value.IsArray())
            ++wrong;
        else
            for (const rapidjson::Value& entry : m->value.GetArray()) {
                auto score = entry.IsObject() ? entry.FindMember("score") : entry.MemberEnd();
                auto date = entry.IsObject() ? entry.FindMember("date") : entry.MemberEnd();
                if (!entry.IsObject() || score == entry.MemberEnd() || date == entry.MemberEnd() ||
                    !score->value.IsInt() || score->value.GetInt() < 0 || !date->value.IsInt64()) {
                    ++wrong;
                    continue;
                }
                stats.best.push_back({score->value.GetInt(), date->value.GetInt64()});
            }
    }
    // The order in the text is not relied on: sorting comes before the cut so that resize drops
    // the lowest scores, not merely the last ones listed.
    std::stable_sort(stats.best.begin(), stats.best.end(), before);
    if (stats.best.size() > kBest) stats.best.resize(kBest);
    if (auto m = doc.FindMember("lastEnded"); m != doc.MemberEnd()) {
        if (m->value.IsInt64())
            stats.lastEnded = m->value.GetInt64();
        else
            ++wrong;
    }
    if (auto m = doc.FindMember("ongoing"); m != doc.MemberEnd()) {
        // A continued game needs a counted one to replace, so played must have been read by now.
        if (m->value.IsBool())
            stats.ongoing = m->value.GetBool() && stats.played > 0;
        else
            ++wrong;
    }
    if (wrong > 0) LOG_WARN("statistics: left out %d members of the wrong type", wrong);
    return stats;
}

void GameStats::gameEnded(int score, int64_t now) {
    // A negative score becomes 0, since read() would leave it out as a wrong member at the next
    // load.
    score = std::max(score, 0);
    if (ongoing) {
        // The continued game was counted at its loss: its count now takes the final score.
        ongoing = false;
        if (!recent.empty()) recent.back() = score;
        // The date of the loss identifies the game's entry. There may be none if the first score
        // missed the top ten; the final score is then simply added. A game lost at 400 and ended
        // at 650 swaps 400 for 650 under the same date, and played stays as it was.
        const auto counted =
            std::find_if(best.begin(), best.end(), [this](const Best& b) { return b.date == lastEnded; });
        if (counted != best.end()) best.erase(counted);
        // lastEnded is not moved, so a second continue of this game looks for the same date.
        best.push_back({score, lastEnded});
    } else {
        ++played;
        recent.push_back(score);
        if (recent.size() > kRecent) recent.erase(recent.begin());
        best.push_back({score, now});
        lastEnded = now;
    }
    std::stable_sort(best.begin(), best.end(), before);
    if (best.size() > kBest) best.resize(kBest);
}

void GameStats::gameResumed() {
    // With no game counted there is nothing to replace, so the next end must count as a new game.
    ongoing = played > 0;
}

void GameStats::merged(int made) {
    ++merges;
    // A blast counts as a merge too, and as the value 7 for the highest die. A merge that makes a
    // 7 raises highestDie the same way but leaves magicBoxes alone.
    if (made == 0) {
        ++magicBoxes;
        made = DiceShape::kMagicBox;
    }
    highestDie = std::max(highestDie, std::min(made, static_cast<int>(DiceShape::kMagicBox)));
}

int GameStats::average() const {
    if (recent.empty()) return 0;
    // Summed in 64 bits, because twenty scores near kMaxScore would overflow an int. Adding half
    // of n rounds to the nearest: 10 and 11 give (21 + 1) / 2 = 11.
    const long long sum = std::accumulate(recent.begin(), recent.end(), 0LL);
    const long long n = static_cast<long long>(recent.size());
    return static_cast<int>((sum + n / 2) / n);
}

std::string GameStats::dayOf(int64_t date) {
    const std::time_t t = static_cast<std::time_t>(date);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}
