#include "Classes/Station.h"

#include "Classes/GameState.h"

Station* Station::create(const eng::Vec2& gridPoint, bool hasFriend) {
    return eng::createAutoreleased<Station>(gridPoint, hasFriend);
}

bool Station::init(const eng::Vec2& gridPoint, bool hasFriend) {
    if (!eng::Sprite::init("0.png")) return false;
    gridPoint_ = gridPoint;
    hasFriend_ = hasFriend;
    setVisible(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({kWidth, kHeight});
    setPosition(centreFor(gridPoint));
    return true;
}

eng::Vec2 Station::centreFor(const eng::Vec2& gridPoint) {
    return GameState::getInstance()->boardOrigin + eng::Vec2(kPitch * gridPoint.x, kPitch * gridPoint.y + 5);
}

std::string Station::keyOf(int tag) {
    // Asked for at every search of the board by name: the two digits are written directly.
    if (tag >= 0 && tag <= 99) return {static_cast<char>('0' + tag / 10), static_cast<char>('0' + tag % 10)};
    return std::to_string(tag);  // "%02d" pads nothing wider than two characters
}
