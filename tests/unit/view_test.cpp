/*
 * Checks how a design of 640 by 1388 points is scaled and centred in frames of other shapes, and
 * that a changed frame is announced through the event dispatcher. The tests give the director a
 * frame size, then read back its scale, its frame rectangle in design points and its
 * pixel-to-design conversion. A helper computes the opposite conversion by itself, so the two can
 * be checked against each other.
 */
#include <string>

#include "engine/events/EventDispatcher.h"
#include "unit/core_fixture.h"

namespace {

using eng::Rect;
using eng::Size;
using eng::Vec2;

class ViewTest : public CoreTest {
  protected:
    void TearDown() override {
        director()->setFrameSize({640, 1388});
        director()->setDesignResolutionSize(640, 1388);
        CoreTest::TearDown();
    }
};

// Frame pixels (origin top-left) of a design point under the fit.
Vec2 framePixelOf(const eng::Director& d, const Vec2& design) {
    // The frame rectangle is in design points, so subtracting its minimum gives the distance from
    // the frame's left or bottom edge, and the scale turns that into pixels. Design y counts
    // upwards, hence the flip. At 1080x2400 the scale is 1.6875, so design (0, 0) lands at x 0, y
    // 2400 - 17.11 * 1.6875, about 2371.
    const Rect frame = d.getFrameRect();
    const float s = d.getContentScale();
    return {(design.x - frame.getMinX()) * s, d.getFrameSize().height - (design.y - frame.getMinY()) * s};
}

TEST_F(ViewTest, TheWholeDesignFitsInsideEveryFrameShapeCentred) {
    // The scale is the smaller of width / 640 and height / 1388. For 1080x1920 that is 1.3833
    // rather than 1.6875; the frame is then 780.75 points wide, and half of the extra 140.75 puts
    // its left edge at -70.375.
    const struct {
        Size frame;
        float scale;
        Rect frameRect;  // the frame in design points
    } shapes[] = {
        {{640, 1388}, 1, {0, 0, 640, 1388}},                           // the design's own shape
        {{1080, 1920}, 1920.0f / 1388, {-70.375f, 0, 780.75f, 1388}},  // wider: bands beside
        {{1080, 2400}, 1080.0f / 640, {0, -17.11f, 640, 1422.22f}},    // taller: bands above and below
        {{1920, 1080}, 1080.0f / 1388, {-913.78f, 0, 2467.56f, 1388}},
        {{1280, 1000}, 1000.0f / 1388, {-568.32f, 0, 1776.64f, 1388}},
        {{300, 900}, 300.0f / 640, {0, -266, 640, 1920}},
    };
    eng::Director& d = *director();
    d.setDesignResolutionSize(640, 1388);
    for (const auto& s : shapes) {
        const std::string shape =
            std::to_string(int(s.frame.width)) + "x" + std::to_string(int(s.frame.height));
        d.setFrameSize(s.frame);
        EXPECT_FLOAT_EQ(d.getContentScale(), s.scale) << shape;
        EXPECT_NEAR(d.getFrameRect().getMinX(), s.frameRect.getMinX(), 0.01) << shape;
        EXPECT_NEAR(d.getFrameRect().getMinY(), s.frameRect.getMinY(), 0.01) << shape;
        EXPECT_NEAR(d.getFrameRect().size.width, s.frameRect.size.width, 0.01) << shape;
        EXPECT_NEAR(d.getFrameRect().size.height, s.frameRect.size.height, 0.01) << shape;
        EXPECT_EQ(d.getVisibleRect(), Rect(0, 0, 640, 1388)) << shape;
        EXPECT_EQ(d.getWinSize(), Size(640, 1388)) << shape;
        // The design's corners land inside the frame, one pair of them on its edges.
        for (const Vec2 corner : {Vec2(0, 0), Vec2(640, 0), Vec2(0, 1388), Vec2(640, 1388)}) {
            const Vec2 pixel = framePixelOf(d, corner);
            EXPECT_GE(pixel.x, -0.01f) << shape;
            EXPECT_LE(pixel.x, s.frame.width + 0.01f) << shape;
            EXPECT_GE(pixel.y, -0.01f) << shape;
            EXPECT_LE(pixel.y, s.frame.height + 0.01f) << shape;
            const Vec2 back = d.convertToDesign(pixel);
            EXPECT_NEAR(back.x, corner.x, 0.01) << shape;
            EXPECT_NEAR(back.y, corner.y, 0.01) << shape;
        }
        const Vec2 topLeft = framePixelOf(d, {0, 1388}), bottomRight = framePixelOf(d, {640, 0});
        EXPECT_NEAR(topLeft.x + bottomRight.x, s.frame.width, 0.01) << shape << ": centred across";
        EXPECT_NEAR(topLeft.y + bottomRight.y, s.frame.height, 0.01) << shape << ": centred up and down";
        // The frame's corner pixel lies in a band when there is one: there is nothing to touch.
        EXPECT_EQ(d.isInsideDesign(d.convertToDesign({0.5f, 0.5f})), s.frameRect == Rect(0, 0, 640, 1388))
            << shape;
    }
}

TEST_F(ViewTest, EveryChangeOfTheFitIsAnnouncedOnce) {
    int resized = 0;
    director()->getEventDispatcher().addCustomEventListener(eng::kEventFrameResized,
                                                            [&](eng::EventCustom*) { ++resized; });
    director()->setFrameSize({1280, 1000});
    director()->setFrameSize({1280, 1000});
    EXPECT_EQ(resized, 1);
    // The listener refers to a local that is gone by teardown. Ending on 640x1388 makes the frame
    // size set there a repeat, which is not announced.
    director()->setFrameSize({640, 1388});
    EXPECT_EQ(resized, 2);
}

}  // namespace
