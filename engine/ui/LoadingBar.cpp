/*
 * Shows a percentage by resizing one nine-slice child, which layoutFill recomputes whenever the
 * percentage or the bar's size changes.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

#include "engine/nodes/Scale9Sprite.h"

namespace eng {

LoadingBar* LoadingBar::create(const std::string& picture, const Rect& capInsets) {
    return createAutoreleased<LoadingBar>(picture, capInsets);
}

bool LoadingBar::init(const std::string& picture, const Rect& capInsets) {
    if (!Node::init()) return false;
    fill_ = Scale9Sprite::create(picture, capInsets);
    if (!fill_) return false;
    fill_->setAnchorPoint({0, 0.5f});
    addChild(fill_);
    setAnchorPoint({0.5f, 0.5f});
    // Needs fill_ already set: this call goes through the override below, which lays out the fill
    // for the first time.
    setContentSize(fill_->getOriginalSize());
    return true;
}

void LoadingBar::setPercent(float percent) {
    percent_ = std::clamp(percent, 0.0f, 100.0f);
    layoutFill();
}

void LoadingBar::setContentSize(const Size& size) {
    Node::setContentSize(size);
    layoutFill();
}

void LoadingBar::layoutFill() {
    if (!fill_) return;
    const Size& size = getContentSize();
    fill_->setPosition({0, size.height / 2});
    // A bar 200 wide at 25 percent gets a fill 50 wide, at full height.
    fill_->setContentSize({size.width * percent_ / 100, size.height});
    // A nine-slice of width 0 would still show its shrunk caps as a sliver.
    fill_->setVisible(percent_ > 0);
}

}  // namespace eng
