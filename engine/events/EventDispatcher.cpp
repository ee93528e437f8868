#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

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
    listener->registered_ = false;
    purgeRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    for (EventListener* l : listeners_)
        if (l->kind_ == EventListener::Kind::Custom && static_cast<EventListenerCustom*>(l)->name_ == name)
            l->registered_ = false;
    purgeRemoved();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) {
            l->registered_ = false;
            l->node_ = nullptr;
        }
    purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) l->registered_ = false;
    purgeRemoved();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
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
    if (dispatching_) return;  // removed listeners are skipped and purged after the dispatch
    auto dead = std::stable_partition(listeners_.begin(), listeners_.end(),
                                      [](EventListener* l) { return l->registered_; });
    std::vector<EventListener*> removed(dead, listeners_.end());
    listeners_.erase(dead, listeners_.end());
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
    // Listeners added by a handler wait for the next dispatch.
    std::vector<RefPtr<EventListener>> snapshot(listeners_.begin(), listeners_.end());
    for (auto& l : snapshot) {
        if (event->isStopped()) break;
        if (!l->registered_ || !l->enabled_ || l->paused_ || l->kind_ != EventListener::Kind::Custom)
            continue;
        auto* c = static_cast<EventListenerCustom*>(l.get());
        if (c->name_ == custom->getEventName() && c->callback_) c->callback_(custom);
    }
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

// Numbers the nodes that have touch listeners in the order visit() draws them (sorting children as
// it does); the others are only walked through.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, size_t>& drawIndex, size_t& next) {
    node->sortAllChildren();
    const auto& kids = node->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(kids[i], drawIndex, next);
    if (auto it = drawIndex.find(node); it != drawIndex.end()) it->second = next;
    ++next;
    for (; i < kids.size(); ++i) numberInDrawOrder(kids[i], drawIndex, next);
}

}  // namespace

std::vector<EventListener*> EventDispatcher::touchOrder() const {
    constexpr size_t kNotDrawn = SIZE_MAX;
    std::unordered_map<const Node*, size_t> drawIndex;
    for (EventListener* l : listeners_)
        if (l->kind_ == EventListener::Kind::TouchOneByOne && l->node_)
            drawIndex.emplace(l->node_, kNotDrawn);
    size_t next = 0;
    Director* director = Director::getInstance();
    if (Scene* scene = director->getRunningScene()) numberInDrawOrder(scene, drawIndex, next);
    const size_t overlayStart = next;  // the overlay is drawn over the scene
    if (Node* overlay = director->getOverlay()) numberInDrawOrder(overlay, drawIndex, next);

    std::vector<EventListener*> overlay, below, graph, above;
    for (EventListener* l : listeners_) {
        if (l->kind_ != EventListener::Kind::TouchOneByOne) continue;
        if (l->node_) {
            const size_t index = drawIndex.at(l->node_);
            if (index != kNotDrawn) (index >= overlayStart ? overlay : graph).push_back(l);
        } else {
            (l->fixedPriority_ < 0 ? below : above).push_back(l);
        }
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    auto topmostFirst = [&](EventListener* a, EventListener* b) {
        size_t ia = drawIndex.at(a->node_), ib = drawIndex.at(b->node_);
        return ia != ib ? ia > ib : a->order_ > b->order_;  // newer first on one node
    };
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);
    std::stable_sort(graph.begin(), graph.end(), topmostFirst);
    std::stable_sort(overlay.begin(), overlay.end(), topmostFirst);
    // The overlay comes before even the fixed priorities: nothing under it may take its touches.
    overlay.insert(overlay.end(), below.begin(), below.end());
    overlay.insert(overlay.end(), graph.begin(), graph.end());
    overlay.insert(overlay.end(), above.begin(), above.end());
    return overlay;
}

void EventDispatcher::dispatchTouch(EventTouch::Phase phase, Touch* touch) {
    EventTouch event(phase);
    ++dispatching_;
    std::vector<RefPtr<EventListener>> order;
    // A moving or ending touch goes only to the listeners that claimed it; with one of them (the
    // usual case: a finger dragging one thing) no draw order is needed to ask it.
    std::vector<EventListener*> claimers;
    if (phase != EventTouch::Phase::Began)
        for (EventListener* l : listeners_)
            if (l->kind_ == EventListener::Kind::TouchOneByOne) {
                const auto& c = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
                if (std::find(c.begin(), c.end(), touch) != c.end()) claimers.push_back(l);
            }
    if (phase != EventTouch::Phase::Began && claimers.size() <= 1) {
        if (!claimers.empty() && isAsked(*claimers.front())) order.emplace_back(claimers.front());
    } else {
        for (EventListener* l : touchOrder()) order.emplace_back(l);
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
}

}  // namespace eng
