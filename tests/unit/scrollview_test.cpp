/*
 * Drives a horizontal ScrollView with simulated drags and frame time, then checks where its inner
 * container ends up and what gets drawn. Each test builds its view through strip(), which puts it
 * in the scene, and turns bounce and inertia on or off so that only the motion under test acts.
 * The container's x runs from 0 at the start down to kLeftmost at the far end, so scrolling
 * forward makes it more negative. Drawing is checked through a RecordingRenderer that captures
 * scissor rectangles and vertices.
 */
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "recording_renderer.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {

// The house-ad strip: 595 x 119 visible, anchored at its centre at (320, 300), five entries wide.
class ScrollTest : public EngineTest {
  protected:
    ScrollView* strip(bool bounce = true, bool inertia = true) {
        ScrollView* s = ScrollView::create();
        s->setDirection(ScrollView::Direction::Horizontal);
        s->setBounceEnabled(bounce);
        s->setInertiaScrollEnabled(inertia);
        s->setScrollBarEnabled(false);
        s->setContentSize({595, 119});
        s->setInnerContainerSize({15 + 130 * 8, 119});
        s->setAnchorPoint({0.5f, 0.5f});
        s->setPosition(320, 300);
        scene()->addChild(s, 10000);
        return s;
    }
    // 595 - 1055 = -460, the lowest x at which the container still fills the view.
    static constexpr float kLeftmost = 595 - (15 + 130 * 8);  // container x with its right edge in view
};

}  // namespace

TEST_F(ScrollTest, StartsAtTheTopLeftAndKeepsChildrenInTheContainer) {
    ScrollView* s = strip();
    EXPECT_EQ(s->getInnerContainerPosition(), Vec2(0, 0));
    Node* icon = Node::create();
    s->addChild(icon, 10, "0");
    EXPECT_EQ(icon->getParent(), s->getInnerContainer());
    EXPECT_EQ(s->getChildByName("0"), icon);
    s->removeChild(icon);
    EXPECT_EQ(s->getChildByName("0"), nullptr);
    // Both dimensions are below the view's, so each is raised: 100 x 50 becomes 595 x 119.
    s->setInnerContainerSize({100, 50});  // never smaller than the view
    EXPECT_EQ(s->getInnerContainerSize(), Size(595, 119));
}

TEST_F(ScrollTest, DragsAlongItsDirectionOnly) {
    // With bounce and inertia off, the container follows the finger one to one and stays put on
    // release, so positions can be checked directly.
    ScrollView* s = strip(false, false);
    drag({500, 300}, {300, 340}, 0.3);
    EXPECT_NEAR(s->getInnerContainerPosition().x, -200, 1e-3);
    EXPECT_EQ(s->getInnerContainerPosition().y, 0);
    // Without bounce it stops at the edges.
    drag({100, 300}, {600, 300}, 0.3);
    // From -200 a drag of +500 would reach 300; it is clamped to 0.
    EXPECT_EQ(s->getInnerContainerPosition().x, 0);
    drag({600, 300}, {30, 300}, 0.3);
    drag({600, 300}, {30, 300}, 0.3);
    EXPECT_EQ(s->getInnerContainerPosition().x, kLeftmost);
    // A touch outside the view moves nothing.
    drag({320, 500}, {100, 500}, 0.3);
    EXPECT_EQ(s->getInnerContainerPosition().x, kLeftmost);
}

TEST_F(ScrollTest, BouncesBackFromPastAnEdge) {
    // Inertia is off, so after the release only the bounce moves the container.
    ScrollView* s = strip(true, false);
    drag({100, 300}, {300, 300}, 0.3);
    const float pulled = s->getInnerContainerPosition().x;
    EXPECT_NEAR(pulled, 100, 1e-3);  // half the finger's way past the edge
    advance(0.15);
    EXPECT_GT(s->getInnerContainerPosition().x, 0);
    EXPECT_LT(s->getInnerContainerPosition().x, pulled);
    // 0.4 seconds after the release the container must be at exactly 0, not merely close to it.
    advance(0.25);
    EXPECT_EQ(s->getInnerContainerPosition().x, 0);
    EXPECT_FALSE(s->isScrolling());
}

TEST_F(ScrollTest, AFlickCoastsAndSlowsDown) {
    ScrollView* s = strip(true, true);
    drag({400, 300}, {300, 300}, 0.1);  // 1000 points a second
    const float released = s->getInnerContainerPosition().x;
    advance(0.2);
    const float coasted = s->getInnerContainerPosition().x;
    EXPECT_LT(coasted, released - 50);
    advance(0.2);
    EXPECT_LT(s->getInnerContainerPosition().x - coasted, 0);
    // Both distances are negative, so the greater one is the shorter: the second 0.2 seconds must
    // cover less ground than the first.
    EXPECT_GT(s->getInnerContainerPosition().x - coasted, coasted - released);  // slower now
    advance(3);
    EXPECT_FALSE(s->isScrolling());
    EXPECT_GE(s->getInnerContainerPosition().x, kLeftmost);

    // Flung hard at the edge: it comes to rest inside the bounds.
    drag({600, 300}, {30, 300}, 0.05);
    // With bounce on the container may pass the edge on the way, so only its resting place is
    // checked.
    advance(3);
    EXPECT_FALSE(s->isScrolling());
    EXPECT_NEAR(s->getInnerContainerPosition().x, kLeftmost, 1e-3);
}

TEST_F(ScrollTest, IgnoresTouchesWhileHiddenAndCutsDrawingToTheView) {
    ScrollView* s = strip();
    s->setVisible(false);
    drag({500, 300}, {300, 300}, 0.3);
    EXPECT_EQ(s->getInnerContainerPosition().x, 0);
    s->setVisible(true);

    RecordingRenderer renderer;
    renderer.record(*scene());
    // One scissor and one pop: a clip left in place would also cut whatever is drawn after the
    // view.
    ASSERT_EQ(renderer.scissors.size(), 1u);
    EXPECT_EQ(renderer.scissorPops, 1);
    const Rect& cut = renderer.scissors[0];
    // The anchor is the centre, so the left edge is 320 - 297.5 = 22.5 and the lower bound in y is
    // 300 - 59.5 = 240.5.
    EXPECT_NEAR(cut.getMinX(), 320 - 595 / 2.f, 1e-3);
    EXPECT_NEAR(cut.getMinY(), 300 - 119 / 2.f, 1e-3);
    EXPECT_NEAR(cut.size.width, 595, 1e-3);
    EXPECT_NEAR(cut.size.height, 119, 1e-3);
}

TEST_F(ScrollTest, ScrollBarShowsWhichPartIsInView) {
    ScrollView* s = strip(false, false);
    s->setScrollBarEnabled(true);
    RecordingRenderer renderer;
    renderer.record(*scene());
    // The view has no children here, so the single draw is the bar itself.
    ASSERT_EQ(renderer.draws.size(), 1u);
    float left = 1e9f, right = -1e9f;
    for (const Vertex& v : renderer.draws[0].vertices) {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
    }
    const float viewLeft = 320 - 595 / 2.f;
    EXPECT_NEAR(left - viewLeft, 0, 0.5);
    // The bar's length is to the view as the view is to the container: 595 * 595 / 1055, about
    // 335.6.
    EXPECT_NEAR(right - left, 595.f * 595 / (15 + 130 * 8), 0.5);
    s->setInnerContainerPosition({kLeftmost, 0});
    renderer.record(*scene());
    float end = -1e9f;
    for (const Vertex& v : renderer.draws[0].vertices) end = std::max(end, v.position.x);
    // With the container at its far end, the bar's right end meets the view's right edge at 617.5.
    EXPECT_NEAR(end, viewLeft + 595, 0.5);
}
