#pragma once
#include <array>
#include <vector>

// The board's rules on a plain 5 x 5 grid of values, with no scene behind it: which dice form a group,
// what a merge makes, how merges cascade on one station and what a magic box blasts. The hall's
// merge section asks it for each of these decisions, and the bot judges its moves with it, so every
// rule has one copy. Cells are addressed by station tag (10 x row + column); a value of 0 is an empty
// station, 1..7 are dice (7 the magic box) and item pieces keep their kind (100..105).
class BoardModel {
  public:
    static constexpr int kSize = 5;
    static constexpr int kMagicBox = 7;
    static constexpr int kMinGroup = 3;
    static constexpr int kBigGroup = 4;  // a group this big counts as three merges of a chain

    // 10 x row + column with row and column in 0..4; every other number names no station.
    static bool isStation(int tag) { return tag >= 0 && tag < kCells && tag % 10 < kSize; }
    // Every station tag, row 0 first, within a row column 0 first (the hall's station order).
    static const std::array<int, kSize * kSize>& tags();
    // What a merged group of this value becomes: value + 1, or 0 for magic boxes, which blast instead.
    static int nextValue(int value);

    // 0 for an empty station and for a number that is no station (whose cell stays 0).
    int valueAt(int tag) const { return static_cast<unsigned>(tag) < kCells ? values_[tag] : 0; }
    bool coinAt(int tag) const { return static_cast<unsigned>(tag) < kCells && coins_[tag]; }
    bool isEmpty(int tag) const { return isStation(tag) && valueAt(tag) == 0; }
    // Puts a die (or 0 for none) on a station; numbers that are no station are ignored.
    void set(int tag, int value, bool coin = false);
    int emptyCount() const;
    bool operator==(const BoardModel& other) const = default;

    // The group search from the die on `tag`: the 4-connected dice of its value, the start first,
    // depth first over the neighbours left, right, above, below. Empty when `tag` holds no die.
    std::vector<int> group(int tag) const;
    // The dice around a magic box on `tag` that its blast strikes, in the order they are struck.
    std::vector<int> blastVictims(int tag) const;

    // What the merges after a landing did.
    struct Merge {
        int tag;    // the station the group merged into
        int value;  // the value of the group's dice
        int size;
    };
    struct Outcome {
        int points = 0;      // each merged die scores its value
        int dieCoins = 0;    // merged dice that carried a coin (blasted ones pay nothing)
        int chainCount = 0;  // +1 per merge, +2 more for a group of four or more
        bool madeMagicBox = false;
        std::vector<Merge> merges;
        std::vector<int> blasted;  // stations a magic box cleared, the box's own first
    };
    // One merge of the group on `tag` when it holds three or more dice: the other dice leave, and the
    // station takes the next value, or, for magic boxes, the box blasts itself and its neighbours.
    // False (and nothing changes) for a smaller group.
    bool mergeAt(int tag, Outcome& outcome);
    // Merges again and again on `tag` until its group is too small (the cascade).
    void cascade(int tag, Outcome& outcome);
    // The checks after a landing: `first` cascades, then `second` (when given, -1 otherwise) unless a
    // merge took its die away.
    Outcome resolve(int first, int second = -1);

    // The offset from a pair's first die to its second by orientation name: "Top" -10, "Right" -1,
    // "Down" +10, "Left" +1; 99 for any other name (the second die then fits nowhere).
    static int partnerOffset(const char* orientation);
    // Both stations exist and are empty.
    bool fitsPair(int tag, int offset) const;
    // The die lands and the merges follow. The tag must be an empty station.
    Outcome placeSingle(int tag, int value, bool coin = false);
    // A pair lands; the smaller value is checked first (the second die on equal values).
    Outcome placePair(int tag, int offset, int first, int second, bool firstCoin = false,
                      bool secondCoin = false);

  private:
    // Cells are indexed by tag; the cells of columns 5..9 are no station and stay empty.
    static constexpr int kCells = 10 * kSize;
    // A group without a heap list: the bot searches groups for every landing it weighs.
    struct Group {
        std::array<int, kSize * kSize> tags;
        int size = 0;
    };
    Group groupOf(int tag) const;
    void collect(int tag, int value, Group& found, std::array<bool, kCells>& seen) const;

    std::array<int, kCells> values_{};
    std::array<bool, kCells> coins_{};
};
