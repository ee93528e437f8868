#include "Classes/FrameBackdrop.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Sprite.h"

namespace {
// A frame needing more copies than this is a sliver; its far ends keep the clear colour.
constexpr int kMostCopies = 48;
}  // namespace

FrameBackdrop* FrameBackdrop::create(const std::string& picture) {
    auto* node = new FrameBackdrop();
    if (!node->init(picture)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool FrameBackdrop::init(const std::string& picture) {
    if (!Node::init()) return false;
    picture_ = picture;
    return true;
}

void FrameBackdrop::onEnter() {
    Node::onEnter();
    resized_ = eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        eng::kEventFrameResized, [this](eng::EventCustom*) { fill(); });
    fill();
}

void FrameBackdrop::onExit() {
    if (resized_) eng::Director::getInstance()->getEventDispatcher().removeEventListener(resized_.get());
    resized_.reset();
    Node::onExit();
}

// Copies tile the frame on the design's grid; odd columns and rows are mirrored, so each copy
// meets its neighbours edge to edge.
void FrameBackdrop::fill() {
    removeAllChildren();
    const eng::Director* director = eng::Director::getInstance();
    const eng::Size design = director->getDesignResolutionSize();
    const eng::Rect frame = director->getFrameRect();
    if (design.width <= 0 || design.height <= 0) return;
    const int col0 = static_cast<int>(std::floor(frame.getMinX() / design.width));
    const int col1 = static_cast<int>(std::ceil(frame.getMaxX() / design.width));
    const int row0 = static_cast<int>(std::floor(frame.getMinY() / design.height));
    const int row1 = static_cast<int>(std::ceil(frame.getMaxY() / design.height));
    if ((col1 - col0) * (row1 - row0) > kMostCopies) return;
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col) {
            if (row == 0 && col == 0) continue;  // the design's own picture
            eng::Sprite* copy = eng::Sprite::create(picture_);
            if (!copy) continue;
            copy->setFlippedX(col % 2 != 0);
            copy->setFlippedY(row % 2 != 0);
            copy->setPosition({(col + 0.5f) * design.width, (row + 0.5f) * design.height});
            addChild(copy);
        }
}
