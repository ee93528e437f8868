/*
 * Builds the grid of stations and judges how much room the board has left. A station's tag is row
 * * 10 + column, and both the neighbour tests and the search for a helpful value rest on that
 * arithmetic, with the dice read from the shared GameState. A check first refreshes the stations'
 * friend flags, then counts; when free cells remain but no two are adjacent, it may also choose
 * the next single die's value. A low-space finding stays noted until it is taken.
 */
#include "Classes/HallBoard.h"

#include <cstdio>

#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/Station.h"
#include "engine/platform/Log.h"
#include "engine/platform/Plist.h"

using namespace gamehall;

namespace {

// Rows of station cells, fewer than 10 of each (the keys are two digits).
bool isStationLayout(const eng::PlistValue& layout) {
    using Type = eng::PlistValue::Type;
    const eng::PlistValue::Array& rows = layout.asArray();
    // Ten is allowed because the indices then run from 0 to 9, still one digit each.
    if (rows.empty() || rows.size() > 10) return false;
    for (const eng::PlistValue& row : rows) {
        if (row.type() != Type::Array || row.asArray().empty() || row.asArray().size() > 10) return false;
        for (const eng::PlistValue& cell : row.asArray())
            if (cell.type() != Type::Dict) return false;
    }
    return true;
}

}  // namespace

bool HallBoard::loadStations() {
    GameState* state = GameState::getInstance();
    std::optional<eng::PlistValue> layout = eng::Plist::load("stationPoints.plist");
    if (!layout || !isStationLayout(*layout)) {
        LOG_ERROR(
            "hall: stationPoints.plist is missing or is not rows of station cells; the game cannot start");
        return false;
    }
    const eng::PlistValue::Array& rows = layout->asArray();
    for (size_t i = 0; i < rows.size(); ++i) {
        const eng::PlistValue::Array& cells = rows[i].asArray();
        for (size_t j = 0; j < cells.size(); ++j) {
            const eng::PlistValue& cell = cells[j];
            const eng::Vec2 point(static_cast<float>(cell["x"].asDouble()),
                                  static_cast<float>(cell["y"].asDouble()));
            Station* station = Station::create(point, true);
            if (!station) continue;
            char key[32];
            std::snprintf(key, sizeof key, "%i%i", static_cast<int>(i), static_cast<int>(j));
            station->setKey(key);
            // Row 2, column 4 gives "24" and tag 24; row 0, column 3 gives "03" and tag 3.
            station->setTag(std::atoi(key));
            state->boardDice.setTaken(station->getTag(), false);  // a new station starts free
            state->stations.push_back(station);
            hall_.addChild(station, kStationZ);
        }
    }
    return true;
}

bool HallBoard::isfind(int n) const {
    // A station's tag is its key read as a number, so only a station of tag n can have n's key.
    const std::string key = Station::keyOf(n);
    for (const Station* station : GameState::getInstance()->stations)
        if (station->getTag() == n && station->getmKey() == key)
            return !GameState::getInstance()->boardDice.isTaken(n);
    return false;
}

void HallBoard::setHasFriendKey() {
    const GameState* state = GameState::getInstance();
    for (Station* station : state->stations) {
        const int v = station->getTag();  // its key read as a number
        if (state->boardDice.isTaken(v)) {
            station->setHasFriend(false);
            continue;
        }
        // Left, right, above, below. The column tests stop a step from running into another row:
        // from 20, v - 1 would be 19. Column 4 and the forties count as the right and top edges,
        // which fits five columns and five rows. isfind() also refuses a tag that has no station.
        station->setHasFriend((v % 10 != 0 && isfind(v - 1)) || (v % 10 != 4 && isfind(v + 1)) ||
                              (!(v >= 40 && v <= 49) && isfind(v + 10)) ||
                              (!(v >= -9 && v <= 9) && isfind(v - 10)));
    }
}

BoardRoom HallBoard::checkBlankStation() {
    const GameState* state = GameState::getInstance();
    setHasFriendKey();
    int empty = 0, withFriend = 0;
    for (const Station* station : state->stations) {
        if (!state->boardDice.isTaken(station->getTag())) ++empty;
        if (station->getHasFriend()) ++withFriend;
    }
    if (state->stations.empty()) {
        lowSpace_ = true;
        return BoardRoom::None;
    }
    // Low space is noted even when a pair still fits, and a later check with more room does not
    // undo it.
    if (empty < kLowSpace) {
        lowSpace_ = true;
        if (empty == 0) return BoardRoom::None;
    }
    if (withFriend > 0) return BoardRoom::PairFits;
    if (hall_.getChildByName("DuckAlive"))
        if (eng::Node* duck = hall_.member("bigDuck"))
            NewPlayerLead::create()->clickAction(duck->getPosition() + eng::Vec2(-30, 30), true, 105);
    // A check that gets here uses up one assist, whether or not a value is found.
    if (assistLeft_ > 0) {
        findCanAliveNum();
        --assistLeft_;
    }
    return BoardRoom::SinglesOnly;
}

void HallBoard::findCanAliveNum() {
    GameState* state = GameState::getInstance();
    const BoardModel& board = state->boardDice.model();
    auto isValue = [](int v) { return v >= 1 && v <= DiceShape::kMagicBox; };
    // The first fitting free cell in load order wins: with 3 above, 5 below and 3 on the left,
    // forcedSingleValue becomes 3, so a single placed there would have two equal neighbours. With
    // no such cell the value stays as it was.
    for (const Station* station : state->stations) {
        const int t = station->getTag();
        if (state->boardDice.isTaken(t)) continue;
        const int above = board.valueAt(t + 10), below = board.valueAt(t - 10);
        const int right = board.valueAt(t + 1), left = board.valueAt(t - 1);
        int found = 0;
        if (above == below || above == right || above == left) {
            if (!isValue(above)) continue;
            found = above;
        } else if (left == right || left == below) {
            if (isValue(left)) found = left;
        } else if (isValue(below) && below == right) {
            found = below;
        }
        if (found) {
            state->forcedSingleValue = found;
            return;
        }
    }
}

bool HallBoard::takeLowSpace() {
    // Read and cleared in one call, so a finding is reported once.
    const bool low = lowSpace_;
    lowSpace_ = false;
    return low;
}
