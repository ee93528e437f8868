#include "Classes/Station.h"

#include <cstdio>

#include "Classes/GameState.h"

Station* Station::create(const eng::Vec2& gridPoint, bool stationType, bool hasFriend) {
    return eng::createAutoreleased<Station>(gridPoint, stationType, hasFriend);
}

bool Station::init(const eng::Vec2& gridPoint, bool stationType, bool hasFriend) {
    if (!eng::Sprite::init("0.png")) return false;
    gridPoint_ = gridPoint;
    stationType_ = stationType;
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
    char key[16];
    std::snprintf(key, sizeof key, "%02d", tag);
    return key;
}
