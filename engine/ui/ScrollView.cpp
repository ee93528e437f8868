/*
 * Moves one inner container by finger, by inertia or by a spring, and cuts its drawing to the
 * view. During a drag onTouchMoved moves the container and records samples; onTouchEnded turns the
 * recent ones into a velocity and starts inertia or the spring. From then on update advances
 * whichever is running, and inertia hands over to the spring once it is slow. moving_ and
 * springing_ are never set together, and a new touch clears both. Code that moves or resizes the
 * container must call refreshScrollBar afterwards, because the bar is drawn from its position and
 * size.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/DrawNode.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {

constexpr double kFlickWindow = 0.1;     // seconds of finger moves that make a flick's speed
constexpr float kFriction = 3;           // inertia slows by e^-kFriction a second
constexpr float kEdgeFriction = 25;      // ... and much faster past an edge
constexpr float kStopSpeed = 10;         // points a second below which inertia ends
constexpr float kSpringTime = 0.3f;      // seconds to spring back into bounds
constexpr float kOverDragFactor = 0.5f;  // a drag past an edge moves the container this much
constexpr float kBarWidth = 4;

// Signed distance past the range, zero within it: for -100 to 0, a value of 5 gives 5, -130 gives
// -30 and -40 gives 0.
float outside(float v, float lo, float hi) {
    return v < lo ? v - lo : v > hi ? v - hi : 0;
}

}  // namespace

ScrollView* ScrollView::create() {
    return createAutoreleased<ScrollView>();
}

bool ScrollView::init() {
    container_ = Node::create();
    // The base class call is needed: this class's own addChild would add the container to itself.
    Node::addChild(container_, 0);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The listener lives with this node (the dispatcher drops it with the node), so `this` stays valid.
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch*, Event*) { onTouchEnded(); };
    listener->onTouchCancelled = [this](Touch*, Event*) { onTouchEnded(); };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void ScrollView::setInnerContainerSize(const Size& size) {
    // The position is the bottom edge, so a container that grows must move down to keep its top.
    // At y -200 and height 500 the top is at 300; growing to 800 gives y -500.
    const float top = container_->getPositionY() + container_->getContentSize().height;
    container_->setContentSize(
        {std::max(size.width, contentSize_.width), std::max(size.height, contentSize_.height)});
    // The top edge stays where it was.
    container_->setPosition(container_->getPositionX(), top - container_->getContentSize().height);
    refreshScrollBar();
}

const Size& ScrollView::getInnerContainerSize() const {
    return container_->getContentSize();
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return container_->getPosition();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // Left set, these flags would let update overwrite the new position on its next run. A drag is
    // not ended: the finger goes on from the new place, since moves are applied as differences.
    moving_ = springing_ = false;
    container_->setPosition(position);
    refreshScrollBar();
}

void ScrollView::setScrollBarEnabled(bool on) {
    if (on == isScrollBarEnabled()) return;
    if (on) {
        scrollBar_ = DrawNode::create();
        // A child of the view itself, so it does not scroll with the content, and ordered above
        // the container's 0.
        Node::addChild(scrollBar_, 1);
        refreshScrollBar();
    } else {
        Node::removeChild(scrollBar_);
        scrollBar_ = nullptr;
    }
}

void ScrollView::addChild(Node* child) {
    container_->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    container_->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    container_->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    container_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && child->getParent() == container_)
        container_->removeChild(child, cleanup);
    else
        Node::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren(bool cleanup) {
    container_->removeAllChildren(cleanup);
}
Node* ScrollView::getChildByTag(int tag) const {
    return container_->getChildByTag(tag);
}
Node* ScrollView::getChildByName(const std::string& name) const {
    return container_->getChildByName(name);
}
const std::vector<Node*>& ScrollView::getChildren() const {
    return container_->getChildren();
}

void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The size may be set before init has made the container.
    if (!container_) return;
    const Size inner = container_->getContentSize();
    container_->setContentSize({std::max(inner.width, size.width), std::max(inner.height, size.height)});
    // Resizing the view scrolls back to the top but keeps the horizontal position. The container
    // grows with the view when it must, and never shrinks here.
    container_->setPosition(container_->getPositionX(), size.height - container_->getContentSize().height);
    refreshScrollBar();
}

Rect ScrollView::bounds() const {
    const Size inner = container_->getContentSize();
    // The container is never smaller than the view: both lows are at most zero.
    const float xLow = contentSize_.width - inner.width;    // right edges together
    const float yLow = contentSize_.height - inner.height;  // top edges together
    // The sizes are the negated lows, so both highs are zero: a view 300 wide on a container 800
    // wide gives x from -500 to 0. clampToBounds relies on low not exceeding high.
    return Rect(xLow, yLow, -xLow, -yLow);
}

Vec2 ScrollView::clampToBounds(const Vec2& p) const {
    const Rect b = bounds();
    return {std::clamp(p.x, b.getMinX(), b.getMaxX()), std::clamp(p.y, b.getMinY(), b.getMaxY())};
}

Vec2 ScrollView::allowed(const Vec2& delta) const {
    switch (direction_) {
        case Direction::Horizontal:
            return {delta.x, 0};
        case Direction::Vertical:
            return {0, delta.y};
        case Direction::Both:
            break;
    }
    return delta;
}

void ScrollView::moveBy(const Vec2& delta) {
    Vec2 p = container_->getPosition() + delta;
    // With bounce the container may leave its bounds here, and startSpring later brings it back.
    container_->setPosition(bounce_ ? p : clampToBounds(p));
    refreshScrollBar();
}

bool ScrollView::onTouchBegan(Touch* touch) {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p)) return false;
    dragging_ = true;
    // Touching catches a container that still moves by itself; otherwise update would keep moving
    // it under the finger.
    moving_ = springing_ = false;
    samples_.clear();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_) return;
    Vec2 delta =
        allowed(convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation()));
    const double now = Director::getInstance()->getTotalTime();
    // Stored before the slowing below, so a flick is measured by the finger's speed and not by the
    // container's.
    samples_.push_back({now, delta});
    while (samples_.size() > 1 && samples_.front().time < now - kFlickWindow) samples_.pop_front();
    if (bounce_) {
        // Past an edge (or going past it), the finger pulls the container at reduced speed.
        const Rect b = bounds();
        const Vec2 p = container_->getPosition();
        // Each axis is slowed by itself, and the whole step is, even if only its end is past the
        // edge: from x -4 with a high of 0, a move of 10 becomes 5 and ends at 1.
        if (outside(p.x + delta.x, b.getMinX(), b.getMaxX()) != 0) delta.x *= kOverDragFactor;
        if (outside(p.y + delta.y, b.getMinY(), b.getMaxY()) != 0) delta.y *= kOverDragFactor;
    }
    moveBy(delta);
}

void ScrollView::onTouchEnded() {
    if (!dragging_) return;
    dragging_ = false;
    const double now = Director::getInstance()->getTotalTime();
    Vec2 sum;
    double first = now;
    // Old samples are dropped only when a new move arrives, so they are filtered again here. A
    // finger that rested longer than the window before lifting gives a zero sum, and so no flick.
    for (const Sample& s : samples_)
        if (s.time >= now - kFlickWindow) {
            sum += s.delta;
            first = std::min(first, s.time);
        }
    samples_.clear();
    // The lower limit keeps a single sample taken at the moment of release from giving a huge
    // speed. With a shorter interval, 30 points over 0.05 seconds give 600 points a second.
    const double span = std::max(now - first, Director::getInstance()->getAnimationInterval());
    velocity_ = sum / static_cast<float>(span);
    if (inertia_ && velocity_.length() > kStopSpeed)
        moving_ = true;
    else
        startSpring();
}

void ScrollView::startSpring() {
    moving_ = false;
    const Vec2 p = container_->getPosition(), target = clampToBounds(p);
    // Already in bounds means there is nothing to spring back from, and the scroll ends here.
    springing_ = !(p == target);
    springFrom_ = p;
    springTo_ = target;
    springTime_ = 0;
}

void ScrollView::onEnter() {
    Node::onEnter();
    // Inertia and the spring advance only in update, so without this a released container would
    // stay where it was.
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    if (moving_) {
        const Vec2 p = container_->getPosition();
        const Rect b = bounds();
        const bool past =
            outside(p.x, b.getMinX(), b.getMaxX()) != 0 || outside(p.y, b.getMinY(), b.getMaxY()) != 0;
        // The exponential makes the slowing independent of frame rate: two half steps multiply to
        // the same factor as one whole step. In bounds, 600 points a second become about 571 after
        // 1/60 second.
        velocity_ = velocity_ * std::exp(-(past ? kEdgeFriction : kFriction) * dt);
        moveBy(velocity_ * dt);
        if (!bounce_) {
            // Stopped at an edge: that axis has no speed left.
            const Vec2 now = container_->getPosition();
            // Tested after the move, so a flick inward from an edge has already left that edge and
            // keeps its speed.
            if (now.x <= b.getMinX() || now.x >= b.getMaxX()) velocity_.x = 0;
            if (now.y <= b.getMinY() || now.y >= b.getMaxY()) velocity_.y = 0;
        }
        if (velocity_.length() < kStopSpeed) startSpring();
    } else if (springing_) {
        springTime_ += dt;
        const float t = std::min(1.f, springTime_ / kSpringTime);
        // Fast at first and slow at the end: halfway through the time, 0.875 of the way is done.
        const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
        container_->setPosition(springFrom_ + (springTo_ - springFrom_) * eased);
        refreshScrollBar();
        if (t >= 1) springing_ = false;
    }
}

void ScrollView::refreshScrollBar() {
    if (!scrollBar_) return;
    scrollBar_->clear();
    const Size view = contentSize_, inner = container_->getContentSize();
    const Vec2 p = container_->getPosition();
    const Color4F color(0.5f, 0.5f, 0.5f, 0.6f);
    const float r = kBarWidth / 2;
    if (direction_ != Direction::Vertical && inner.width > view.width) {
        // The bar's share of the view equals the view's share of the container. A view of 300 on
        // 900 gives a length of 100, and at x -300, half of the 600 range, the bar starts at 100.
        // The size test above also keeps the divisor from being zero.
        const float length = view.width * view.width / inner.width;
        const float start = (-p.x / (inner.width - view.width)) * (view.width - length);
        scrollBar_->drawSegment({start + r, r}, {start + length - r, r}, r, color);
    }
    if (direction_ != Direction::Horizontal && inner.height > view.height) {
        const float length = view.height * view.height / inner.height;
        // Measured from the top, as the lowest y shows the top of the content: with the same
        // sizes, y -600 gives 0 and y 0 gives 200.
        const float fromTop =
            ((view.height - inner.height - p.y) / (view.height - inner.height)) * (view.height - length);
        const float x = view.width - r;
        scrollBar_->drawSegment({x, view.height - fromTop - r}, {x, view.height - fromTop - length + r}, r,
                                color);
    }
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    // Cut to the view: the world box of the content rectangle.
    const AffineTransform t = parentTransform * getNodeToParentTransform();
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                             t.apply({0, contentSize_.height}),
                             t.apply({contentSize_.width, contentSize_.height})};
    // All four corners count because a rotated view has its extremes at any of them; the scissor
    // is then the upright box around it.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    // Covers the container and the scroll bar alike. Each push needs its pop, so an early return
    // must stay above this line.
    renderer.pushScissor(Rect(x0, y0, x1 - x0, y1 - y0));
    Node::visit(renderer, parentTransform);
    renderer.popScissor();
}

}  // namespace eng
