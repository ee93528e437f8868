/*
 * Keeps a tree of reference-counted nodes and carries opacity, colour and life-cycle calls down
 * it. Adding a child retains it and marks the parent's list unsorted; the sorting waits for
 * visit() or sortShownChildren(). Displayed opacity and colour are stored and pushed down on
 * change, while transforms are worked out afresh on request. Actions, timers and event listeners
 * live in the Director's services under the node's address, so entering, pausing, exiting and
 * destruction are passed on to them.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"

namespace eng {
namespace {
unsigned g_nextArrival = 0;  // global arrival counter: ties in z keep insertion order
unsigned long g_treeChanges = 0;
// Nodes that were marked out of order since they were last looked at; a node leaves on destruction.
// Never destroyed itself: nodes die during exit too, after other files' statics are gone.
std::vector<Node*>& unsorted() {
    static auto* nodes = new std::vector<Node*>();
    return *nodes;
}

Scheduler& scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager& actions() {
    return Director::getInstance()->getActionManager();
}
}  // namespace

Node::Node() = default;

Node* Node::create() {
    return createAutoreleased<Node>();
}

Node::~Node() {
    // The last entry overwrites this one, as the list's order carries no meaning. Left in, the
    // pointer would dangle at the next sortShownChildren().
    if (listedUnsorted_) {
        std::vector<Node*>& nodes = unsorted();
        *std::find(nodes.begin(), nodes.end(), this) = nodes.back();
        nodes.pop_back();
    }
    // A child that others still retain outlives this node, so its parent link is cleared before
    // the reference taken in insertChild() is given back.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    // These services know the node by its bare address; entries left behind could call into freed
    // memory or pass to a new node at that address.
    if (Director* d = Director::peekInstance()) {
        d->getActionManager().forgetTarget(this);
        d->getScheduler().forgetTarget(this);
        d->getEventDispatcher().removeEventListenersForTarget(this);
    }
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child || child->parent_) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Tested before the tag is written, so a child refused because it already has a parent keeps
    // its old tag.
    if (!child || child->parent_) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->parent_) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->localZOrder_ = localZOrder;
    // A fresh number on each insertion puts a child that was removed and added again behind its
    // siblings of equal z.
    child->orderOfArrival_ = ++g_nextArrival;
    child->parent_ = this;
    children_.push_back(child);
    markReorderDirty();
    ++g_treeChanges;
    // Brought up to date before onEnter(), so code run there sees the displayed values this parent
    // gives. Without cascading, 255 and white leave the child's own values unchanged.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    // The child exits while still attached, so its onExit() can reach the parent. release() comes
    // last, since it may destroy the child.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<long>(index));
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Takes children from the end, so erasing shifts no others, and calls detachChild() directly, past
// any override of removeChild().
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// The arrival number stays, so among siblings of the new z the child is placed by when it was
// added, not by when its z changed.
void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) parent_->markReorderDirty();
    ++g_treeChanges;
}

unsigned long Node::treeChanges() {
    return g_treeChanges;
}

void Node::setVisible(bool v) {
    // Only the step from hidden to shown counts: sortShownChildren() passes over hidden nodes, so
    // their children may still be waiting for a sort.
    if (v && !visible_) ++g_treeChanges;
    visible_ = v;
}

// Two flags, because visit() may sort the children and clear reorderDirty_ while the node is still
// listed. listedUnsorted_ then prevents a second entry; the destructor removes just one.
void Node::markReorderDirty() {
    reorderDirty_ = true;
    if (listedUnsorted_) return;
    listedUnsorted_ = true;
    unsorted().push_back(this);
}

void Node::sortAllChildren() {
    if (!reorderDirty_) return;
    // A stable insertion sort: children are nearly always in order but for the few added last, and
    // it needs no buffer.
    for (size_t i = 1; i < children_.size(); ++i) {
        Node* child = children_[i];
        size_t j = i;
        for (; j > 0 && (child->localZOrder_ < children_[j - 1]->localZOrder_ ||
                         (child->localZOrder_ == children_[j - 1]->localZOrder_ &&
                          child->orderOfArrival_ < children_[j - 1]->orderOfArrival_));
             --j)
            children_[j] = children_[j - 1];
        children_[j] = child;
    }
    reorderDirty_ = false;
}

void Node::sortShownChildren(const Node* scene, const Node* overlay) {
    // Climbs to the root: a hidden node on the way, or a root other than the two given, means not
    // shown. A null scene or overlay matches nothing, as node is not null at the comparison.
    auto shown = [scene, overlay](const Node* node) {
        for (; node->visible_; node = node->parent_)
            if (!node->parent_) return node == scene || node == overlay;
        return false;
    };
    std::vector<Node*>& nodes = unsorted();
    for (size_t i = 0; i < nodes.size();) {
        Node* node = nodes[i];
        // A node out of sight keeps its place in the list until it is shown.
        if (node->reorderDirty_ && !shown(node)) {
            ++i;
            continue;
        }
        // Nodes already sorted by visit() come here too; for them this returns at once and only
        // the list entry goes. The last entry then fills the gap, so i stays put.
        node->sortAllChildren();
        node->listedUnsorted_ = false;
        nodes[i] = nodes.back();
        nodes.pop_back();
    }
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& p) {
    position_ = p;
}

void Node::setAnchorPoint(const Vec2& a) {
    anchorPoint_ = a;
    onContentChanged();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
}

void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    onContentChanged();
}

void Node::setScaleX(float s) {
    scaleX_ = s;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
}

// The angle is negated because rotation_ counts clockwise and the matrix counter-clockwise, with y
// up. The offset then puts the anchor on position_: a 100x40 node at (200, 100), scale 2, anchor
// (0.5, 0.5), has its pivot (50, 20) moved to (100, 40), so its origin lands at (100, 60).
// Ignoring the anchor adds the unscaled pivot back, giving (150, 80).
AffineTransform Node::getNodeToParentTransform() const {
    // parent <- translate(position) * rotate * scale * translate(-anchor)
    float radians = -rotation_ * static_cast<float>(M_PI) / 180.0f;
    float c = std::cos(radians), s = std::sin(radians);
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Rotation and scale happen about the anchor point; ignoring the anchor only moves the origin.
    Vec2 pivot = getAnchorPointInPoints();
    Vec2 moved = t.apply(pivot);
    t.tx = position_.x - moved.x + (ignoreAnchor_ ? pivot.x : 0);
    t.ty = position_.y - moved.y + (ignoreAnchor_ ? pivot.y : 0);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform applies first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

// An upright box in the parent's space. Rotation or negative scale can make any corner the
// extreme, so all four are compared: a 100x40 node turned by 90 degrees gives a box 40 wide and
// 100 high.
Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}), t.apply({0, contentSize_.height}),
                       t.apply({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// ---------------------------------------------------------------- look

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is taken in int and rounds down: 128 under a parent at 128 gives 16384 / 255 =
    // 64. A parent at 255 changes nothing.
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    uint8_t passed = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * parentColor.r / 255),
                              static_cast<uint8_t>(color_.g * parentColor.g / 255),
                              static_cast<uint8_t>(color_.b * parentColor.b / 255));
    Color3B passed = cascadeColor_ ? displayedColor_ : Color3B::white();
    for (Node* child : children_) child->updateDisplayedColor(passed);
}

// Only the children are recomputed, as the flag has no part in this node's own displayed value.
// Switched off, they fall back to their own opacity.
void Node::setCascadeOpacityEnabled(bool on) {
    cascadeOpacity_ = on;
    uint8_t passed = on ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

void Node::setCascadeColorEnabled(bool on) {
    cascadeColor_ = on;
    Color3B passed = on ? displayedColor_ : Color3B::white();
    for (Node* child : children_) child->updateDisplayedColor(passed);
}

// ---------------------------------------------------------------- actions and timers

Action* Node::runAction(Action* action) {
    // The flag is true for a node that is paused or not running; onEnter() or resume() resumes the
    // target later. Null is handed back without being added.
    if (action) actions().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() {
    actions().removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    actions().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actions().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    actions().removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actions().getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return actions().getNumberOfRunningActionsInTarget(this);
}

void Node::schedule(const Scheduler::Callback& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(const Scheduler::Callback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // The pause is set before the timer is added, so it cannot advance ahead of onEnter(), which
    // lifts the pause unless the node itself is paused.
    if (!running_ || paused_) scheduler().pauseTarget(this);
    scheduler().schedule(callback, this, interval, repeat, delay, key);
}

void Node::scheduleOnce(const Scheduler::Callback& callback, float delay, const std::string& key) {
    if (!running_ || paused_) scheduler().pauseTarget(this);
    scheduler().scheduleOnce(callback, this, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

void Node::scheduleUpdate() {
    if (!running_ || paused_) scheduler().pauseTarget(this);
    // The callback holds a bare this without retaining the node; forgetTarget() in the destructor
    // drops it.
    scheduler().scheduleUpdate(this, 0, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::pause() {
    paused_ = true;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    Director::getInstance()->getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    paused_ = false;
    // Off stage only the flag changes; onEnter() reads it and does the resuming.
    if (!running_) return;
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
    Director::getInstance()->getEventDispatcher().resumeEventListenersForTarget(this);
}

void Node::onEnter() {
    // Set first, so a child added from here on enters through insertChild(). The running_ test in
    // the loop keeps a child that was removed and added again meanwhile from entering twice.
    running_ = true;
    if (!paused_) {
        scheduler().resumeTarget(this);
        actions().resumeTarget(this);
        Director::getInstance()->getEventDispatcher().resumeEventListenersForTarget(this);
    }
    // Children may be removed by their own onEnter; iterate over a snapshot.
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    // paused_ is left as it was, so a node paused by pause() is still paused when it enters again.
    running_ = false;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    Director::getInstance()->getEventDispatcher().pauseEventListenersForTarget(this);
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot)
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher().removeEventListenersForTarget(this);
    for (Node* child : children_) child->cleanup();
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    // At opacity 0 a node adds nothing to the picture, nor do its children when the opacity
    // cascades to them; the shape of a clip mask counts whatever its opacity.
    const bool transparent = displayedOpacity_ == 0 && !renderer.isDrawingClipMask();
    // Without cascading the children may still show, so the walk goes on and only this node's own
    // draw() is skipped.
    if (transparent && cascadeOpacity_) return;
    AffineTransform transform = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    size_t i = 0;
    // Relies on the sort above: children with z of -1, 0 and 3 draw as the -1 child, this node,
    // then 0 and 3.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, transform);
    if (!transparent) draw(renderer, transform);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform);
}

}  // namespace eng
