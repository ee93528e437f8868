#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

namespace eng {

class Node;
class Touch;

// Touch listeners are asked in this order: listeners bound to nodes of the Director's overlay,
// then fixed priorities below 0 (lowest first), then listeners bound to nodes of the running
// scene, the topmost drawn node first, then fixed priorities above 0. Custom events go to
// every listener of their name in order of registration, synchronously.
class EventDispatcher {
  public:
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& name);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    size_t countCustomEventListeners(const std::string& name) const;

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name);
    void dispatchCustomEvent(const std::string& name, const std::string& text);
    void dispatchTouch(EventTouch::Phase phase, Touch* touch);

  private:
    // A node listener with the path from its root down to its node.
    struct Placed {
        EventListener* listener;
        size_t begin, end;  // its path in touchPaths_
    };
    void add(EventListener* listener);
    void touchOrder(std::vector<RefPtr<EventListener>>& order);
    // Whether touchOrder() lists it: fixed priorities always, node listeners while their node is in
    // the running scene or the overlay.
    static bool isAsked(const EventListener& listener);
    void purgeRemoved();
    // Takes the listener off the list at the next purge.
    void unregister(EventListener& listener);

    std::vector<EventListener*> listeners_;  // retained, in registration order
    // touchOrder()'s paths and lists, and the lists of a dispatch, kept for their memory (a dispatch
    // from inside a dispatch makes its own).
    std::vector<Node*> touchPaths_;
    std::vector<Placed> overlayPlaced_, graphPlaced_;
    std::vector<EventListener*> below_, above_;
    std::vector<RefPtr<EventListener>> touchAsked_;
    std::vector<EventListenerCustom*> customAsked_;
    unsigned long nextOrder_ = 0;
    int dispatching_ = 0;
    bool hasRemoved_ = false;  // some listener waits for purgeRemoved()
};

}  // namespace eng
