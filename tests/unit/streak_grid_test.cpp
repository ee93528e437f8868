/*
 * Checks the trail that follows a moving node and the grid of tiles that shrinks its children
 * away. The streak tests set a position, run frames and then look at the recorded points or at the
 * triangles a RecordingRenderer collects. A position has to be set before the frames that are to
 * record it. The tile tests build on one another: first the plain function tileScale, then an
 * action whose tiles must match that function, then the action at work in a scene, drawn halfway
 * and gone at the end.
 */
#include <gtest/gtest.h>

#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/GridActions.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/NodeGrid.h"
#include "recording_renderer.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {
// Runs streaks in the test's scene, where frames and advance move them on.
class StreakTest : public EngineTest {
  protected:
    // The caller gets a borrowed pointer: the scene holds the streak as its child. The local
    // reference to the texture ends with this function.
    MotionStreak* streak(float fade, float minSegment, float stroke) {
        RefPtr<Texture2D> texture = Texture2D::createEmpty(4, 4);
        MotionStreak* s =
            MotionStreak::create(fade, minSegment, stroke, Color3B(247, 245, 209), texture.get());
        scene()->addChild(s);
        return s;
    }
};
}  // namespace

TEST_F(StreakTest, RecordsTheHeadEveryMinimumSegmentAndFadesPointsOut) {
    MotionStreak* s = streak(0.2f, 5, 30);
    frames(3);
    EXPECT_EQ(s->getPoints().size(), 1u);  // still: one point
    s->setPosition(3, 0);
    frames(1);
    EXPECT_EQ(s->getPoints().size(), 1u);  // under the minimum segment
    // The distance counts from the last recorded point at 0, not from the last position: 3 was too
    // short, 6 is past the minimum of 5.
    s->setPosition(6, 0);
    frames(1);
    ASSERT_EQ(s->getPoints().size(), 2u);
    EXPECT_EQ(s->getPoints().back().position, Vec2(6, 0));
    // 0.25 s is more than the fade time of 0.2 s. The point under the node stays all the same,
    // though the node has stood still for that long.
    advance(0.25);
    ASSERT_EQ(s->getPoints().size(), 1u);  // older than the fade time: gone
    EXPECT_EQ(s->getPoints()[0].position, Vec2(6, 0));
    s->reset();
    EXPECT_TRUE(s->getPoints().empty());
}

TEST_F(StreakTest, DrawsABandInItsParentsSpaceFadingWithAge) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    scene()->addChild(parent);
    RefPtr<Texture2D> texture = Texture2D::createEmpty(4, 4);
    MotionStreak* s = MotionStreak::create(1, 0, 10, Color3B::white(), texture.get());
    parent->addChild(s);
    s->setScale(3);  // its own transform does not apply to the trail
    // This frame lays the first point at the parent's origin; without it the trail would have no
    // tail to start from.
    frames(1);
    s->setPosition(50, 0);
    frames(30);  // the first point is half a second old
    RecordingRenderer renderer;
    renderer.record(*scene());
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].texture, texture.get());
    // Length 50 times stroke 10. Had the scale of 3 reached the trail, the area would be far
    // larger.
    EXPECT_NEAR(renderer.area(), 50 * 10, 1e-2);
    const Vertex& oldest = renderer.draws[0].vertices[0];
    // The parent's 100 plus the point's own 0; the band's edges lie half the stroke, 5, to either
    // side of it.
    EXPECT_NEAR(oldest.position.x, 100, 1e-4);
    EXPECT_NEAR(std::abs(oldest.position.y - 100), 5, 1e-4);
    EXPECT_NEAR(oldest.color.a, 128, 5);  // half faded
    // The newest point is at full strength, so the fading runs along the band and not over the
    // streak as a whole.
    EXPECT_EQ(renderer.draws[0].vertices.back().color.a, 255);

    // 0.4 s at 60 frames a second gives about 24 points, and none of them is older than the fade
    // time of 1 s by the end. Asking for 20 leaves room for a frame or two.
    s->runAction(MoveTo::create(0.4f, Vec2(50, 200)));  // moving: one point a frame
    advance(0.5);
    EXPECT_GE(s->getPoints().size(), 20u);
}

TEST_F(StreakTest, MissingPictureKeepsTheTrailButDrawsNothing) {
    MotionStreak* s = MotionStreak::create(1, 0, 10, Color3B::white(), "nothing.png");
    ASSERT_NE(s, nullptr);
    scene()->addChild(s);
    frames(1);
    s->setPosition(10, 0);
    frames(1);
    EXPECT_EQ(s->getPoints().size(), 2u);
    RecordingRenderer renderer;
    renderer.record(*s);
    EXPECT_TRUE(renderer.draws.empty());
    // The same missing picture was accepted above, so it is the fade time of 0 that makes create
    // refuse.
    EXPECT_EQ(MotionStreak::create(0, 0, 10, Color3B::white(), "nothing.png"), nullptr);
}

TEST(TiledFadeOut, WavesFromTheBottomLeftAndEndsWithEveryTileGone) {
    const int n = 50;
    // At the start everything is whole, at the end everything is gone.
    EXPECT_EQ(TiledFadeOutBL::tileScale(0, 0, n, n, 0), 1);
    EXPECT_EQ(TiledFadeOutBL::tileScale(n - 1, n - 1, n, n, 1), 0);
    // Midway the bottom-left is gone, the top-right whole, and the diagonal shrinks in order.
    EXPECT_EQ(TiledFadeOutBL::tileScale(0, 0, n, n, 0.5f), 0);
    EXPECT_EQ(TiledFadeOutBL::tileScale(n - 1, n - 1, n, n, 0.5f), 1);
    float previous = 0;
    // Each scale may equal the one before, because the tiles near both ends of the diagonal are
    // wholly gone or wholly whole.
    for (int k = 0; k < n; ++k) {
        const float s = TiledFadeOutBL::tileScale(k, k, n, n, 0.5f);
        EXPECT_GE(s, previous);
        previous = s;
    }
    // Tiles on one anti-diagonal shrink together.
    EXPECT_EQ(TiledFadeOutBL::tileScale(10, 20, n, n, 0.4f), TiledFadeOutBL::tileScale(20, 10, n, n, 0.4f));
    // The smallest grid, where the first tile is also the last.
    EXPECT_EQ(TiledFadeOutBL::tileScale(0, 0, 1, 1, 0.15f), 0.5f);
}

class GridTest : public EngineTest {};

TEST_F(GridTest, EveryTileOfAnUnevenGridTakesItsOwnScale) {
    RefPtr<NodeGrid> grid = NodeGrid::create();
    RefPtr<TiledFadeOutBL> fade(TiledFadeOutBL::create(1, 7, 3));
    // Driven by hand: update takes the finished fraction, so the duration of 1 plays no part, and
    // the RefPtr keeps the action alive because no node runs it.
    fade->startWithTarget(grid.get());
    for (float t : {0.f, 0.3f, 0.55f, 1.f}) {
        fade->update(t);
        // With 7 columns and 3 rows, a mix-up of column and row or a wrong row length would show.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 7; ++column)
                EXPECT_EQ(grid->getTileScale(column, row), TiledFadeOutBL::tileScale(column, row, 7, 3, t))
                    << column << "," << row << " at " << t;
    }
}

TEST_F(GridTest, DrawsItsChildrenAsShrinkingTilesThenRemovesItself) {
    RefPtr<NodeGrid> grid = NodeGrid::create();
    DrawNode* picture = DrawNode::create();
    picture->drawSolidRect({0, 0}, {640, 1388}, Color4F(1, 0, 0, 1));
    grid->addChild(picture);
    scene()->addChild(grid.get(), 1000);
    EXPECT_FALSE(grid->isGridActive());

    RecordingRenderer renderer;
    renderer.record(*grid);
    ASSERT_EQ(renderer.draws.size(), 1u);  // no grid yet: the child as is

    grid->runAction(Sequence::create(TiledFadeOutBL::create(0.9f, 50, 50), RemoveSelf::create()));
    // Half of the 0.9 s, so the corners must match tileScale at 0.5.
    advance(0.45);
    ASSERT_TRUE(grid->isGridActive());
    EXPECT_EQ(grid->getColumns(), 50);
    EXPECT_EQ(grid->getTileScale(0, 0), 0);
    EXPECT_EQ(grid->getTileScale(49, 49), 1);
    // Each record starts afresh; with the first draw still in the list there would be three.
    renderer.record(*grid);
    ASSERT_EQ(renderer.draws.size(), 2u);  // the child into the picture, then the tiles
    const auto& tiles = renderer.draws[1];
    EXPECT_NE(tiles.texture, nullptr);
    // area() adds up both draws. The child covers the whole 888,320, so taking that off leaves the
    // area of the tiles alone.
    const double whole = 640.0 * 1388.0;
    EXPECT_GT(renderer.area() - whole, whole * 0.2);
    EXPECT_LT(renderer.area() - whole, whole * 0.8);
    // The top-right tile shows the top-right of the picture (t grows upwards in a drawn picture).
    const Vertex& topRight = tiles.vertices.back();
    EXPECT_NEAR(topRight.position.x, 640, 1e-3);
    EXPECT_NEAR(topRight.position.y, 1388, 1e-3);
    EXPECT_NEAR(topRight.texCoord.x, 1, 1e-6);
    EXPECT_NEAR(topRight.texCoord.y, 1, 1e-6);

    // 0.95 s in all, past the 0.9 s, so RemoveSelf has run. The test's own RefPtr keeps the grid
    // readable after it has left the scene.
    advance(0.5);
    EXPECT_EQ(grid->getParent(), nullptr);
    EXPECT_EQ(grid->getTileScale(49, 49), 0);
}
