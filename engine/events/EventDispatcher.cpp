#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <span>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/events/Touch.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 std::function<void(EventCustom*)> callback) {
    return createAutoreleased<EventListenerCustom>(name, std::move(callback));
}

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : listeners_) l->release();
}

void EventDispatcher::add(EventListener* listener) {
    listener->retain();
    listener->registered_ = true;
    listener->order_ = ++nextOrder_;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    ++node->listenerCount_;
    listener->paused_ = !node->isRunning() || node->isPaused();
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->registered_ || fixedPriority == 0) return;
    listener->fixedPriority_ = fixedPriority;
    add(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(name, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    unregister(*listener);
    purgeRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    for (EventListener* l : listeners_)
        if (l->kind_ == EventListener::Kind::Custom && static_cast<EventListenerCustom*>(l)->name_ == name)
            unregister(*l);
    purgeRemoved();
}

void EventDispatcher::unregister(EventListener& listener) {
    listener.registered_ = false;
    hasRemoved_ = true;
}

// A null node stands for the listeners of fixed priority, which have none. Outside a dispatch
// nothing waits for a purge, so a node without listeners has nothing to do here.
void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (node && node->listenerCount_ == 0) return;
    for (EventListener* l : listeners_)
        if (l->node_ == node) {
            unregister(*l);
            if (node) --node->listenerCount_;
            l->node_ = nullptr;
        }
    purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) unregister(*l);
    purgeRemoved();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    if (node && node->listenerCount_ == 0) return;
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    if (node && node->listenerCount_ == 0) return;
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = false;
}

size_t EventDispatcher::countCustomEventListeners(const std::string& name) const {
    return std::count_if(listeners_.begin(), listeners_.end(), [&](EventListener* l) {
        return l->registered_ && l->kind_ == EventListener::Kind::Custom &&
               static_cast<EventListenerCustom*>(l)->name_ == name;
    });
}

void EventDispatcher::purgeRemoved() {
    // Removed listeners are skipped and purged after the dispatch.
    if (dispatching_ || !hasRemoved_) return;
    hasRemoved_ = false;
    auto dead = std::stable_partition(listeners_.begin(), listeners_.end(),
                                      [](EventListener* l) { return l->registered_; });
    std::vector<EventListener*> removed(dead, listeners_.end());
    listeners_.erase(dead, listeners_.end());
    // Every node is told first: a release may destroy a node another removed listener names. The
    // listener keeps naming its node, as a removed listener does.
    for (EventListener* l : removed)
        if (l->node_) --l->node_->listenerCount_;
    for (EventListener* l : removed) l->release();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name) {
    EventCustom event(name);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, const std::string& text) {
    EventCustom event(name, text);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (event->getType() != Event::Type::Custom) return;
    auto* custom = static_cast<EventCustom*>(event);
    ++dispatching_;
    // Listeners added by a handler wait for the next dispatch. The list keeps every listener alive
    // until the dispatch ends: removals wait for the purge.
    std::vector<EventListenerCustom*> asked = std::move(customAsked_);
    asked.clear();
    for (EventListener* l : listeners_)
        if (l->kind_ == EventListener::Kind::Custom &&
            static_cast<EventListenerCustom*>(l)->name_ == custom->getEventName())
            asked.push_back(static_cast<EventListenerCustom*>(l));
    for (EventListenerCustom* c : asked) {
        if (event->isStopped()) break;
        if (!c->registered_ || !c->enabled_ || c->paused_) continue;
        if (c->callback_) c->callback_(custom);
    }
    customAsked_ = std::move(asked);
    --dispatching_;
    purgeRemoved();
}

bool EventDispatcher::isAsked(const EventListener& listener) {
    if (!listener.node_) return true;
    const Node* root = listener.node_;
    while (root->getParent()) root = root->getParent();
    const Director* director = Director::getInstance();
    return root == director->getRunningScene() || root == director->getOverlay();
}

namespace {

// Whether sibling `a` is drawn before sibling `b`: children draw by local z, then order of arrival.
bool siblingBefore(const Node* a, const Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

// Whether the node at the end of path `a` is drawn before the one at the end of `b`; both paths run
// from the same root down to their node. Below their last common node the branches decide; a node
// is drawn after its children of negative z and before the others.
bool drawnBefore(std::span<Node* const> a, std::span<Node* const> b) {
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    if (k == a.size() && k == b.size()) return false;
    if (k == a.size()) return b[k]->getLocalZOrder() >= 0;
    if (k == b.size()) return a[k]->getLocalZOrder() < 0;
    return siblingBefore(a[k], b[k]);
}

}  // namespace

void EventDispatcher::touchOrder(std::vector<RefPtr<EventListener>>& order) {
    // Each node listener with the path from its root down to its node: ordering the few listeners by
    // their paths gives the draw order without walking the whole scene.
    std::vector<Placed>& overlay = overlayPlaced_;
    std::vector<Placed>& graph = graphPlaced_;
    std::vector<EventListener*>& below = below_;
    std::vector<EventListener*>& above = above_;
    overlay.clear();
    graph.clear();
    below.clear();
    above.clear();
    touchPaths_.clear();
    Director* director = Director::getInstance();
    const Node* scene = director->getRunningScene();
    const Node* overlayRoot = director->getOverlay();
    for (EventListener* l : listeners_) {
        if (l->kind_ != EventListener::Kind::TouchOneByOne) continue;
        if (!l->node_) {
            (l->fixedPriority_ < 0 ? below : above).push_back(l);
            continue;
        }
        const size_t begin = touchPaths_.size();
        for (Node* n = l->node_; n; n = n->getParent()) touchPaths_.push_back(n);
        const Node* root = touchPaths_.back();
        if (root != scene && root != overlayRoot) {
            touchPaths_.resize(begin);  // not drawn: not asked
            continue;
        }
        std::reverse(touchPaths_.begin() + static_cast<long>(begin), touchPaths_.end());
        (root == overlayRoot ? overlay : graph).push_back({l, begin, touchPaths_.size()});
    }
    // What a touch passes through keeps its children in draw order, as after a drawn frame.
    for (Node* n : touchPaths_) n->sortAllChildren();
    auto byPriority = [](EventListener* a, EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    auto topmostFirst = [this](const Placed& a, const Placed& b) {
        const std::span<Node* const> paths(touchPaths_);
        const auto pathA = paths.subspan(a.begin, a.end - a.begin);
        const auto pathB = paths.subspan(b.begin, b.end - b.begin);
        if (drawnBefore(pathB, pathA)) return true;
        // Newer first on one node.
        return a.listener->node_ == b.listener->node_ && a.listener->order_ > b.listener->order_;
    };
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);
    std::stable_sort(graph.begin(), graph.end(), topmostFirst);
    std::stable_sort(overlay.begin(), overlay.end(), topmostFirst);
    // The overlay comes before even the fixed priorities: nothing under it may take its touches.
    for (const Placed& p : overlay) order.emplace_back(p.listener);
    order.insert(order.end(), below.begin(), below.end());
    for (const Placed& p : graph) order.emplace_back(p.listener);
    order.insert(order.end(), above.begin(), above.end());
}

void EventDispatcher::dispatchTouch(EventTouch::Phase phase, Touch* touch) {
    EventTouch event(phase);
    ++dispatching_;
    std::vector<RefPtr<EventListener>> order = std::move(touchAsked_);
    order.clear();
    // A moving or ending touch goes only to the listeners that claimed it; with one of them (the
    // usual case: a finger dragging one thing) no draw order is needed to ask it.
    EventListener* claimer = nullptr;
    size_t claimers = 0;
    if (phase != EventTouch::Phase::Began)
        for (EventListener* l : listeners_)
            if (l->kind_ == EventListener::Kind::TouchOneByOne) {
                const auto& c = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
                if (std::find(c.begin(), c.end(), touch) != c.end() && !claimers++) claimer = l;
            }
    if (phase != EventTouch::Phase::Began && claimers <= 1) {
        if (claimer && isAsked(*claimer)) order.emplace_back(claimer);
    } else {
        touchOrder(order);
    }
    for (auto& ref : order) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
        if (!l->registered_ || !l->enabled_ || l->paused_) continue;
        auto claimed = std::find(l->claimed_.begin(), l->claimed_.end(), touch);
        bool swallowed = false;
        if (phase == EventTouch::Phase::Began) {
            if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                if (l->registered_) l->claimed_.push_back(touch);
                swallowed = l->swallow_;
            }
        } else if (claimed != l->claimed_.end()) {
            if (phase != EventTouch::Phase::Moved) l->claimed_.erase(claimed);
            swallowed = l->swallow_;
            auto& handler = phase == EventTouch::Phase::Moved   ? l->onTouchMoved
                            : phase == EventTouch::Phase::Ended ? l->onTouchEnded
                                                                : l->onTouchCancelled;
            if (handler) handler(touch, &event);
        }
        if (swallowed || event.isStopped()) break;
    }
    if (phase == EventTouch::Phase::Ended || phase == EventTouch::Phase::Cancelled) {
        // A finished touch belongs to nobody, even to a listener that was skipped.
        for (EventListener* l : listeners_)
            if (l->kind_ == EventListener::Kind::TouchOneByOne) {
                auto& c = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
                c.erase(std::remove(c.begin(), c.end(), touch), c.end());
            }
    }
    --dispatching_;
    purgeRemoved();
    order.clear();
    touchAsked_ = std::move(order);
}

}  // namespace eng
