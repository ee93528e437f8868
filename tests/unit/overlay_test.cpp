/*
 * Checks the overlay, a node the director draws, updates and offers touches to apart from the
 * scene. The fixture gives the director a recording renderer and keeps a plain pointer to it, so a
 * test can run frames and then read the draws back. Touch listeners write their names into a
 * shared log, and one flag decides whether they claim the touch.
 */
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/nodes/DrawNode.h"
#include "unit/core_fixture.h"
#include "unit/recording_renderer.h"

using namespace eng;
using Log = std::vector<std::string>;

namespace {

// A node that counts the time it is given and draws one triangle in its colour.
class Ticking : public DrawNode {
  public:
    static Ticking* create(float red) {
        Ticking* node = createAutoreleased<Ticking>();
        node->drawTriangle({0, 0}, {10, 0}, {0, 10}, {red, 0, 0, 1});
        return node;
    }
    void update(float dt) override { seconds += dt; }
    float seconds = 0;
};

class OverlayTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        auto renderer = std::make_unique<RecordingRenderer>();
        recorder = renderer.get();
        // The director owns the renderer from here on, so `recorder` may be used just until
        // TearDown sets another one.
        director()->setRenderer(std::move(renderer));
    }
    void TearDown() override {
        CoreTest::TearDown();
        director()->setRenderer(nullptr);
    }
    EventListenerTouchOneByOne* listener(const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        // The name is copied into the closure, but `claims` is read through `this` at touch time,
        // so a test can make listeners that are already registered start swallowing.
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            return claims;
        };
        return l;
    }
    // The red channel of each draw of the last frame, in order.
    std::vector<int> drawnReds() {
        std::vector<int> reds;
        // One vertex is enough because each triangle has a single colour; a red of 0.2 comes back
        // as 0.2 * 255 = 51.
        for (const auto& d : recorder->draws) reds.push_back(d.vertices.at(0).color.r);
        return reds;
    }

    RecordingRenderer* recorder = nullptr;
    Log log;
    bool claims = false;
};

}  // namespace

TEST_F(OverlayTest, DrawsOverTheSceneAndKeepsItsOwnTimeWhileStopped) {
    Ticking* sceneNode = Ticking::create(0.2f);
    scene()->addChild(sceneNode, 1000);  // however high the scene's draw order, the overlay is above
    sceneNode->scheduleUpdate();
    Ticking* overlay = Ticking::create(1);
    // Unlike the scene node, this one is not scheduled for updates, so the time it counts comes
    // from being the overlay.
    director()->setOverlay(overlay);
    const std::vector<int> sceneThenOverlay{51, 255};

    frames(5);
    recorder->draws.clear();
    frames(1);
    EXPECT_EQ(drawnReds(), sceneThenOverlay);
    EXPECT_NEAR(overlay->seconds, 0.1f, 1e-5);

    director()->stopAnimation();
    // With the frame below this makes 60 frames of 1/60 s: one second on top of the overlay's 0.1
    // s.
    frames(59);
    recorder->draws.clear();
    frames(1);
    EXPECT_NEAR(sceneNode->seconds, 0.1f, 1e-5);  // the scene's time stands still
    EXPECT_NEAR(overlay->seconds, 1.1f, 1e-4);
    EXPECT_EQ(drawnReds(), sceneThenOverlay) << "the still scene is drawn under the overlay";

    director()->setOverlay(nullptr);
    recorder->draws.clear();
    frames(1);
    EXPECT_TRUE(recorder->draws.empty()) << "stopped without an overlay: nothing is drawn";
}

TEST_F(OverlayTest, OverlayListenersComeBeforeEveryOtherListener) {
    Node* overlay = Node::create();
    Node* overlayChild = Node::create();
    overlay->addChild(overlayChild, 1);
    director()->setOverlay(overlay);
    Node* sceneNode = addNode();
    sceneNode->setLocalZOrder(1000);
    EventDispatcher& events = director()->getEventDispatcher();
    // The overlay's listeners are registered last, so the expected order cannot come from the
    // order of registration.
    events.addEventListenerWithFixedPriority(listener("fixed -100"), -100);
    events.addEventListenerWithSceneGraphPriority(listener("scene"), sceneNode);
    events.addEventListenerWithSceneGraphPriority(listener("overlay"), overlay);
    events.addEventListenerWithSceneGraphPriority(listener("overlay child"), overlayChild);

    Touch finger(0, {5, 5});
    events.dispatchTouch(EventTouch::Phase::Began, &finger);
    EXPECT_EQ(log, (Log{"overlay child", "overlay", "fixed -100", "scene"}));

    claims = true;
    log.clear();
    events.dispatchTouch(EventTouch::Phase::Began, &finger);
    events.dispatchTouch(EventTouch::Phase::Ended, &finger);
    EXPECT_EQ(log, (Log{"overlay child"})) << "a swallowing overlay hides the touch from the game";

    // Removed, its listeners go with it.
    director()->setOverlay(nullptr);
    log.clear();
    // `claims` is still true, so the first listener asked swallows the touch and "scene" stays out
    // of the log.
    events.dispatchTouch(EventTouch::Phase::Began, &finger);
    events.dispatchTouch(EventTouch::Phase::Ended, &finger);
    EXPECT_EQ(log, (Log{"fixed -100"}));
}

TEST_F(OverlayTest, ResetDropsTheOverlay) {
    // The test's own reference keeps the node alive, so it can still be inspected after the
    // director lets go of it.
    RefPtr<Ticking> overlay = Ticking::create(1);
    director()->setOverlay(overlay.get());
    EXPECT_TRUE(overlay->isRunning());
    director()->reset();
    EXPECT_EQ(director()->getOverlay(), nullptr);
    EXPECT_FALSE(overlay->isRunning());
}
