/*
 * Checks a rolling digit column and the scroller that lines several of them up behind a clipping
 * window. A column moves a strip of stacked glyphs, and its tests set a time, then a number, and
 * step frames until the current digit equals the target. The order matters: a number set while the
 * time is 0 is shown at once, which the tests use to choose a start. Frames are 1/60 s, and the
 * expected counts follow from that.
 */
#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"
#include "Classes/NumberScroller.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "support/EngineTest.h"

namespace {

class NumberScrollerTest : public EngineTest {
  protected:
    // The base fixture comes up first; the lookup folders are then the game's own instead of a
    // list kept here.
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
    }

    // A column of 34-point glyphs on the scene.
    NumberColumn* column(float time) {
        // Added to the scene because a scroll advances with the frames there.
        NumberColumn* c = NumberColumn::create(34, eng::Color3B::white());
        c->setTime(time);
        scene()->addChild(c);
        return c;
    }

    // Frames until the column rests on its target, at most `limit`.
    long framesToRest(NumberColumn* c, long limit = 600) {
        // Gives 0 for a column already at rest. One that never arrives gives `limit`, so the
        // caller's comparison fails instead of the loop hanging.
        long n = 0;
        while (c->getCurrent() != c->getTarget() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    // Glyph d sits 34 * d up the strip, so the strip rests at -34 * d when d is showing.
    static float stripY(NumberColumn* c) { return c->getStrip()->getPositionY(); }
};

// Glyphs 0 to 9 are followed by a second 0 at index 10, height 340.
TEST_F(NumberScrollerTest, ColumnHoldsElevenGlyphsFromTheBottom) {
    NumberColumn* c = NumberColumn::create(34, {255, 200, 0});
    const auto& glyphs = c->getStrip()->getChildren();
    ASSERT_EQ(glyphs.size(), 11u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        auto* label = dynamic_cast<eng::Label*>(glyphs[i]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::to_string(i % 10));
        EXPECT_EQ(label->getPosition(), eng::Vec2(0, 34.0f * static_cast<float>(i)));
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 0));
        EXPECT_EQ(label->getColor(), eng::Color3B(255, 200, 0));
    }
    EXPECT_EQ(c->getTime(), 1.0f);
}

// A change of k digits takes the column's time whatever k is, and ends exactly on the glyph.
TEST_F(NumberScrollerTest, ChangeTakesTheColumnTimeAndEndsOnAGlyph) {
    struct Case {
        int from, to;
        float time;
        long frames;
    };
    // These cases divide into whole frames a glyph: 0 to 3 in 1 s is three steps of 20, and 9 to 0
    // in 0.3 s is nine steps of 2. The last row targets 10, the extra glyph on top.
    for (const Case& k : {Case{0, 1, 1, 60}, Case{0, 3, 1, 60}, Case{2, 6, 1, 60}, Case{9, 0, 0.3f, 18},
                          Case{5, 2, 0.3f, 18}, Case{0, 10, 1, 60}}) {
        SCOPED_TRACE(std::to_string(k.from) + " -> " + std::to_string(k.to));
        NumberColumn* c = column(0);
        c->setNumber(k.from);  // no time: straight there
        ASSERT_EQ(c->getCurrent(), k.from);
        c->setTime(k.time);
        c->setNumber(k.to);
        EXPECT_EQ(framesToRest(c), k.frames);
        EXPECT_EQ(stripY(c), -34.0f * static_cast<float>(k.to));
        // More frames must not carry the strip past its glyph.
        frames(10);
        EXPECT_EQ(stripY(c), -34.0f * static_cast<float>(k.to));
    }
}

// 60 / 7 is about 8.6 frames a glyph, which rounds up to 9 and gives 63 in all. Each of the seven
// steps can lose less than one frame, hence the upper bound.
TEST_F(NumberScrollerTest, UnevenStepsStillEndOnTheGlyphNearTheTime) {
    NumberColumn* c = column(1);
    c->setNumber(7);  // 1/7 s a glyph: steps land between frames
    const long n = framesToRest(c);
    EXPECT_GE(n, 60);
    EXPECT_LE(n, 60 + 7);
    EXPECT_EQ(stripY(c), -34.0f * 7);
}

TEST_F(NumberScrollerTest, NineToZeroRollsBackThroughEveryDigit) {
    NumberColumn* c = column(0);
    c->setNumber(9);
    c->setTime(1);
    c->setNumber(0);
    std::vector<int> seen{c->getCurrent()};
    float lastY = stripY(c);
    while (c->getCurrent() != 0) {
        frames(1);
        EXPECT_GE(stripY(c), lastY) << "the strip moves up only";
        lastY = stripY(c);
        // Records changes only. A glyph takes more than six frames here, so looking once a frame
        // misses no digit.
        if (c->getCurrent() != seen.back()) seen.push_back(c->getCurrent());
    }
    EXPECT_EQ(seen, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(NumberScrollerTest, SameDigitTwiceDoesNothingAfterTheSnap) {
    NumberColumn* c = column(1);
    c->setNumber(4);
    advance(1);
    ASSERT_EQ(c->getCurrent(), 4);
    c->setNumber(4);
    frames(5);
    EXPECT_EQ(stripY(c), -34.0f * 4);

    // Mid-scroll, the strip snaps back to the glyph last reached and scrolls on from there.
    c->setNumber(8);
    frames(20);  // past 5, part way to 6
    ASSERT_EQ(c->getCurrent(), 5);
    c->setNumber(8);
    EXPECT_EQ(stripY(c), -34.0f * 5);
    // The repeated call starts a full second again for the remaining three glyphs, 20 frames each.
    EXPECT_EQ(framesToRest(c), 60);
}

// Columns stand 22 + 4 = 26 apart. The window is one glyph high, so neighbours on the strip stay
// hidden at rest.
TEST_F(NumberScrollerTest, ScrollerLaysOutColumnsBehindOneWindow) {
    NumberScroller* s = NumberScroller::create(3, 22, 34, 4, eng::Color3B::white());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getColumns().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->getColumns()[i]->getPosition(), eng::Vec2(26.0f * static_cast<float>(i), 0));
        EXPECT_EQ(s->getColumns()[i]->getSpacing(), 34);
    }
    ASSERT_EQ(s->getChildrenCount(), 1u);
    auto* clip = dynamic_cast<eng::ClippingNode*>(s->getChildren()[0]);
    ASSERT_NE(clip, nullptr);
    auto* window = dynamic_cast<eng::DrawNode*>(clip->getStencil());
    ASSERT_NE(window, nullptr);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // Takes the extent of the vertices, so the check doesn't depend on how the window is cut into
    // triangles.
    for (const eng::Vertex& v : window->getTriangles()) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 3 * 34);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 34);
}

TEST_F(NumberScrollerTest, ScrollerFeedsEachColumnItsDigit) {
    NumberScroller* s = NumberScroller::create(4, 22, 34, 0, eng::Color3B::white());
    scene()->addChild(s);
    s->setTime(0.3f);
    for (NumberColumn* c : s->getColumns()) EXPECT_EQ(c->getTime(), 0.3f);
    s->setNumber(1907);
    EXPECT_EQ(s->getNumber(), 1907);
    std::vector<int> targets;
    for (NumberColumn* c : s->getColumns()) targets.push_back(c->getTarget());
    EXPECT_EQ(targets, (std::vector<int>{1, 9, 0, 7}));
    // The slowest column is the 7: 0.3 s / 7 is about 2.6 frames, rounded up to 3, so 21 frames,
    // within the 24 that pass here.
    advance(0.4);  // each glyph step rounds up to whole frames: 7 steps of 3 frames
    for (NumberColumn* c : s->getColumns()) EXPECT_EQ(c->getCurrent(), c->getTarget());

    s->setNumber(42);  // more columns than digits: leading zeros
    targets.clear();
    for (NumberColumn* c : s->getColumns()) targets.push_back(c->getTarget());
    EXPECT_EQ(targets, (std::vector<int>{0, 0, 4, 2}));
}

}  // namespace
