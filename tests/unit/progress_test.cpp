/*
 * Checks the outline a ProgressTimer computes for a percentage, the triangles it draws from it and
 * the actions that move the percentage over time. Outlines are in fractions of the sprite, from 0
 * to 1 on both axes, while drawn vertices are in points. Each test gets its timer from the
 * fixture, sets type, midpoint and rate, then the percentage, and reads getShape() or records a
 * draw. The action test instead steps game time with advance().
 */
#include <gtest/gtest.h>

#include "engine/actions/ProgressActions.h"
#include "engine/nodes/ProgressTimer.h"
#include "recording_renderer.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {

class ProgressTest : public EngineTest {
  protected:
    // Builds a timer on a 40 by 20 sprite. It is added to the scene before it is returned, so
    // advance() can reach the actions run on it.
    ProgressTimer* timer() {
        RefPtr<Texture2D> texture = Texture2D::createEmpty(40, 20);
        ProgressTimer* t = ProgressTimer::create(Sprite::createWithTexture(texture.get()));
        scene()->addChild(t);
        return t;
    }
};

// Shoelace area of a closed outline.
double area(const std::vector<Vec2>& p) {
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // The modulo joins the last point back to the first. The absolute value below makes the
        // result independent of the winding direction.
        const Vec2 &a = p[i], &b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::abs(sum) / 2;
}

// Compares point by point, so the starting point and the winding count too. A wrong size leaves
// this helper before the loop can index out of range, but the calling test carries on.
void expectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5) << what << " point " << i;
    }
}

}  // namespace

TEST_F(ProgressTest, BarGrowsFromItsMidpointByItsChangeRate) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        bool reverse;
        float percent;
        Rect shown;
    };
    // The expected size on each axis is 1 - rate * (1 - percent / 100), and the start is midpoint
    // * (1 - size). From the right at 30 percent the width is 0.3 and the start 0.7. At half rate
    // and 0 percent the height is still 0.5, since only half of it depends on the percentage.
    const Case cases[] = {
        {"from the left", {0, 0}, {1, 0}, false, 30, Rect(0, 0, 0.3f, 1)},
        {"from the right", {1, 0}, {1, 0}, false, 30, Rect(0.7f, 0, 0.3f, 1)},
        {"reversed from the left", {0, 0}, {1, 0}, true, 30, Rect(0.7f, 0, 0.3f, 1)},
        {"from the centre", {0.5f, 0.5f}, {1, 1}, false, 50, Rect(0.25f, 0.25f, 0.5f, 0.5f)},
        {"from the bottom, half rate", {0, 0}, {0, 0.5f}, false, 0, Rect(0, 0, 1, 0.5f)},
        {"full", {0, 0}, {1, 0}, false, 100, Rect(0, 0, 1, 1)},
    };
    ProgressTimer* t = timer();
    t->setType(ProgressTimer::Type::Bar);
    for (const Case& c : cases) {
        // The same timer serves all cases, so each one sets every property that varies; otherwise
        // a case would inherit the reverse flag of the one before.
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percent);
        const Rect& r = c.shown;
        expectPoints(t->getShape(),
                     {{r.getMinX(), r.getMinY()},
                      {r.getMaxX(), r.getMinY()},
                      {r.getMaxX(), r.getMaxY()},
                      {r.getMinX(), r.getMaxY()}},
                     c.what);
    }
    t->setMidpoint({0, 0});
    t->setBarChangeRate({1, 0});
    t->setPercentage(0);
    // At full rate nothing is left at 0 percent, and the outline is empty rather than four points
    // on a line.
    EXPECT_TRUE(t->getShape().empty());
}

TEST_F(ProgressTest, RadialSweepsClockwiseFromTwelveOrBackwardsWhenReversed) {
    ProgressTimer* t = timer();
    EXPECT_EQ(t->getType(), ProgressTimer::Type::Radial);
    t->setPercentage(25);
    // The outline starts at the centre, goes to twelve o'clock and then round the border. A
    // quarter passes the corner (1,1) and ends at (1,0.5); reversed, it is mirrored about x = 0.5.
    expectPoints(t->getShape(), {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}, "quarter");
    t->setReverseDirection(true);
    expectPoints(t->getShape(), {{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}, "reversed quarter");
    t->setReverseDirection(false);
    // These percentages are multiples of 12.5, so the sweep ends on a corner or the middle of an
    // edge, and the area equals the fraction shown. Between those points angle and area do not
    // grow at the same pace.
    for (float percent : {12.5f, 50.f, 62.5f, 100.f}) {
        t->setPercentage(percent);
        EXPECT_NEAR(area(t->getShape()), percent / 100, 1e-5) << percent;
    }
    t->setPercentage(0);
    EXPECT_TRUE(t->getShape().empty());
    t->setPercentage(150);
    EXPECT_EQ(t->getPercentage(), 100);
    t->setPercentage(-5);
    EXPECT_EQ(t->getPercentage(), 0);
}

TEST_F(ProgressTest, DrawsThePartOfTheSpriteItShows) {
    ProgressTimer* t = timer();
    EXPECT_EQ(t->getContentSize(), Size(40, 20));
    t->setType(ProgressTimer::Type::Bar);
    t->setMidpoint({0, 0});
    t->setBarChangeRate({1, 0});
    t->setPercentage(25);
    // With the anchor at the lower left the drawn part starts at x = 0, so the largest x found
    // below is its width.
    t->setAnchorPoint({0, 0});
    RecordingRenderer renderer;
    renderer.record(*t);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].texture, t->getSprite()->getTexture());
    EXPECT_NEAR(renderer.area(), 10 * 20, 1e-3);
    float maxX = 0, maxU = 0;
    for (const Vertex& v : renderer.draws[0].vertices) {
        // At 25 percent of 40 points the bar ends at x = 10. The texture must be cut at u = 0.25
        // as well, or the whole picture would be squeezed into that width.
        maxX = std::max(maxX, v.position.x);
        maxU = std::max(maxU, v.texCoord.x);
    }
    EXPECT_FLOAT_EQ(maxX, 10);
    EXPECT_FLOAT_EQ(maxU, 0.25f);
}

TEST_F(ProgressTest, ProgressActionsMoveThePercentageInGameTime) {
    ProgressTimer* t = timer();
    t->setPercentage(20);
    t->runAction(ProgressTo::create(0.5f, 70));
    advance(0.25);
    // From 20 to 70 in half a second is 100 percent a second, so a quarter second gives 45 and the
    // tolerance of 4 allows 0.04 seconds of late start.
    EXPECT_NEAR(t->getPercentage(), 45, 4);  // the action starts in the frame after it is run
    advance(0.5);
    EXPECT_FLOAT_EQ(t->getPercentage(), 70);

    // Starts at the given 100, not at the 70 the timer has reached.
    t->runAction(ProgressFromTo::create(0.2f, 100, 0));
    advance(0.5);
    EXPECT_FLOAT_EQ(t->getPercentage(), 0);

    Node* plain = Node::create();
    scene()->addChild(plain);
    plain->runAction(ProgressTo::create(0.1f, 50));
    advance(0.2);  // runs out without a timer to drive
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}
