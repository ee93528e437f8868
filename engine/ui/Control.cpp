/*
 * Turns the touch callbacks registered in init into state flags and control events. A taken touch
 * runs through onTouchBegan, any moves, then onTouchEnded or onTouchCancelled, and each step
 * updates the highlight before it sends its event, so handlers see the new state. The setters do
 * nothing when the value is unchanged and otherwise call onStateChanged, where subclasses update
 * their look. While the control is disabled, a touch already taken sends no events.
 */
#include "engine/ui/Control.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

namespace eng {

Control* Control::create() {
    return createAutoreleased<Control>();
}

bool Control::init() {
    setAnchorPoint({0.5f, 0.5f});
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The listener lives with this node (the dispatcher drops it with the node), so `this` stays valid.
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Control::addHandler(EventType event, Handler handler, const std::string& selector) {
    // An empty handler is dropped here, so sendEvent can call what is stored without a check.
    if (handler) handlers_.push_back({event, std::move(handler), selector});
}

void Control::removeHandlers(EventType event) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [event](const Binding& b) { return b.event == event; }),
                    handlers_.end());
}

bool Control::isBoundTo(const std::string& selector) const {
    // Handlers added without a name store an empty selector, so an empty query must not match
    // them.
    return !selector.empty() && std::any_of(handlers_.begin(), handlers_.end(),
                                            [&selector](const Binding& b) { return b.selector == selector; });
}

std::vector<std::string> Control::getSelectors() const {
    std::vector<std::string> names;
    for (const Binding& b : handlers_)
        if (!b.selector.empty() && std::find(names.begin(), names.end(), b.selector) == names.end())
            names.push_back(b.selector);
    return names;
}

void Control::sendEvent(EventType event) {
    // A handler may remove this control or change its handlers: keep both alive for the loop.
    RefPtr<Control> keep(this);
    // Running from a copy fixes the list for this event: a handler added meanwhile waits for the
    // next one, and a removed one still runs.
    std::vector<Handler> run;
    for (const Binding& b : handlers_)
        if (b.event == event) run.push_back(b.handler);
    for (Handler& h : run) h(this, event);
}

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Set directly, not by setHighlighted, so that disabling calls onStateChanged once, with both
    // flags already changed.
    if (!on) highlighted_ = false;
    onStateChanged();
}

void Control::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    onStateChanged();
}

void Control::setSelected(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    onStateChanged();
}

bool Control::isTouchInside(const Touch* touch) const {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Control::canTakeTouches() const {
    if (!enabled_) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Control::onTouchBegan(Touch* touch) {
    if (!canTakeTouches() || !isTouchInside(touch)) return false;
    // Starting as inside means a first move that stays inside sends no DragEnter, and one that
    // leaves sends DragExit.
    fingerInside_ = true;
    setHighlighted(true);
    sendEvent(EventType::TouchDown);
    return true;
}

void Control::onTouchMoved(Touch* touch) {
    if (!enabled_) return;
    bool inside = isTouchInside(touch);
    bool wasInside = fingerInside_;
    fingerInside_ = inside;
    setHighlighted(inside);
    // The crossing event comes before the position event: leaving sends DragExit then DragOutside,
    // and a further move outside sends DragOutside alone.
    if (inside != wasInside) sendEvent(inside ? EventType::DragEnter : EventType::DragExit);
    sendEvent(inside ? EventType::DragInside : EventType::DragOutside);
}

void Control::onTouchEnded(Touch* touch) {
    bool inside = isTouchInside(touch);
    setHighlighted(false);
    if (enabled_) sendEvent(inside ? EventType::TouchUpInside : EventType::TouchUpOutside);
}

void Control::onTouchCancelled() {
    setHighlighted(false);
    if (enabled_) sendEvent(EventType::TouchCancel);
}

}  // namespace eng
