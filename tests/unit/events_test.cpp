/*
 * Checks in which order the event dispatcher asks its listeners, and who still hears an event
 * after a claim, a swallow, a pause or a removal. The tests attach listeners to nodes or to fixed
 * priorities, send phases of one finger or a named custom event, and compare the log with the
 * expected lines. The handlers write to one shared log, so its order is the order of delivery.
 * Nothing empties the log between dispatches, so a test either clears it before a new round or
 * expects the lines of both rounds.
 */
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "unit/core_fixture.h"

using namespace eng;

namespace {

class EventsTest : public CoreTest {
  protected:
    EventDispatcher& dispatcher() { return director()->getEventDispatcher(); }

    // A touch listener that logs "name phase" and claims the touch when `claims` is set.
    EventListenerTouchOneByOne* touchLogger(const std::string& name, bool claims, bool swallows) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The name is captured by copy because the handlers run long after this call's argument
        // may be gone.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + " began");
            return claims;
        };
        // These three log without looking at `claims`, so a line from them shows that the
        // dispatcher chose to deliver that phase.
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        return l;
    }
    void onNode(Node* node, EventListener* listener) {
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    }
    // Every phase passes the same Touch object, so a claim made at Began can be followed through
    // Moved and Ended.
    void touch(EventTouch::Phase phase) { dispatcher().dispatchTouch(phase, &finger_); }
    // All three phases are sent whatever Began returned; a listener that declined therefore leaves
    // just its "began" line.
    void press() {
        touch(EventTouch::Phase::Began);
        touch(EventTouch::Phase::Moved);
        touch(EventTouch::Phase::Ended);
    }

    std::vector<std::string> log;

  private:
    // The position has no say in who claims: the logging handlers ignore their Touch argument.
    Touch finger_{0, {10, 10}};
};

using Log = std::vector<std::string>;

// Three nodes drawn in the order bottom, middle (a child of bottom above it), top.
struct Stack {
    Node* bottom;
    Node* middle;
    Node* top;
};

TEST_F(EventsTest, TouchesGoTopmostFirstAndOnlyClaimersFollowTheTouch) {
    const struct {
        const char* name;
        // Listed in the order the listeners are asked, which is the reverse of the fields of
        // Stack; index 0 is the top node.
        bool claims[3], swallows[3];  // top, middle, bottom
        Log expected;
    } cases[] = {
        {"nobody swallows",
         {true, true, true},
         {false, false, false},
         {"top began", "middle began", "bottom began", "top moved", "middle moved", "bottom moved",
          "top ended", "middle ended", "bottom ended"}},
        {"the top swallows",
         {true, true, true},
         {true, false, false},
         {"top began", "top moved", "top ended"}},
        {"a swallower that declines passes it on",
         {false, true, true},
         {true, true, false},
         {"top began", "middle began", "middle moved", "middle ended"}},
        {"only claimers get moves and ends",
         {false, true, false},
         {false, false, false},
         {"top began", "middle began", "bottom began", "middle moved", "middle ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = addNode();
        Stack s{Node::create(), Node::create(), Node::create()};
        // Added out of draw order on purpose: the order asked follows drawing, not registration.
        root->addChild(s.top, 2);
        // The middle node's z of 1 counts only among the children of bottom, so the top node, with
        // 2 against bottom's 1, stays above both.
        root->addChild(s.bottom, 1);
        s.bottom->addChild(s.middle, 1);
        onNode(s.bottom, touchLogger("bottom", c.claims[2], c.swallows[2]));
        onNode(s.top, touchLogger("top", c.claims[0], c.swallows[0]));
        onNode(s.middle, touchLogger("middle", c.claims[1], c.swallows[1]));
        log.clear();
        press();
        EXPECT_EQ(log, c.expected);
        // Takes this case's listeners off the scene; left there, they would be asked again in the
        // next case and add their lines to its log.
        root->removeFromParent();
    }
}

TEST_F(EventsTest, TouchesFollowTheDrawOrderThroughTheWholeTree) {
    Node* a = addNode();
    Node* b = addNode();  // same z as a, arrived later: above it
    Node* c = Node::create();
    scene()->addChild(c, -1);
    Node* belowA = Node::create();
    Node* aboveA = Node::create();
    Node* belowB = Node::create();
    a->addChild(aboveA, 1);
    a->addChild(belowA, -1);
    b->addChild(belowB, -2);
    // Listed in draw order: children with a negative z come before their parent, the others after
    // it. The expected log is this list read backwards, and of the two listeners on b the one
    // registered later is asked first.
    const std::pair<Node*, const char*> named[] = {{c, "c"},           {belowA, "belowA"}, {a, "a"},
                                                   {aboveA, "aboveA"}, {belowB, "belowB"}, {b, "b"},
                                                   {b, "b newer"}};
    for (const auto& [node, name] : named) onNode(node, touchLogger(name, false, false));
    // This node never gets a parent, so its listener must not appear in either log.
    onNode(Node::create(), touchLogger("off the scene", false, false));
    touch(EventTouch::Phase::Began);
    EXPECT_EQ(log, (Log{"b newer began", "b began", "belowB began", "aboveA began", "a began", "belowA began",
                        "c began"}));

    log.clear();
    // With z 1, c now lies above a and b, which have 0, and is asked first. The new order has to
    // show at the next touch without registering anything again.
    c->setLocalZOrder(1);
    // A z of 2 beats aboveA's 1 and also puts the node above its parent a, but it stays inside a's
    // subtree and so is still asked after b and belowB.
    belowA->setLocalZOrder(2);  // now above its sibling too
    touch(EventTouch::Phase::Began);
    EXPECT_EQ(log, (Log{"c began", "b newer began", "b began", "belowB began", "belowA began", "aboveA began",
                        "a began"}));
}

TEST_F(EventsTest, FixedPrioritiesBelowZeroComeFirstAndAboveZeroLast) {
    onNode(addNode(), touchLogger("node", false, false));
    // Registered out of numeric order, so that the expected ascending order, with the node's
    // listener between the negatives and the positives, can come only from the priorities.
    dispatcher().addEventListenerWithFixedPriority(touchLogger("+10", false, false), 10);
    dispatcher().addEventListenerWithFixedPriority(touchLogger("-1", false, false), -1);
    dispatcher().addEventListenerWithFixedPriority(touchLogger("+3", false, false), 3);
    dispatcher().addEventListenerWithFixedPriority(touchLogger("-5", false, false), -5);
    touch(EventTouch::Phase::Began);
    EXPECT_EQ(log, (Log{"-5 began", "-1 began", "node began", "+3 began", "+10 began"}));
}

TEST_F(EventsTest, NodeListenersPauseWithTheNodeAndGoWithItsCleanup) {
    Node* node = addNode();
    onNode(node, touchLogger("node", true, true));
    node->pause();
    press();
    EXPECT_TRUE(log.empty());
    node->resume();
    press();
    EXPECT_EQ(log, (Log{"node began", "node moved", "node ended"}));

    log.clear();
    node->removeFromParent(false);  // off the scene: not asked
    press();
    // Back on the scene first, so that the next removal has a parent to leave and runs with
    // cleanup.
    scene()->addChild(node);
    node->removeFromParent(true);
    scene()->addChild(node);  // the listener went with the cleanup
    press();
    EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, CancellingATouchTellsOnlyItsClaimer) {
    Node* bottom = addNode();
    Node* top = addNode();
    onNode(bottom, touchLogger("bottom", true, false));
    // It would swallow the touch, but it declines, so the bottom node is still asked, claims the
    // touch and alone hears the cancel.
    onNode(top, touchLogger("top", false, true));
    touch(EventTouch::Phase::Began);
    touch(EventTouch::Phase::Cancelled);
    EXPECT_EQ(log, (Log{"top began", "bottom began", "bottom cancelled"}));
}

TEST_F(EventsTest, CustomEventsReachListenersOfTheirNameInRegistrationOrder) {
    for (const char* name : {"first", "second", "third"})
        dispatcher().addCustomEventListener("reFreshItemBoard", [this, name](EventCustom* e) {
            // The text is added only when the event carries one, so "first" and "first:12" tell
            // the two dispatches apart.
            log.push_back(std::string(name) + (e->hasText() ? ":" + e->getText() : ""));
        });
    dispatcher().addCustomEventListener("other", [this](EventCustom*) { log.push_back("other"); });
    dispatcher().dispatchCustomEvent("reFreshItemBoard");
    dispatcher().dispatchCustomEvent("reFreshItemBoard", "12");
    // All three listeners hear the first event before any hears the second.
    EXPECT_EQ(log, (Log{"first", "second", "third", "first:12", "second:12", "third:12"}));
    EXPECT_EQ(dispatcher().countCustomEventListeners("reFreshItemBoard"), 3u);

    dispatcher().removeCustomEventListeners("reFreshItemBoard");
    log.clear();
    dispatcher().dispatchCustomEvent("reFreshItemBoard");
    // Shows that removing by name leaves the listeners of other names in place.
    dispatcher().dispatchCustomEvent("other");
    EXPECT_EQ(log, (Log{"other"}));
    EXPECT_EQ(dispatcher().countCustomEventListeners("reFreshItemBoard"), 0u);
}

TEST_F(EventsTest, ListenersChangedDuringADispatchTakeEffectSafely) {
    EventListenerCustom* later = nullptr;
    EventListenerCustom* self = nullptr;
    // Captures by reference because `self` and `later` get their values only after this lambda is
    // made; both are set before the first dispatch.
    self = dispatcher().addCustomEventListener("e", [&](EventCustom*) {
        log.push_back("self");
        dispatcher().removeEventListener(self);   // removes itself while running
        dispatcher().removeEventListener(later);  // and one not reached yet
        dispatcher().addCustomEventListener("e", [this](EventCustom*) { log.push_back("added"); });
    });
    later = dispatcher().addCustomEventListener("e", [this](EventCustom*) { log.push_back("later"); });
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(log, (Log{"self"}));  // the one added waits for the next dispatch
    dispatcher().dispatchCustomEvent("e");
    // The log was not cleared: "self" is left from the first dispatch, and the second adds "added"
    // alone.
    EXPECT_EQ(log, (Log{"self", "added"}));
}

TEST_F(EventsTest, NodeCustomListenersPauseWithTheNode) {
    Node* node = addNode();
    auto* listener = EventListenerCustom::create("e", [this](EventCustom*) { log.push_back("node"); });
    onNode(node, listener);
    node->pause();
    dispatcher().dispatchCustomEvent("e");
    node->resume();
    dispatcher().dispatchCustomEvent("e");
    // Two dispatches but one line: the event sent during the pause is dropped, not kept for the
    // resume.
    EXPECT_EQ(log, (Log{"node"}));
}

// What a node knows of its listeners must follow removals one by one, removals put off by a
// dispatch, and listeners added after all of them went.
TEST_F(EventsTest, ANodesListenersAreFoundAfterSomeLeftAndOthersCame) {
    Node* node = addNode();
    auto* first = touchLogger("first", false, false);
    onNode(node, first);
    onNode(node, touchLogger("second", false, false));
    dispatcher().removeEventListener(first);
    node->pause();
    press();
    EXPECT_TRUE(log.empty()) << "the one left pauses";
    node->resume();
    press();
    // One line for two presses: the paused one left nothing, and the listener declines, so no move
    // or end follows.
    EXPECT_EQ(log, (Log{"second began"}));

    // Removed from inside a dispatch: the removal waits for its end, the node's cleanup does not.
    log.clear();
    auto* quitter = EventListenerCustom::create("e", [&](EventCustom*) {
        // Takes away the running listener and the "second" touch logger together, so neither the
        // repeated event nor the press below adds a line.
        dispatcher().removeEventListenersForTarget(node);
        log.push_back("quit");
    });
    onNode(node, quitter);
    dispatcher().dispatchCustomEvent("e");
    dispatcher().dispatchCustomEvent("e");
    press();
    EXPECT_EQ(log, (Log{"quit"}));

    log.clear();
    onNode(node, touchLogger("new", false, false));
    // The pause has to reach a listener added after the node had lost all of its earlier ones;
    // otherwise "new began" would appear twice.
    node->pause();
    press();
    node->resume();
    press();
    EXPECT_EQ(log, (Log{"new began"}));
    node->removeFromParent(true);
    scene()->addChild(node);
    press();
    EXPECT_EQ(log, (Log{"new began"})) << "gone with the cleanup";
}

}  // namespace
