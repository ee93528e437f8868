#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/OneStepData.h"
#include "Classes/ReplayFacts.h"
#include "Classes/TaskDiceData.h"

// A finished game as it is kept to be watched again and checked: the record that was sent with the
// game's end, step by step, and beside it what the record does not say (the score and board each
// placed piece found, the time of each step, a task's goal and start). Read back from a kept
// replay, from the record's JSON text alone, or from an analytics log (its last finished game).
class ReplayFile {
  public:
    struct Task {
        int number = 0;  // 1..3 in its day
        int index = 0;   // 0..2
        int goalCount = 0;
        int goalValue1 = 0, goalValue2 = 0;
        int startScore = 0;
        std::vector<TaskDiceData> board;
    };

    std::string build;               // the game's version that played it
    int64_t date = 0;                // UTC seconds at the game's end; 0 unknown
    bool task = false;               // task play, with `taskInfo`
    int score = -1;                  // the final score; -1 unknown (a bare record)
    std::vector<OneStepData> steps;  // the record
    std::vector<ReplayFacts> facts;  // one per step, or none (a bare record)
    std::optional<Task> taskInfo;

    // The running game's record, with the facts the replay record kept for it; a task's record
    // starts where the task did.
    static ReplayFile ofRunningGame(int score, int64_t date);

    // The kept replay as JSON (4-space pretty text).
    std::string toJson() const;
    // A kept replay, a record's JSON text ({"OneGameDataArray": ...}) or an analytics log; null with
    // `error` set when the text is none of them or holds no game.
    static std::optional<ReplayFile> read(const std::string& text, std::string& error);

    // The record as it was sent: compact JSON text.
    std::string recordText() const;
    // "normal" or "task".
    const char* modeName() const { return task ? "task" : "normal"; }
};
