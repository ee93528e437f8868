#pragma once
#include <string>

#include "engine/core/Types.h"
#include "engine/nodes/Sprite.h"

// One cell of the 5 x 5 board: a small blank sprite at a fixed place on the hall. Its tag is
// 10 x row + column and its key the same number in two digits; a die on the board is a separate
// sprite named after that key. Neighbours are found by tag arithmetic (tag +- 1, +- 10).
class Station : public eng::Sprite {
  public:
    static constexpr float kPitch = 98;    // station centres are this far apart in both directions
    static constexpr float kWidth = 92;    // so 6 points of gap across
    static constexpr float kHeight = 104;  // and 6 points of overlap up and down

    // A station at grid point (column, row), placed from the game state's boardOrigin. Whether it is
    // taken is the board's record (BoardDice).
    static Station* create(const eng::Vec2& gridPoint, bool hasFriend);
    using eng::Sprite::init;
    bool init(const eng::Vec2& gridPoint, bool hasFriend);

    // Where the centre of the station at a grid point lies in the hall.
    static eng::Vec2 centreFor(const eng::Vec2& gridPoint);

    const eng::Vec2& getGridPoint() const { return gridPoint_; }
    // True when this station is empty and an orthogonal neighbour is too (a pair could cover it).
    bool getHasFriend() const { return hasFriend_; }
    void setHasFriend(bool hasFriend) { hasFriend_ = hasFriend; }
    const std::string& getmKey() const { return mKey_; }
    void setKey(const std::string& key) { mKey_ = key; }

    // "%02d" of a tag: the key of a station, and the name of the die lying on it.
    static std::string keyOf(int tag);

  private:
    eng::Vec2 gridPoint_;
    bool hasFriend_ = true;
    std::string mKey_;
};
