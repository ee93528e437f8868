/*
 * Works out what happens when dice land on the 5 x 5 grid. A placement writes its dice and calls
 * resolve, which cascades on one or two stations; each round of a cascade searches the group,
 * merges it and adds to the shared Outcome. The grid sits in arrays indexed by tag, where columns
 * 5 to 9 stay 0, so steps past a side edge read as empty without a check of their own.
 */
#include "Classes/BoardModel.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {
// The blast's victims around the box, in the order they are struck: the corners, then the sides.
constexpr int kBlastOffsets[] = {11, -9, -11, 9, -1, 1, 10, -10};

struct Orientation {
    const char* name;
    int offset;
};
constexpr Orientation kOrientations[] = {{"Top", -10}, {"Right", -1}, {"Down", 10}, {"Left", 1}};
// Added to any station tag this gives at least 99, beyond the 50 cells, so fitsPair refuses it.
constexpr int kNoPartner = 99;
}  // namespace

const std::array<int, BoardModel::kSize * BoardModel::kSize>& BoardModel::tags() {
    static const std::array<int, kSize* kSize> all = [] {
        std::array<int, kSize * kSize> made{};
        // Index 7 gives row 1, column 2: 7 / 5 * 10 + 7 % 5 = 12.
        for (int i = 0; i < kSize * kSize; ++i) made[i] = i / kSize * 10 + i % kSize;
        return made;
    }();
    return all;
}

int BoardModel::nextValue(int value) {
    return value == kMagicBox ? 0 : value + 1;
}

void BoardModel::set(int tag, int value, bool coin) {
    if (!isStation(tag)) return;
    values_[tag] = value;
    // An empty station never keeps a coin, so boards with the same dice and coins compare equal.
    coins_[tag] = value != 0 && coin;
}

int BoardModel::emptyCount() const {
    return kSize * kSize -
           static_cast<int>(std::count_if(values_.begin(), values_.end(), [](int v) { return v != 0; }));
}

void BoardModel::collect(int tag, int value, Group& found, std::array<bool, kCells>& seen) const {
    // Left only within the row and below only above row 0: the other steps off the board land on
    // numbers that are no station.
    const struct {
        int offset;
        bool allowed;
    } steps[] = {{-1, tag % 10 != 0}, {1, true}, {10, true}, {-10, tag >= 10}};
    for (const auto& step : steps) {
        const int next = tag + step.offset;
        // valueAt is tested before seen is indexed: it returns 0 for numbers outside the cells, so
        // seen is not read out of range.
        if (!step.allowed || valueAt(next) == 0 || seen[next]) continue;
        seen[next] = true;  // a die of another value is looked at once and never entered
        if (valueAt(next) != value) continue;
        found.tags[found.size++] = next;
        collect(next, value, found, seen);
    }
}

BoardModel::Group BoardModel::groupOf(int tag) const {
    Group found;
    const int value = valueAt(tag);
    if (value == 0) return found;
    found.tags[found.size++] = tag;
    std::array<bool, kCells> seen{};
    seen[tag] = true;
    collect(tag, value, found, seen);
    return found;
}

std::vector<int> BoardModel::group(int tag) const {
    const Group found = groupOf(tag);
    return {found.tags.begin(), found.tags.begin() + found.size};
}

// Reads the board without changing it. From tag 20 the offsets -1, 9 and -11 give 19, 29 and 9,
// which are no stations and drop out as empty.
std::vector<int> BoardModel::blastVictims(int tag) const {
    std::vector<int> victims;
    for (int offset : kBlastOffsets)
        if (valueAt(tag + offset) != 0) victims.push_back(tag + offset);
    return victims;
}

bool BoardModel::mergeAt(int tag, Outcome& outcome) {
    const Group group = groupOf(tag);
    if (group.size < kMinGroup) return false;
    const std::span<const int> dice(group.tags.data(), static_cast<size_t>(group.size));
    const int value = valueAt(tag);
    const int size = group.size;
    // Four 5s add 3 to the chain and 20 points; three 5s add 1 and 15.
    outcome.chainCount += size >= kBigGroup ? 3 : 1;
    outcome.points += value * size;
    outcome.merges.push_back({tag, value, size});
    if (value == kMagicBox) {
        // The group's other boxes go first, so blastVictims finds them empty and does not list
        // them as blasted.
        for (int die : dice)
            if (die != tag) set(die, 0);
        outcome.blasted.push_back(tag);
        for (int victim : blastVictims(tag)) {
            outcome.blasted.push_back(victim);
            set(victim, 0);
        }
        set(tag, 0);
        return true;
    }
    for (int die : dice) {
        // Counted before the station is emptied, since set clears the coin together with the die.
        if (coinAt(die)) ++outcome.dieCoins;
        set(die, 0);
    }
    const int made = nextValue(value);
    if (made == kMagicBox) outcome.madeMagicBox = true;
    set(tag, made);
    return true;
}

void BoardModel::cascade(int tag, Outcome& outcome) {
    // Ends by itself: each merge takes at least two dice off the board, and a blast empties the
    // tag, whose group then has size 0.
    while (mergeAt(tag, outcome)) {
    }
}

BoardModel::Outcome BoardModel::resolve(int first, int second) {
    Outcome outcome;
    cascade(first, outcome);
    // Only the first station takes new dice, so the second still holds its die unless a merge took it.
    if (second >= 0 && valueAt(second) != 0) cascade(second, outcome);
    return outcome;
}

int BoardModel::partnerOffset(const char* orientation) {
    for (const Orientation& o : kOrientations)
        if (std::strcmp(o.name, orientation) == 0) return o.offset;
    return kNoPartner;
}

bool BoardModel::fitsPair(int tag, int offset) const {
    return isEmpty(tag) && isEmpty(tag + offset);
}

BoardModel::Outcome BoardModel::placeSingle(int tag, int value, bool coin) {
    set(tag, value, coin);
    return resolve(tag);
}

BoardModel::Outcome BoardModel::placePair(int tag, int offset, int first, int second, bool firstCoin,
                                          bool secondCoin) {
    const int partner = tag + offset;
    set(tag, first, firstCoin);
    set(partner, second, secondCoin);
    // For a 2 on tag 12 and a 5 on its partner, 12 is resolved first. For two 3s the partner goes
    // first, so a merge that joins both leaves its 4 on the partner's station.
    return first < second ? resolve(tag, partner) : resolve(partner, tag);
}
