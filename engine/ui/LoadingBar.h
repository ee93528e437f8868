#pragma once
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace eng {

class Scale9Sprite;

// A horizontal bar filled from the left by a percentage (0..100): its picture, nine-slice
// stretched by the cap insets, is as wide as that share of the bar's content size, so the ends
// keep their shape at any fill. The content size starts at the picture's size; the anchor at the
// centre. A picture that cannot be found gives a bar that draws nothing (the caches log it).
class LoadingBar : public Node {
  public:
    static LoadingBar* create(const std::string& picture, const Rect& capInsets = Rect());
    using Node::init;
    bool init(const std::string& picture, const Rect& capInsets);

    void setPercent(float percent);  // held to 0..100
    float getPercent() const { return percent_; }
    void setContentSize(const Size& size) override;
    Scale9Sprite* getFill() const { return fill_; }

  private:
    void layoutFill();

    Scale9Sprite* fill_ = nullptr;  // child
    float percent_ = 100;
};

}  // namespace eng
