/*
 * Keeps three records of the board in step: dice_ and sprites_, which share an index and the order
 * of arrival, and model_, a grid with one die per station. After a die leaves or gains a coin, its
 * cell is worked out again from the first die still listed there. taken_ is separate: adding,
 * removing or clearing dice does not change it.
 */
#include "Classes/BoardDice.h"

#include <algorithm>

#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"

void BoardDice::add(eng::Node* sprite, int tag, int value, bool coin) {
    sprite->setTag(value);
    sprite->setName(Station::keyOf(tag));
    dice_.push_back({tag, value, coin});
    sprites_.emplace_back(sprite);
    // A second die on an occupied station is recorded but leaves the cell alone: a 3 and then a 5
    // on one tag read as 3, and refill makes it 5 once the 3 has gone.
    if (model_.valueAt(tag) == 0) model_.set(tag, value, coin);
}

template <class Gone>
void BoardDice::removeIf(Gone gone) {
    std::vector<int> emptied;
    size_t kept = 0;
    for (size_t i = 0; i < dice_.size(); ++i) {
        if (gone(sprites_[i].get())) {
            emptied.push_back(dice_[i].tag);
            continue;
        }
        dice_[kept] = dice_[i];
        sprites_[kept] = std::move(sprites_[i]);
        ++kept;
    }
    dice_.resize(kept);
    sprites_.resize(kept);
    // This waits until both vectors are compacted, because refill searches dice_ and could
    // otherwise find a die that is leaving.
    for (int tag : emptied) refill(tag);
}

void BoardDice::remove(const Sprites& dice) {
    removeIf([&dice](const eng::Node* die) {
        return std::any_of(dice.begin(), dice.end(),
                           [die](const eng::RefPtr<eng::Node>& d) { return d.get() == die; });
    });
}

void BoardDice::remove(const eng::Node* die) {
    removeIf([die](const eng::Node* d) { return d == die; });
}

void BoardDice::clear() {
    dice_.clear();
    sprites_.clear();
    model_ = BoardModel();
}

const BoardDice::Die* BoardDice::find(const eng::Node* die) const {
    for (size_t i = 0; i < dice_.size(); ++i)
        if (sprites_[i].get() == die) return &dice_[i];
    return nullptr;
}

eng::Node* BoardDice::spriteAt(int tag) const {
    for (size_t i = 0; i < dice_.size(); ++i)
        if (dice_[i].tag == tag) return sprites_[i].get();
    return nullptr;
}

void BoardDice::giveCoin(int tag) {
    for (size_t i = 0; i < dice_.size(); ++i)
        if (dice_[i].tag == tag) {
            dice_[i].coin = true;
            SpecialEfficiency::instance()->addDiceCoin(sprites_[i].get());
            refill(tag);
            return;
        }
}

void BoardDice::setTaken(int tag, bool taken) {
    if (static_cast<unsigned>(tag) < kTags) taken_[tag] = taken;
}

void BoardDice::refill(int tag) {
    const auto first = std::find_if(dice_.begin(), dice_.end(), [tag](const Die& d) { return d.tag == tag; });
    if (first == dice_.end())
        model_.set(tag, 0);
    else
        model_.set(tag, first->value, first->coin);
}
