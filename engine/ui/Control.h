#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace eng {

class EventListenerTouchOneByOne;
class Touch;

// A node that takes one finger at a time and reports what the finger did as control events.
// It takes a touch only when it is enabled and it and all its ancestors are visible, and the
// touch begins inside its content rectangle; a taken touch is swallowed. Highlighted follows the
// finger: set while a taken touch is inside, cleared when it leaves or ends.
class Control : public Node {
  public:
    enum class EventType {
        TouchDown,       // a touch began inside and was taken
        DragInside,      // the taken touch moved and is inside
        DragOutside,     // the taken touch moved and is outside
        DragEnter,       // the taken touch came back inside
        DragExit,        // the taken touch went outside
        TouchUpInside,   // the taken touch ended inside
        TouchUpOutside,  // the taken touch ended outside
        TouchCancel,     // the system took the touch away
    };
    using Handler = std::function<void(Ref* sender, EventType event)>;

    static Control* create();
    bool init() override;

    // Handlers of one event run in the order they were added.
    // `selector` names the handler when it comes from a scene file's selector binding.
    void addHandler(EventType event, Handler handler, const std::string& selector = "");
    void removeHandlers(EventType event);
    // A handler of that selector name is bound to some event (automation presses buttons by it).
    bool isBoundTo(const std::string& selector) const;
    // Some handler is bound: the control does something when pressed (not just a touch blocker).
    bool hasHandlers() const { return !handlers_.empty(); }
    // The selector names bound to any event, each once, in binding order.
    std::vector<std::string> getSelectors() const;
    // Runs the handlers of `event` as if the finger had done it.
    void sendEvent(EventType event);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool on);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool on);

    // The touch lies in the content rectangle (in this node's space).
    bool isTouchInside(const Touch* touch) const;
    // Visible and enabled, with every ancestor visible.
    bool canTakeTouches() const;

  protected:
    // Enabled, highlighted or selected changed: subclasses update their look.
    virtual void onStateChanged() {}

  private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();

    struct Binding {
        EventType event;
        Handler handler;
        std::string selector;
    };
    std::vector<Binding> handlers_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool fingerInside_ = false;  // where the taken touch was last
};

}  // namespace eng
