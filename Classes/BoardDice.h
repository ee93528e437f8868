#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "Classes/BoardModel.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

// The dice on the board: the one record of which die lies on which station with which value and
// coin, as the rules' model (BoardModel), of the order they came in, which the saved game and the
// dump keep, and of which stations are taken. Each die has a sprite that shows it; the record names it after
// its station and tags it with its value (the scene files, the dump and the tests read those), and nothing
// reads the board back from a sprite.
class BoardDice {
  public:
    using Sprites = std::vector<eng::RefPtr<eng::Node>>;
    struct Die {
        int tag = 0;
        int value = 0;
        bool coin = false;
    };

    // The die shown by `sprite` comes onto station `tag` with that value and coin.
    void add(eng::Node* sprite, int tag, int value, bool coin = false);
    // These dice leave the board (any that are not on it are passed over); the others keep their order.
    void remove(const Sprites& dice);
    void remove(const eng::Node* die);
    void clear();
    // The die's place in the record, or null when it is not on the board.
    const Die* find(const eng::Node* die) const;
    bool contains(const eng::Node* die) const { return find(die) != nullptr; }
    // The die lying on the station (the first to come when two do), or null.
    eng::Node* spriteAt(int tag) const;
    // The coin mark of the die on that station goes on (its coin pays when it merges or breaks).
    void giveCoin(int tag);
    // The board as the rules see it: a station holds the first die that came onto it.
    const BoardModel& model() const { return model_; }

    // A station is taken while a die lies on it, from the moment a piece lands there (a pair's dice
    // join the record a moment later), while a magic box waits there for its blast, and while the
    // tutorial keeps it closed. Nothing lands on a taken station. Tags are 0..99.
    bool isTaken(int tag) const { return static_cast<unsigned>(tag) < kTags && taken_[tag]; }
    void setTaken(int tag, bool taken);
    // Every station is free again (the dice are not touched).
    void freeStations() { taken_ = {}; }

    // In the order the dice came.
    const std::vector<Die>& dice() const { return dice_; }
    const Sprites& sprites() const { return sprites_; }
    size_t size() const { return dice_.size(); }
    bool empty() const { return dice_.empty(); }
    const eng::RefPtr<eng::Node>& operator[](size_t i) const { return sprites_[i]; }
    Sprites::const_iterator begin() const { return sprites_.begin(); }
    Sprites::const_iterator end() const { return sprites_.end(); }

  private:
    template <class Gone>
    void removeIf(Gone gone);
    // The model's cell for `tag` from the first die on it, or empty.
    void refill(int tag);

    static constexpr unsigned kTags = 100;  // station keys have two digits
    std::array<bool, kTags> taken_{};
    std::vector<Die> dice_;
    Sprites sprites_;  // sprites_[i] shows dice_[i]
    BoardModel model_;
};
