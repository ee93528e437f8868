/*
 * Checks scene-graph nodes by building small trees, stepping frames and comparing what the nodes
 * report. Nodes mostly hang under the fixture's running scene, because actions, timers and sorting
 * advance there frame by frame. Draw order is checked in two ways: from a parent's child list
 * after a frame, and from a log that the drawing nodes write while a recording renderer walks the
 * scene. The transform and cascade tests step no frames; they read their results straight after
 * the setters.
 */
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "unit/core_fixture.h"
#include "unit/recording_renderer.h"

using namespace eng;

namespace {

// Records its name when drawn.
class Probe : public Node {
  public:
    static Probe* create(const std::string& name, std::vector<std::string>* log) {
        return createAutoreleased<Probe>(name, log);
    }
    bool init(const std::string& name, std::vector<std::string>* log) {
        setName(name);
        log_ = log;
        return true;
    }
    // Uses the log without a null check, so a probe made with a null log may be stepped through
    // frames but must not be drawn.
    void draw(Renderer&, const AffineTransform&) override { log_->push_back(getName()); }

  private:
    // Borrowed from the test; the vector has to outlive the last draw.
    std::vector<std::string>* log_ = nullptr;
};

using NodeTest = CoreTest;

// Turns a child list into names, so that a failed comparison prints a readable order instead of
// pointers.
std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n->getName());
    return out;
}

// The children arrive as b (1), a (0), c (0) and under (-1). Sorting by z gives under, a, c, b,
// where a precedes c because it came first.
TEST_F(NodeTest, ChildrenDrawByZThenArrivalWithNegativeZBelowTheParent) {
    std::vector<std::string> drawn;
    Probe* parent = Probe::create("parent", &drawn);
    scene()->addChild(parent);
    parent->addChild(Probe::create("b", &drawn), 1);
    parent->addChild(Probe::create("a", &drawn), 0);
    parent->addChild(Probe::create("c", &drawn), 0);
    parent->addChild(Probe::create("under", &drawn), -1);
    Node* a = parent->getChildByName("a");
    a->addChild(Probe::create("a's child", &drawn));

    // A frame without a renderer draws nothing, but leaves the children in draw order all the same.
    frames(1);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"under", "a", "c", "b"}));
    // The log shows what the child list can't: the parent draws itself after its negative children
    // and before the rest, and a's child follows a directly, before a's next sibling.
    RecordingRenderer renderer;
    renderer.record(*scene());
    EXPECT_EQ(drawn, (std::vector<std::string>{"under", "parent", "a", "a's child", "c", "b"}));

    // A new z re-sorts; equal z keeps the order of arrival, not of the change.
    a->setLocalZOrder(1);
    parent->getChildByName("c")->setLocalZOrder(1);
    frames(1);
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"under", "b", "a", "c"}));
    drawn.clear();
    renderer.record(*scene());
    EXPECT_EQ(drawn, (std::vector<std::string>{"under", "parent", "b", "a", "a's child", "c"}));
}

// Frames without a renderer sort only after something changed; what changed out of sight still counts.
TEST_F(NodeTest, HiddenNodesAndANewSceneAreInDrawOrderOnceShown) {
    Node* hidden = addNode();
    hidden->setVisible(false);
    // Settles the scene first, so the additions below are the pending change while the node is
    // hidden.
    frames(1);
    hidden->addChild(Probe::create("high", nullptr), 2);
    hidden->addChild(Probe::create("low", nullptr), 1);
    frames(1);
    // A node destroyed while its children wait out of order leaves nothing behind for later sorts.
    {
        RefPtr<Node> gone(Node::create());
        // Added as 2 then 1, so this list is still unsorted when its parent goes.
        gone->addChild(Node::create(), 2);
        gone->addChild(Node::create(), 1);
    }
    frames(1);
    // Nothing is added or re-ordered from here on, so the sorted result must come from the changes
    // made while hidden.
    hidden->setVisible(true);
    frames(1);
    EXPECT_EQ(names(hidden->getChildren()), (std::vector<std::string>{"low", "high"}));

    RefPtr<Scene> next(Scene::create());  // kept past the frames before it runs
    next->addChild(Probe::create("top", nullptr), 2);
    next->addChild(Probe::create("bottom", nullptr), 1);
    // The new scene isn't running yet during this frame; its children are expected in order only
    // after the switch.
    frames(1);
    Director::getInstance()->replaceScene(next.get());
    frames(1);
    EXPECT_EQ(names(next->getChildren()), (std::vector<std::string>{"bottom", "top"}));
}

TEST_F(NodeTest, ChildrenAreFoundByNameAndTag) {
    Node* parent = addNode();
    Node* tagged = Node::create();
    Node* named = Probe::create("", nullptr);
    // The third argument is either a tag or a name, chosen by its type; the name given here is the
    // one the lookups below find.
    parent->addChild(tagged, 3, 42);
    parent->addChild(named, 0, "shadow");
    EXPECT_EQ(parent->getChildByTag(42), tagged);
    EXPECT_EQ(tagged->getLocalZOrder(), 3);
    EXPECT_EQ(parent->getChildByName("shadow"), named);
    EXPECT_EQ(parent->getChildByName<Probe*>("shadow"), named);
    EXPECT_EQ(parent->getChildByName<Probe*>("missing"), nullptr);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(tagged->getParent(), parent);
    EXPECT_EQ(tagged->getScene(), scene());

    parent->removeChildByTag(42);
    parent->removeChildByName("shadow");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemovingWithCleanupStopsActionsTimersAndListenersOfTheSubtree) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        Node* node = addNode();
        Node* child = Node::create();
        node->addChild(child);
        // Keeps the node alive while it has no parent. The matching release comes after the scene
        // has taken it back.
        node->retain();
        int fired = 0;
        child->runAction(MoveBy::create(1, {60, 0}));
        child->schedule([&](float) { ++fired; }, 0.1f, "k");
        RefPtr<EventListenerTouchOneByOne> listener(EventListenerTouchOneByOne::create());
        // Tied to the child, not to the removed node, so its state shows whether cleanup goes down
        // the subtree.
        director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener.get(), child);

        frames(3);
        node->removeFromParent(cleanup);
        EXPECT_FALSE(child->isRunning());
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(child->isScheduled("k"), !cleanup);
        EXPECT_EQ(listener->isRegistered(), !cleanup);
        frames(30);  // off the scene nothing moves
        EXPECT_NEAR(child->getPositionX(), 3, 1e-4);
        EXPECT_EQ(fired, 0);

        scene()->addChild(node);  // back on the scene, whatever was kept goes on
        node->release();
        frames(3);
        EXPECT_EQ(fired, cleanup ? 0 : 1);
        EXPECT_NEAR(child->getPositionX(), cleanup ? 3 : 6, 1e-4);
        // Takes the subtree off the scene before `fired`, which the timer lambda refers to, goes
        // out of scope.
        node->removeFromParent();
    }
}

// The tree is built before it joins, and just its top is added or removed, so the grandchild's
// state shows that the change travels down. Leaving without cleanup still ends the running state.
TEST_F(NodeTest, EnteringAndLeavingTheSceneReachesTheWholeSubtree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    EXPECT_FALSE(grandchild->isRunning());
    scene()->addChild(parent);
    EXPECT_TRUE(grandchild->isRunning());
    parent->removeFromParent(false);
    EXPECT_FALSE(grandchild->isRunning());
}

// One node directly under the scene, and where a point of its own space must land in the world.
struct TransformCase {
    const char* name;
    Vec2 position, anchor;
    Size size;
    float rotation, scaleX, scaleY;
    bool ignoreAnchor;
    Vec2 local, world;
};

TEST_F(NodeTest, TransformsPlaceLocalPointsInTheParent) {
    // The rule behind the rows is world = position + rotate(scale * (local - anchor * size)).
    // Scaling about the anchor: (20, 20) - (10, 10) = (10, 10), times (2, 3) is (20, 30), plus
    // (50, 50) is (70, 80). A clockwise quarter turn takes (x, y) to (y, -x).
    const TransformCase cases[] = {
        {"anchor at the centre", {100, 50}, {0.5f, 0.5f}, {40, 20}, 0, 1, 1, false, {0, 0}, {80, 40}},
        {"anchor moves the pivot", {100, 50}, {1, 1}, {40, 20}, 0, 1, 1, false, {40, 20}, {100, 50}},
        {"ignored anchor: position is the corner",
         {100, 50},
         {0.5f, 0.5f},
         {40, 20},
         0,
         1,
         1,
         true,
         {0, 0},
         {100, 50}},
        {"rotation is clockwise", {0, 0}, {0, 0}, {10, 10}, 90, 1, 1, false, {10, 0}, {0, -10}},
        {"rotation about the anchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 90, 1, 1, false, {20, 10}, {50, 40}},
        {"negative x scale mirrors", {50, 0}, {0.5f, 0}, {20, 10}, 0, -1, 1, false, {0, 0}, {60, 0}},
        {"scale about the anchor", {50, 50}, {0.5f, 0.5f}, {20, 20}, 0, 2, 3, false, {20, 20}, {70, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.size);
        node->setRotation(c.rotation);
        node->setScale(c.scaleX, c.scaleY);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x, 1e-4);
        EXPECT_NEAR(world.y, c.world.y, 1e-4);
    }
}

TEST_F(NodeTest, NodeAndWorldSpaceRoundTripThroughNestedTransforms) {
    Node* parent = addNode();
    parent->setPosition(124, 400);
    parent->setContentSize({392, 392});
    parent->setAnchorPoint({0.5f, 0.5f});
    parent->setRotation(-25);
    // Uneven, mirrored scale above a rotated child makes the combined transform skewed, so undoing
    // rotation and scale separately wouldn't be enough for the inverse.
    parent->setScale(0.8f, -1.2f);
    Node* child = Node::create();
    child->setPosition(30, -12);
    child->setContentSize({96, 96});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setRotation(140);
    child->setScale(1.7f);
    parent->addChild(child);

    for (Vec2 p : {Vec2(0, 0), Vec2(320, 694), Vec2(-40.5f, 1200)}) {
        Vec2 back = child->convertToWorldSpace(child->convertToNodeSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        // The AR pair measures from the anchor point instead of the content's corner.
        Vec2 backAR = child->convertToWorldSpaceAR(child->convertToNodeSpaceAR(p));
        EXPECT_NEAR(backAR.x, p.x, 1e-3);
        EXPECT_NEAR(backAR.y, p.y, 1e-3);
    }
    // The anchor point is where the position puts it, in the parent's space.
    Vec2 anchorInParent = parent->convertToNodeSpace(child->convertToWorldSpaceAR({0, 0}));
    EXPECT_NEAR(anchorInParent.x, 30, 1e-3);
    EXPECT_NEAR(anchorInParent.y, -12, 1e-3);
}

// A quarter turn about the centre (100, 100) makes the 40 x 20 content 20 wide and 40 high, so the
// box starts at (100 - 10, 100 - 20) = (90, 80).
TEST_F(NodeTest, BoundingBoxCoversTheTransformedContent) {
    Node* node = addNode();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    node->setRotation(90);
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 90, 1e-4);
    EXPECT_NEAR(box.getMinY(), 80, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);
}

// Displayed values multiply down the tree: 128 * 128 / 255 is 64 for the child, and a grandchild
// at full opacity shows the same 64. Colours do so per channel.
TEST_F(NodeTest, OpacityAndColourCascadeDownUnlessTurnedOff) {
    Node* parent = addNode();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    Node* late = Node::create();
    child->addChild(late);  // joins with what is displayed above it
    EXPECT_EQ(late->getDisplayedOpacity(), 64);

    parent->setColor({255, 128, 0});
    child->setColor({128, 255, 255});
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(128, 128, 0));

    // The switch governs what a node hands to its children, not what it takes from above.
    child->setCascadeOpacityEnabled(false);
    child->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);  // still takes from its parent
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::white());

    child->setCascadeOpacityEnabled(true);
    // The change has to pass through the re-enabled child: 255 * 128 / 255 = 128.
    parent->setOpacity(255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
}

}  // namespace
