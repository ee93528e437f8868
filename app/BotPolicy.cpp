#include "app/BotPolicy.h"

#include <algorithm>
#include <array>

#include "Classes/DiceShape.h"

namespace dj {
namespace {
// The orientations in the order a tap turns a pair, from the tray's "Left".
constexpr const char* kOrientations[] = {"Left", "Top", "Right", "Down"};

// An item piece with an effect of its own; the duck's magic box lands as a die of 7.
bool isEffectItem(int kind) {
    return DiceShape::isItemKind(kind) && kind != DiceShape::kMagicBoxItem;
}

// The move played by the tray piece on `board`, the view's board; `after` becomes the board it leaves.
BoardModel::Outcome playOn(const BoardModel& board, const BotView::Tray& tray, const BotMove& move,
                           BoardModel& after) {
    after = board;
    if (tray.isPair())
        return after.placePair(move.tag, BoardModel::partnerOffset(move.orientation.c_str()), tray.top,
                               tray.down);
    if (isEffectItem(tray.kind)) return {};
    return after.placeSingle(move.tag, tray.top);
}

// How many dice an item piece on `tag` would reach: its row and column, or the block around it.
// Only a guess of where an item does the most good; the item's own effect decides.
int itemReach(const BoardModel& board, int kind, int tag) {
    int reach = 0;
    for (int other : BoardModel::tags()) {
        if (board.valueAt(other) == 0) continue;
        const int dr = std::abs(other / 10 - tag / 10), dc = std::abs(other % 10 - tag % 10);
        const bool column = dc == 0, row = dr == 0, block = dr <= 1 && dc <= 1;
        switch (kind) {
            case DiceShape::kColumnBreaker:
                reach += column;
                break;
            case DiceShape::kRowBreaker:
                reach += row;
                break;
            case DiceShape::kArm:
                reach += row || column;
                break;
            default:
                reach += block;
                break;
        }
    }
    return reach;
}

// The best of `moves` by `value`; ties go to a random one of them, so the run stays repeatable.
template <typename Value>
BotMove best(const std::vector<BotMove>& moves, std::mt19937& rng, Value value) {
    std::vector<size_t> top;
    double bestValue = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
        const double v = value(moves[i]);
        if (top.empty() || v > bestValue) {
            top = {i};
            bestValue = v;
        } else if (v == bestValue) {
            top.push_back(i);
        }
    }
    return moves[top[std::uniform_int_distribution<size_t>(0, top.size() - 1)(rng)]];
}

class RandomPolicy : public BotPolicy {
  public:
    bool usesItems() const override { return false; }
    BotMove choose(const BotView&, const std::vector<BotMove>& moves, std::mt19937& rng) const override {
        return moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)];
    }
};

// The move that brings most of a task's goal dice, then the one that scores most now, then the one
// with most merges.
class GreedyPolicy : public BotPolicy {
  public:
    static constexpr double kGoalFirst = 1e6;
    BotMove choose(const BotView& view, const std::vector<BotMove>& moves, std::mt19937& rng) const override {
        const BoardModel board = view.model();
        return best(moves, rng, [&](const BotMove& move) {
            if (isEffectItem(view.tray->kind))
                return static_cast<double>(itemReach(board, view.tray->kind, move.tag));
            BoardModel after;
            const BoardModel::Outcome outcome = playOn(board, *view.tray, move, after);
            // In a task its goal comes before the score.
            return goalDice(view, outcome) * kGoalFirst + outcome.points * 100.0 +
                   static_cast<double>(outcome.merges.size());
        });
    }
};

// Looks at the board a move leaves (room, dice waiting for a partner of their value, stations only
// a single die fits) and at the best answer to each value the next die may have.
class LookaheadPolicy : public BotPolicy {
  public:
    BotMove choose(const BotView& view, const std::vector<BotMove>& moves, std::mt19937& rng) const override {
        const BoardModel board = view.model();
        if (isEffectItem(view.tray->kind))
            return best(moves, rng, [&](const BotMove& move) {
                return static_cast<double>(itemReach(board, view.tray->kind, move.tag));
            });
        // One step for every move, then the next die for the most promising few.
        struct Scored {
            BotMove move;
            BoardModel after;
            double now;
            double left;  // the value of the board it leaves, part of `now`
        };
        std::vector<Scored> scored;
        scored.reserve(moves.size());
        for (const BotMove& move : moves) {
            Scored s{move, {}, 0, 0};
            const BoardModel::Outcome outcome = playOn(board, *view.tray, move, s.after);
            s.left = evaluate(s.after);
            s.now = outcome.points + kGoalDie * goalDice(view, outcome) + s.left;
            scored.push_back(std::move(s));
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored& a, const Scored& b) { return a.now > b.now; });
        scored.resize(std::min(scored.size(), kCandidates));
        const int highest = std::max(2, maxValue(board));
        std::vector<BotMove> candidates;
        std::vector<double> values;
        for (const Scored& s : scored) {
            candidates.push_back(s.move);
            values.push_back(s.now - s.left + kFuture * nextDie(s.after, highest));
        }
        return best(candidates, rng, [&](const BotMove& move) {
            return values[std::find(candidates.begin(), candidates.end(), move) - candidates.begin()];
        });
    }

  private:
    static constexpr size_t kCandidates = 6;
    static constexpr double kFuture = 0.9;
    static constexpr int kRoom = 6, kLoneRoom = 5, kWaitingPair = 2;
    static constexpr double kFull = 1000;
    // A task's goal die is worth more than the room of a few stations: the task is won by them.
    static constexpr double kGoalDie = 20;

    static int maxValue(const BoardModel& board) {
        int highest = 0;
        for (int tag : BoardModel::tags()) highest = std::max(highest, std::min(board.valueAt(tag), 6));
        return highest;
    }

    static constexpr int kSteps[] = {-1, 1, 10, -10};
    static constexpr int kLast = BoardModel::kSize - 1;

    // Whether the station at `row`, `column` holds no die; off the board counts as held.
    static bool emptyAt(const BoardModel& board, int row, int column) {
        return row >= 0 && row <= kLast && column >= 0 && column <= kLast &&
               board.valueAt(row * 10 + column) == 0;
    }

    // An empty station walled in by dice and the board's edge, counting `filled` as a die.
    static bool lone(const BoardModel& board, int tag, int filled = -1) {
        const int row = tag / 10, column = tag % 10;
        const auto open = [&](int r, int c) { return r * 10 + c != filled && emptyAt(board, r, c); };
        return !open(row, column - 1) && !open(row, column + 1) && !open(row + 1, column) &&
               !open(row - 1, column);
    }

    // Room counts most: a full board ends the game. Two equal dice side by side wait for a third.
    // Every term is a whole number, so it is summed as one.
    // It is asked for every move and every landing weighed, so it reads the board once into a grid
    // with a rim of held cells, where no step needs a check of the board's edge.
    static double evaluate(const BoardModel& board) {
        constexpr int kWide = BoardModel::kSize + 2;
        constexpr int kRim = -1;  // held, and equal to no die
        std::array<int, kWide * kWide> grid;
        grid.fill(kRim);
        int empty = 0;
        for (int row = 0; row <= kLast; ++row)
            for (int column = 0; column <= kLast; ++column) {
                const int v = board.valueAt(row * 10 + column);
                grid[static_cast<size_t>((row + 1) * kWide + column + 1)] = v;
                empty += v == 0;
            }
        if (empty == 0) return -kFull;
        int lones = 0, waiting = 0;
        for (int row = 1; row <= BoardModel::kSize; ++row)
            for (int column = 1; column <= BoardModel::kSize; ++column) {
                const auto at = static_cast<size_t>(row * kWide + column);
                const int v = grid[at];
                if (v == 0) {
                    lones += grid[at - 1] != 0 && grid[at + 1] != 0 && grid[at - kWide] != 0 &&
                             grid[at + kWide] != 0;
                    continue;
                }
                if (grid[at + 1] == v) waiting += v;
                if (grid[at + kWide] == v) waiting += v;
            }
        return kRoom * empty - kLoneRoom * lones + kWaitingPair * waiting;
    }

    // A board's value and room, judged once for all the landings weighed on it.
    struct Judged {
        double value;
        int empty;
    };

    // The score plus the value of the board a single die of `value` leaves on the empty `tag`, next
    // to a die of its value.
    static double landingByItsValue(const BoardModel& board, int tag, int value) {
        BoardModel after = board;
        const BoardModel::Outcome outcome = after.placeSingle(tag, value);
        return outcome.points + evaluate(after);
    }

    // The same for a die next to none of its value, whatever its value: it cannot merge and makes no
    // pair, so only the room changes, at the station and around it, and the board's own value is
    // corrected instead of judging the board again.
    static double landingAlone(const BoardModel& board, const Judged& judged, int tag) {
        if (judged.empty == 1) return -kFull;
        double after = judged.value - kRoom;
        if (lone(board, tag)) after += kLoneRoom;
        for (int step : kSteps)
            if (board.isEmpty(tag + step) && lone(board, tag + step, tag)) after -= kLoneRoom;
        return after;
    }

    // The mean, over the values 1..highest, of the best single die's score and board. A landing
    // alone is judged once per station for all the values.
    static double nextDie(const BoardModel& board, int highest) {
        const Judged judged{evaluate(board), board.emptyCount()};
        struct Station {
            int tag;
            unsigned neighbours;  // bit v: a die of value v lies next to it
            double alone;
        };
        std::array<Station, BoardModel::kSize * BoardModel::kSize> stations;
        size_t count = 0;
        for (int tag : BoardModel::tags()) {
            if (!board.isEmpty(tag)) continue;
            unsigned neighbours = 0;
            for (int step : kSteps)
                if (const int v = board.valueAt(tag + step); v > 0 && v < 32) neighbours |= 1u << v;
            stations[count++] = {tag, neighbours, landingAlone(board, judged, tag)};
        }
        double sum = 0;
        for (int value = 1; value <= highest; ++value) {
            double bestValue = -kFull;
            for (size_t i = 0; i < count; ++i) {
                const Station& s = stations[i];
                const bool byItsValue = (s.neighbours >> value) & 1u;
                bestValue =
                    std::max(bestValue, byItsValue ? landingByItsValue(board, s.tag, value) : s.alone);
            }
            sum += bestValue;
        }
        return sum / highest;
    }
};

}  // namespace

std::vector<BotMove> legalMoves(const BotView& view) {
    std::vector<BotMove> moves;
    if (!view.tray) return moves;
    // The free stations by tag, looked up once rather than searched for each move.
    constexpr int kTags = 10 * BoardModel::kSize;
    std::array<bool, kTags> free{};
    for (const BotView::Station& s : view.stations)
        if (s.tag >= 0 && s.tag < kTags && !s.occupied) free[static_cast<size_t>(s.tag)] = true;
    const auto isFree = [&](int tag) { return tag >= 0 && tag < kTags && free[static_cast<size_t>(tag)]; };
    const bool pair = view.tray->isPair();
    moves.reserve(pair ? std::size(kOrientations) * free.size() : free.size());
    for (int tag : BoardModel::tags()) {
        if (!isFree(tag)) continue;
        if (!pair) {
            moves.push_back({tag, ""});
            continue;
        }
        for (const char* orientation : kOrientations)
            if (isFree(tag + BoardModel::partnerOffset(orientation))) moves.push_back({tag, orientation});
    }
    return moves;
}

BoardModel::Outcome playOut(const BotView& view, const BotMove& move, BoardModel& after) {
    if (!view.tray) {
        after = view.model();
        return {};
    }
    return playOn(view.model(), *view.tray, move, after);
}

int goalDice(const BotView& view, const BoardModel::Outcome& outcome) {
    if (!view.task) return 0;
    BotView::Task task = *view.task;
    int brought = 0;
    for (const BoardModel::Merge& merge : outcome.merges) {
        const int taken = std::min(merge.size, task.wanted(merge.value));
        brought += taken;
        for (size_t i = 0; i < task.values.size(); ++i)
            if (task.values[i] + 1 == merge.value) task.collected[i] += taken;
    }
    return brought;
}

int duckChoice(const BotView& view) {
    constexpr int kColumnChoice = 1, kMagicBoxChoice = 2, kRowChoice = 3;  // the picker's gifts
    const BoardModel board = view.model();
    int column = 0, row = 0;
    for (int tag : BoardModel::tags()) {
        if (!view.isFree(tag)) continue;
        BoardModel after = board;
        if (!after.placeSingle(tag, BoardModel::kMagicBox).merges.empty()) return kMagicBoxChoice;
        column = std::max(column, itemReach(board, DiceShape::kColumnBreaker, tag));
        row = std::max(row, itemReach(board, DiceShape::kRowBreaker, tag));
    }
    return column > row ? kColumnChoice : kRowChoice;
}

std::unique_ptr<BotPolicy> BotPolicy::make(const std::string& name) {
    if (name == "random") return std::make_unique<RandomPolicy>();
    if (name == "greedy") return std::make_unique<GreedyPolicy>();
    if (name == "lookahead") return std::make_unique<LookaheadPolicy>();
    return nullptr;
}

const std::vector<std::string>& BotPolicy::names() {
    static const std::vector<std::string> all = {"random", "greedy", "lookahead"};
    return all;
}

}  // namespace dj
