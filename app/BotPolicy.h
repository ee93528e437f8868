#pragma once
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Classes/BoardModel.h"
#include "app/BotView.h"

namespace dj {

// Where the bot puts the tray piece: the station for its first die and, for a pair, the orientation
// it is turned to first ("" for a single die or an item piece).
struct BotMove {
    int tag = -1;
    std::string orientation;
    bool operator==(const BotMove&) const = default;
};

// Every move the tray piece can make on the view's free stations (none without a piece).
std::vector<BotMove> legalMoves(const BotView& view);
// The move played on the view's board by the game's rules; `after` becomes the board it leaves.
// An item piece changes nothing here (its effect is the item's own).
BoardModel::Outcome playOut(const BotView& view, const BotMove& move, BoardModel& after);

// In task play, the goal dice the merges of `outcome` bring in (none outside task play).
int goalDice(const BotView& view, const BoardModel::Outcome& outcome);

// The duck's reward that does most on the view's board, numbered as its picker lists them: 1 the
// column breaker, 2 the magic box (chosen when it merges where it lands), 3 the row breaker.
int duckChoice(const BotView& view);

// How the bot chooses among the legal moves.
class BotPolicy {
  public:
    virtual ~BotPolicy() = default;
    // `moves` is never empty; the choice is one of them.
    virtual BotMove choose(const BotView& view, const std::vector<BotMove>& moves,
                           std::mt19937& rng) const = 0;
    // Whether it arms items (and buys them) when the board runs out of room.
    virtual bool usesItems() const { return true; }

    // "random", "greedy" or "lookahead"; null for any other name.
    static std::unique_ptr<BotPolicy> make(const std::string& name);
    static const std::vector<std::string>& names();
};

}  // namespace dj
