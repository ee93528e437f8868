// The hall in a frame wider than the design: the bars go on through the bands beside it, and a
// popup dims and blurs the bands as it does the design.
#include "Classes/FrameBackdrop.h"
#include "Classes/HallSettings.h"
#include "engine/ui/Control.h"
#include "render/HallRenderFixture.h"

namespace {

constexpr int kBand = 320;  // at 1280 x 1388 the design sits in the middle at its own scale

class FrameRender : public HallRenderTest {
  protected:
    void SetUp() override {
        HallRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        eng::Director::getInstance()->setFrameSize({640 + 2 * kBand, 1388});
        advance(0.1);
    }
    void TearDown() override {
        eng::Director::getInstance()->setFrameSize({640, 1388});
        HallRenderTest::TearDown();
    }
    // The pixel of design point (x, y); x may lie in a band.
    static eng::Color4B pixel(const eng::Image& image, int x, int y) { return at(image, x + kBand, y); }
};

TEST_F(FrameRender, TheBarsReachTheFramesEdges) {
    const eng::Image image = capture();
    ASSERT_EQ(image.width(), 640 + 2 * kBand);
    // The top bar, left of the coin counter and out in both bands.
    const eng::Color4B topBar = pixel(image, 4, 1320);
    EXPECT_TRUE(near(pixel(image, -kBand + 2, 1320), topBar, 6));
    EXPECT_TRUE(near(pixel(image, 640 + kBand - 2, 1320), topBar, 6));
    // The item bar's panel at the right edge goes on to the frame's right edge.
    const eng::Color4B itemBar = pixel(image, 638, 960);
    EXPECT_TRUE(near(pixel(image, 640 + kBand - 2, 960), itemBar, 6));
    // Under the bars the band shows the hall's background, not the bars.
    EXPECT_FALSE(near(pixel(image, -kBand + 2, 700), topBar, 30));
}

TEST_F(FrameRender, APopupDimsTheBandsAsItDimsTheDesign) {
    const eng::Image before = capture();
    hall->settings().pauseButton(nullptr, eng::Control::EventType::TouchUpInside);
    advance(1.0);
    const eng::Image after = capture();
    // Blurred and dimmed alike: the background's brightness falls by the same share on both sides
    // of the design's edge.
    for (const int y : {200, 700}) {
        const float inside = float(pixel(after, 4, y).g) / pixel(before, 4, y).g;
        const float band = float(pixel(after, -60, y).g) / pixel(before, -60, y).g;
        EXPECT_LT(inside, 0.6f) << y;
        EXPECT_NEAR(band, inside, 0.08f) << y;
    }
}

}  // namespace

namespace {

// At the smallest window (320 x 694, half the design) the top bar's smallest numbers are still 12
// pixels high: the rows of the label's box where its ink differs from the bar behind it.
class SmallestWindowRender : public HallRenderTest {
  protected:
    void TearDown() override {
        eng::Director::getInstance()->setFrameSize({640, 1388});
        HallRenderTest::TearDown();
    }
};

TEST_F(SmallestWindowRender, TheTopBarsNumbersStayTwelvePixelsHigh) {
    eng::Director* director = eng::Director::getInstance();
    director->setFrameSize({320, 694});
    advance(0.1);
    const eng::Image image = capture();
    ASSERT_EQ(image.width(), 320);
    const float scale = director->getContentScale();
    for (const char* name : {"bestScore", "calendarData", "remainNum"}) {
        SCOPED_TRACE(name);
        const eng::Node* label = hall->member(name);
        ASSERT_NE(label, nullptr);
        const eng::Rect box = label->getBoundingBox();
        const eng::Vec2 low = label->getParent()->convertToWorldSpace(box.origin);
        const eng::Vec2 high = label->getParent()->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
        const int x0 = int(low.x * scale), x1 = int(high.x * scale), y0 = int(low.y * scale),
                  y1 = int(high.y * scale);
        int top = -1, bottom = -1;
        for (int y = y0 - 2; y <= y1 + 2; ++y) {
            const eng::Color4B behind = at(image, x0 - 3, y);
            for (int x = x0; x <= x1; ++x)
                if (!near(at(image, x, y), behind, 40)) {
                    if (bottom < 0) bottom = y;
                    top = y;
                    break;
                }
        }
        EXPECT_GE(top - bottom + 1, 12);
    }
}

}  // namespace
