// The nine-slice bar filled from the left by a percentage.
#include <gtest/gtest.h>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/LoadingBar.h"
#include "support/EngineTest.h"

namespace {

class LoadingBarTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Lets the test name the picture by its bare file name.
        eng::FileUtils::getInstance().setSearchPaths({std::string(DJ_RESOURCES) + "/img_single"});
    }
};

TEST_F(LoadingBarTest, FillIsThatShareOfTheWidthFromTheLeftAndHeldTo0To100) {
    eng::LoadingBar* bar = eng::LoadingBar::create("progress2.png", eng::Rect(50, 12, 50, 12));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getContentSize(), bar->getFill()->getOriginalSize()) << "starts at the picture's size";
    EXPECT_EQ(bar->getPercent(), 100);
    bar->setContentSize({200, 28});
    // Widths are shares of the 200 set above, so 0.5 percent gives 1. Requests outside 0 to 100
    // are clamped: 130 fills the bar and -5 empties it. The row after the empty one also shows
    // that a hidden fill becomes visible again.
    const struct {
        float asked, held, width;
    } cases[] = {{40, 40, 80}, {100, 100, 200}, {130, 100, 200}, {-5, 0, 0}, {0.5f, 0.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        bar->setPercent(c.asked);
        EXPECT_EQ(bar->getPercent(), c.held);
        const eng::Scale9Sprite* fill = bar->getFill();
        EXPECT_FLOAT_EQ(fill->getContentSize().width, c.width);
        EXPECT_EQ(fill->getContentSize().height, 28);
        // The fill is anchored at the middle of its left edge and placed at half the bar's height,
        // 28 / 2 = 14, so a change of width moves only its right end.
        EXPECT_EQ(fill->getPosition(), eng::Vec2(0, 14));
        EXPECT_EQ(fill->getAnchorPoint(), eng::Vec2(0, 0.5f));
        EXPECT_EQ(fill->isVisible(), c.held > 0) << "an empty bar shows no sliver of its caps";
    }
    // A new size keeps the share.
    bar->setPercent(25);
    // The percentage is not set again: resizing alone must bring the fill to a quarter of 400 and
    // recentre it at 20 / 2 = 10.
    bar->setContentSize({400, 20});
    EXPECT_FLOAT_EQ(bar->getFill()->getContentSize().width, 100);
    EXPECT_EQ(bar->getFill()->getPosition(), eng::Vec2(0, 10));
}

}  // namespace
