#include "Classes/BoardModel.h"

#include <algorithm>
#include <cstring>

namespace {
// The blast's victims around the box, in the order they are struck: the corners, then the sides.
constexpr int kBlastOffsets[] = {11, -9, -11, 9, -1, 1, 10, -10};

struct Orientation {
    const char* name;
    int offset;
};
constexpr Orientation kOrientations[] = {{"Top", -10}, {"Right", -1}, {"Down", 10}, {"Left", 1}};
constexpr int kNoPartner = 99;
}  // namespace

bool BoardModel::isStation(int tag) {
    return tag >= 0 && tag < 10 * kSize && tag % 10 < kSize;
}

const std::array<int, BoardModel::kSize * BoardModel::kSize>& BoardModel::tags() {
    static const std::array<int, kSize* kSize> all = [] {
        std::array<int, kSize * kSize> made{};
        for (int i = 0; i < kSize * kSize; ++i) made[i] = i / kSize * 10 + i % kSize;
        return made;
    }();
    return all;
}

int BoardModel::nextValue(int value) {
    return value == kMagicBox ? 0 : value + 1;
}

int BoardModel::valueAt(int tag) const {
    return isStation(tag) ? values_[indexOf(tag)] : 0;
}

bool BoardModel::coinAt(int tag) const {
    return isStation(tag) && coins_[indexOf(tag)];
}

void BoardModel::set(int tag, int value, bool coin) {
    if (!isStation(tag)) return;
    values_[indexOf(tag)] = value;
    coins_[indexOf(tag)] = value != 0 && coin;
}

int BoardModel::emptyCount() const {
    return static_cast<int>(std::count(values_.begin(), values_.end(), 0));
}

void BoardModel::collect(int tag, int value, std::vector<int>& found,
                         std::array<bool, kSize * kSize>& seen) const {
    // Left only within the row and below only above row 0: the other steps off the board land on
    // numbers that are no station.
    const struct {
        int offset;
        bool allowed;
    } steps[] = {{-1, tag % 10 != 0}, {1, true}, {10, true}, {-10, tag >= 10}};
    for (const auto& step : steps) {
        const int next = tag + step.offset;
        if (!step.allowed || valueAt(next) == 0 || seen[indexOf(next)]) continue;
        seen[indexOf(next)] = true;  // a die of another value is looked at once and never entered
        if (valueAt(next) != value) continue;
        found.push_back(next);
        collect(next, value, found, seen);
    }
}

std::vector<int> BoardModel::group(int tag) const {
    const int value = valueAt(tag);
    if (value == 0) return {};
    std::vector<int> found{tag};
    std::array<bool, kSize * kSize> seen{};
    seen[indexOf(tag)] = true;
    collect(tag, value, found, seen);
    return found;
}

std::vector<int> BoardModel::blastVictims(int tag) const {
    std::vector<int> victims;
    for (int offset : kBlastOffsets)
        if (valueAt(tag + offset) != 0) victims.push_back(tag + offset);
    return victims;
}

bool BoardModel::mergeAt(int tag, Outcome& outcome) {
    const std::vector<int> dice = group(tag);
    if (dice.size() < kMinGroup) return false;
    const int value = valueAt(tag);
    const int size = static_cast<int>(dice.size());
    outcome.chainCount += size >= kBigGroup ? 3 : 1;
    outcome.points += value * size;
    outcome.merges.push_back({tag, value, size});
    if (value == kMagicBox) {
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
        if (coinAt(die)) ++outcome.dieCoins;
        set(die, 0);
    }
    const int made = nextValue(value);
    if (made == kMagicBox) outcome.madeMagicBox = true;
    set(tag, made);
    return true;
}

void BoardModel::cascade(int tag, Outcome& outcome) {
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
    return first < second ? resolve(tag, partner) : resolve(partner, tag);
}
