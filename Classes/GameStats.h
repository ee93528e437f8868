#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The player's statistics over normal games (not tasks, not the first-run lesson): games played,
// the scores of the last ones, the highest die merged, merges and magic boxes, and the ten best
// scores with their dates. Kept as JSON text under the settings key "Stats"; every change is
// read, made and stored at once, so nothing is held between calls.
class GameStats {
  public:
    struct Best {
        int score = 0;
        int64_t date = 0;  // UTC seconds when the game ended
        bool operator==(const Best&) const = default;
    };
    static constexpr size_t kRecent = 20;
    static constexpr size_t kBest = 10;

    int played = 0;
    std::vector<int> recent;  // the last kRecent games' scores, oldest first
    int highestDie = 0;       // the highest value a merge made, 7 for a magic box; 0 before any
    int merges = 0;           // groups merged, magic boxes' blasts included
    int magicBoxes = 0;       // magic boxes set off
    std::vector<Best> best;   // best scores first, at most kBest; the earlier game first among equals
    int64_t lastEnded = 0;    // the date of the latest game counted
    // That game was brought back by a continue: its next end replaces its count instead of adding one.
    bool ongoing = false;

    // The stored statistics (none yet: all zero). Unreadable text or a member of the wrong type is
    // left at zero with one log line.
    static GameStats load();
    void store() const;
    std::string write() const;
    static GameStats read(const std::string& text);

    // A game ended with `score` at `now`: counted, or the continued one updated.
    void gameEnded(int score, int64_t now);
    // A continue: the game counted when it was lost goes on.
    void gameResumed();
    // A group merged into a die of `made` (1..7); 0 for magic boxes blasting.
    void merged(int made);
    // Average of the recent scores, rounded; 0 without games.
    int average() const;

    // The best scores as a JSON array of {"score", "date"}, through any writer with RapidJSON's calls.
    template <typename Writer>
    void writeBest(Writer& w) const {
        w.StartArray();
        for (const Best& b : best) {
            w.StartObject();
            w.Key("score");
            w.Int(b.score);
            w.Key("date");
            w.Int64(b.date);
            w.EndObject();
        }
        w.EndArray();
    }

    // Day of a date as "2026-01-05" (UTC).
    static std::string dayOf(int64_t date);

    // Normal play after the first-run lesson is counted.
    static bool counting();
    // While counting: the stored statistics, changed and stored again.
    template <typename Change>
    static void update(Change change) {
        if (!counting()) return;
        GameStats stats = load();
        change(stats);
        stats.store();
    }
    // While counting: a game ended now with `score`.
    static void countGameEnd(int score);
};
