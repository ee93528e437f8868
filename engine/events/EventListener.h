#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class EventCustom;
class Event;
class Node;
class Touch;

class EventListener : public Ref {
  public:
    enum class Kind { TouchOneByOne, Custom };
    Kind getKind() const { return kind_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

  protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

  private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;     // scene-graph priority when set
    int fixedPriority_ = 0;    // used when there is no node
    unsigned long order_ = 0;  // registration order
};

// Touches one at a time. A touch claimed by onTouchBegan (returning true) gets its moves and end;
// a swallowing listener that claims it hides it from every listener after it.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}

  private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<Touch*> claimed_;
};

class EventListenerCustom : public EventListener {
  public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> callback);
    bool init(const std::string& name, std::function<void(EventCustom*)> callback) {
        name_ = name;
        callback_ = std::move(callback);
        return true;
    }
    const std::string& getEventName() const { return name_; }

    EventListenerCustom() : EventListener(Kind::Custom) {}

  private:
    friend class EventDispatcher;
    std::string name_;
    std::function<void(EventCustom*)> callback_;
};

}  // namespace eng
