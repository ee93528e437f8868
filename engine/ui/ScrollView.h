#pragma once
#include <deque>

#include "engine/core/Node.h"

namespace eng {

class DrawNode;
class Touch;

// A window (its content size) onto a larger inner container that a finger drags. Children added
// to the scroll view go into the container. The container's position is its bottom-left corner in
// the view; in bounds it runs from the right edge (or top) of the content reaching the view's to
// zero, and it starts with the container's left and top edges on the view's. What lies outside the
// view is cut off.
// With bounce, a drag past an edge moves at half speed and the container springs back when
// released; without, it stops at the edge. With inertia, a flick keeps the container moving and
// slowing down. The scroll bar, when enabled, is a thin bar along the bottom (horizontal) or the
// right edge (vertical) showing which part is in view.
class ScrollView : public Node {
  public:
    enum class Direction { Horizontal, Vertical, Both };

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    // At least the view's size.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Node* getInnerContainer() const { return container_; }
    Vec2 getInnerContainerPosition() const;
    // Places the container as given (also outside its bounds) and stops any running scroll.
    void setInnerContainerPosition(const Vec2& position);
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool on);
    bool isScrollBarEnabled() const { return scrollBar_ != nullptr; }
    // A finger is dragging, or the container still moves by itself.
    bool isScrolling() const { return dragging_ || moving_ || springing_; }

    // Children live in the container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const;

    void setContentSize(const Size& size) override;
    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded();
    // The bounds of the container's position.
    Rect bounds() const;
    Vec2 clampToBounds(const Vec2& p) const;
    Vec2 allowed(const Vec2& delta) const;  // a move kept to the scrolling direction
    void moveBy(const Vec2& delta);
    void startSpring();
    void refreshScrollBar();

    Node* container_ = nullptr;      // child
    DrawNode* scrollBar_ = nullptr;  // child, when enabled
    Direction direction_ = Direction::Vertical;
    bool bounce_ = false, inertia_ = true;

    struct Sample {
        double time;
        Vec2 delta;
    };
    bool dragging_ = false;
    std::deque<Sample> samples_;  // recent finger moves, to measure a flick
    bool moving_ = false;         // by inertia
    Vec2 velocity_;
    bool springing_ = false;  // back into bounds
    Vec2 springFrom_, springTo_;
    float springTime_ = 0;
};

}  // namespace eng
