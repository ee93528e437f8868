/*
 * Checks how a nine-slice sprite turns a picture, its cap insets and a content size into quads.
 * The fixture cuts frames from one 60 x 40 texture, and two helpers reduce the quads to column
 * edges and covered area, so tests can compare layouts without listing every vertex. Further tests
 * cover trimmed and rotated frames, a missing picture and the vertices handed to the renderer.
 */
#include <gtest/gtest.h>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/TextureCache.h"
#include "recording_renderer.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {

class Scale9Test : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        texture = Texture2D::createEmpty(60, 40);
    }
    void TearDown() override {
        // The texture cache is shared by the whole process, so it is emptied here, before the
        // engine fixture is taken down.
        TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }
    // A 30 x 30 frame at (20, 10) of the 60 x 40 texture.
    SpriteFrame* frame(bool rotated = false, const Vec2& offset = {}, const Size& trimmed = {30, 30}) {
        // The region shrinks with the trimmed size, but the original size stays 30 x 30, so insets
        // and content size refer to the untrimmed picture.
        return SpriteFrame::createWithTexture(texture.get(), Rect(20, 10, trimmed.width, trimmed.height),
                                              rotated, offset, Size(30, 30));
    }
    static std::vector<float> columnEdges(const Scale9Sprite& s) {
        std::vector<float> xs;
        // Values are merged by exact comparison, so neighbouring columns must meet at the same
        // float or an extra edge shows up.
        for (const Vertex& v : s.getQuads())
            if (std::find(xs.begin(), xs.end(), v.position.x) == xs.end()) xs.push_back(v.position.x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    static double coveredArea(const Scale9Sprite& s) {
        // A quad's vertices run bottom-left, bottom-right, top-left, top-right. Width comes from
        // the first two and height from the first and third. Overlapping quads would be counted
        // twice.
        double sum = 0;
        const auto& q = s.getQuads();
        for (size_t i = 0; i < q.size(); i += 4)
            sum += (q[i + 1].position.x - q[i].position.x) * (q[i + 2].position.y - q[i].position.y);
        return sum;
    }
    RefPtr<Texture2D> texture;
};

}  // namespace

// Insets count from the picture's top-left. Of 30 columns, 10 stay left and 10 right, so a width
// of 100 leaves 80 to stretch, from 10 to 90.
TEST_F(Scale9Test, CornersKeepTheirSizeAndTheMiddleStretches) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame(), Rect(10, 8, 10, 12));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    s->setContentSize({100, 50});
    ASSERT_EQ(s->getQuads().size(), 9u * 4);
    EXPECT_EQ(columnEdges(*s), (std::vector<float>{0, 10, 90, 100}));
    // Bottom row: the bottom cap is 30 - (8 + 12) = 10 high; the top cap 8.
    const auto& q = s->getQuads();
    EXPECT_EQ(q[0].position, Vec2(0, 0));
    EXPECT_EQ(q[3].position, Vec2(10, 10));
    // Quads run row by row from the bottom, so number 8 is the top-right corner. Its lower edge is
    // 50 - 8 = 42.
    const Vertex& topRight = q[8 * 4 + 3];
    EXPECT_EQ(topRight.position, Vec2(100, 50));
    EXPECT_EQ(q[8 * 4].position, Vec2(90, 42));
    // Texels: the bottom-left corner covers x 20..30, y 30..40 of the texture (rows from the top).
    EXPECT_FLOAT_EQ(q[0].texCoord.x, 20.f / 60);
    EXPECT_FLOAT_EQ(q[0].texCoord.y, 40.f / 40);
    EXPECT_FLOAT_EQ(q[3].texCoord.x, 30.f / 60);
    EXPECT_FLOAT_EQ(q[3].texCoord.y, 30.f / 40);
    EXPECT_FLOAT_EQ(topRight.texCoord.x, 50.f / 60);
    EXPECT_FLOAT_EQ(topRight.texCoord.y, 10.f / 40);
}

// Two caps of 10 do not fit a width of 10, so both shrink to 5. The empty centre column gets no
// quads, which leaves 2 columns by 3 rows.
TEST_F(Scale9Test, CapsShrinkWhenTheContentIsSmallerThanThem) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame(), Rect(10, 10, 10, 10));
    s->setContentSize({10, 40});
    EXPECT_EQ(columnEdges(*s), (std::vector<float>{0, 5, 10}));  // no centre column
    EXPECT_EQ(s->getQuads().size(), 6u * 4);
    EXPECT_DOUBLE_EQ(coveredArea(*s), 400);
}

TEST_F(Scale9Test, EmptyInsetsTakeTheMiddleThird) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame());
    s->setContentSize({90, 30});
    EXPECT_EQ(columnEdges(*s), (std::vector<float>{0, 10, 80, 90}));
}

// A centred trim would leave 5 on every side. The offset makes that 10 at the left and top and 0
// at the right and bottom, so the left and top caps hold no texels and 2 x 2 quads remain.
TEST_F(Scale9Test, TrimmedFramesLeaveTheirEmptyBorderEmpty) {
    // 20 x 20 of the 30 x 30 picture, placed at its right and bottom (offset +5, -5).
    Scale9Sprite* s =
        Scale9Sprite::createWithSpriteFrame(frame(false, {5, -5}, {20, 20}), Rect(10, 10, 10, 10));
    s->setContentSize({60, 60});
    EXPECT_EQ(s->getQuads().size(), 4u * 4);
    EXPECT_EQ(columnEdges(*s), (std::vector<float>{10, 50, 60}));
    EXPECT_DOUBLE_EQ(coveredArea(*s), 50 * 50);
}

// Turning changes the texture coordinates only. The bottom-left vertex reads texel (20, 10) and
// the top-right one (50, 40), the opposite corners of the region.
TEST_F(Scale9Test, RotatedFramesReadTheirTexelsTurned) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame(true), Rect(10, 10, 10, 10));
    const auto& q = s->getQuads();
    // The picture's bottom-left corner is the region's top-left texel.
    EXPECT_FLOAT_EQ(q[0].texCoord.x, 20.f / 60);
    EXPECT_FLOAT_EQ(q[0].texCoord.y, 10.f / 40);
    // Its bottom-right corner is the region's bottom-left.
    const Vertex& last = q.back();  // top-right of the picture
    EXPECT_FLOAT_EQ(last.texCoord.x, 50.f / 60);
    EXPECT_FLOAT_EQ(last.texCoord.y, 40.f / 40);
}

TEST_F(Scale9Test, MissingPictureGivesAnEmptyNodeAndDrawsTintedOtherwise) {
    Scale9Sprite* missing = Scale9Sprite::create("nothing.png", Rect(1, 1, 1, 1));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->getQuads().empty());
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));

    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame(), Rect(10, 10, 10, 10));
    // Opacity is multiplied into the colour, so white at 51 becomes 51 in all four channels. The
    // nine quads reach the renderer as two triangles each, hence six vertices per quad.
    s->setOpacity(51);
    RecordingRenderer renderer;
    renderer.record(*s);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].texture, texture.get());
    EXPECT_EQ(renderer.draws[0].vertices.size(), 9u * 6);
    EXPECT_EQ(renderer.draws[0].vertices[0].color, Color4B(51, 51, 51, 51));
}
