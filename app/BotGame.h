#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Classes/BoardModel.h"

namespace dj {

// What one game the bot played came to: the numbers the balance report is made of.
struct BotGame {
    int index = 0;  // within the run, from 0
    std::string policy;
    int score = 0;
    int moves = 0;
    double seconds = 0;                                   // game time from the first piece to the end screen
    int highest = 0;                                      // the highest die value seen on the board
    std::array<int, BoardModel::kMagicBox + 1> merges{};  // merges by the value of the merged dice
    std::map<int, int> chains;                            // merges one move set off -> moves
    int magicBoxes = 0;                                   // blasts of merged magic boxes
    // Coins earned: merged coin dice, chains of merges (and anything else during play), the end bonus.
    int coinsDice = 0, coinsChains = 0, coinsEnd = 0;
    int coinsSpent = 0;  // in the item shop
    // Of coinsChains: coin dice struck by items and duck gifts, and by the continue's clearing; the
    // rest is the praise for chains.
    int coinsItems = 0, coinsContinue = 0;
    int continuesOffered = 0, continuesTaken = 0;
    int scoreAtContinue = 0, movesAtContinue = 0;  // when the continue was offered
    std::vector<int> freeStations;                 // free stations when each move was due
    std::map<int, int> firstMove;  // die value -> the move after which it was first seen (0: at the start)
    // The last piece placed, the one that filled the board at the end: "single", "pair" or "magic box",
    // with the values of its dice.
    struct Piece {
        std::string kind;
        std::vector<int> values;
    };
    std::optional<Piece> end;
    std::array<int, 3> itemsUsed{};  // arm, bomb, missile
    int duckRewards = 0;
    int modelMisses = 0;  // moves whose board the rules' model did not foresee
    std::string replay;   // the game's kept replay within the run's data folder, "" when none was kept
    // A task level played from the calendar while game `index` waited; kept apart from normal games.
    struct Task {
        std::string day;  // the calendar day, "YYYY-MM-DD"
        int number = 0;   // 1..3 in its day
        int goal = 0;     // goal dice asked for each goal value
        std::array<int, 2> values{};
        bool won = false;
    };
    std::optional<Task> task;

    int coinsEarned() const { return coinsDice + coinsChains + coinsEnd; }
    int coinsPraise() const { return coinsChains - coinsItems - coinsContinue; }
    // One line of JSON, and back; null for text that is not such a line.
    std::string toJson() const;
    static std::optional<BotGame> fromJson(const std::string& line);
};

}  // namespace dj
