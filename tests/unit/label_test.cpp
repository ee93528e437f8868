/*
 * Lays out and draws labels with a tiny bitmap font whose metrics are chosen so that sizes and
 * quads can be worked out by hand. The fixture writes the font and its page picture to the data
 * directory before each test. Sizes and glyph origins are read from the label itself, while
 * drawing goes through a recording renderer whose captured vertices are then compared.
 */
#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "recording_renderer.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {

// An advance of 12 for A and 10 for B makes "AB" 22 wide, and each line adds 20 to the height.
const char* kFont = R"(common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1
page id=0 file="glyphs.png"
char id=65 x=0  y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=12
char id=66 x=16 y=8 width=8  height=16 xoffset=0 yoffset=0 xadvance=10
)";

class LabelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(kFont, "test.fnt"));
        // The picture's size has to match scaleW and scaleH, as texture coordinates are fractions
        // of it.
        ASSERT_TRUE(Image(64, 32).saveToFile(dataDir() + "glyphs.png"));
    }
    // Both caches outlast a test; a page texture left in them could still be drawn by the test
    // that deletes the picture.
    void TearDown() override {
        BMFont::purgeCache();
        TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }
    RecordingRenderer renderer;
};

}  // namespace

TEST_F(LabelTest, SizesToItsTextAndFollowsSetString) {
    Label* label = Label::createWithBMFont("test.fnt", "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getContentSize(), Size(22, 20));
    label->setString("AB\nA");
    EXPECT_EQ(label->getContentSize(), Size(22, 40));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(Label::createWithBMFont("missing.fnt", "AB"), nullptr);
    Label* later = Label::create();  // a font given afterwards
    later->setString("A");
    // Without a font there are no metrics, so the text measures nothing until one is set.
    EXPECT_EQ(later->getContentSize(), Size(0, 0));
    ASSERT_TRUE(later->setBMFontFilePath("test.fnt"));
    EXPECT_EQ(later->getContentSize(), Size(12, 20));
    // A font that cannot be loaded leaves the previous one in place.
    EXPECT_FALSE(label->setBMFontFilePath("missing.fnt"));
    EXPECT_EQ(label->getBMFontFilePath(), "test.fnt");
}

TEST_F(LabelTest, DrawsOneQuadPerGlyphWithItsTexelsAndTint) {
    Label* label = Label::createWithBMFont("test.fnt", "AB");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 200);
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    renderer.record(*label);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& draw = renderer.draws[0];
    ASSERT_NE(draw.texture, nullptr);
    ASSERT_EQ(draw.vertices.size(), 12u);  // two quads as indexed triangles
    // B: 8 x 16 at pen 12, hanging from the line top (y 220) -> x 112..120, y 204..220; texels 16..24
    // x 8..24.
    const Vertex& bottomLeft = draw.vertices[6];
    EXPECT_EQ(bottomLeft.position, Vec2(112, 204));
    EXPECT_FLOAT_EQ(bottomLeft.texCoord.x, 16.f / 64);
    // Texel rows count downwards, so the quad's bottom edge takes the larger row, 24, and its top
    // edge row 8.
    EXPECT_FLOAT_EQ(bottomLeft.texCoord.y, 24.f / 32);
    const Vertex& topRight = draw.vertices[11];
    EXPECT_EQ(topRight.position, Vec2(120, 220));
    EXPECT_FLOAT_EQ(topRight.texCoord.x, 24.f / 64);
    EXPECT_FLOAT_EQ(topRight.texCoord.y, 8.f / 32);
    // Vertex colours are premultiplied: red 255 at opacity 128 becomes 128.
    EXPECT_EQ(bottomLeft.color, Color4B(128, 0, 0, 128));
}

TEST_F(LabelTest, AlignmentMovesShortLines) {
    Label* label = Label::createWithBMFont("test.fnt", "AAA\nA", TextHAlignment::Right);
    ASSERT_NE(label, nullptr);
    // The line break yields no glyph, so index 3 is the lone A. Its line is 12 wide against 36:
    // right alignment shifts it by 24 and centring by 12, plus its xoffset of 1. Its bottom is 20
    // - 4 - 12 = 4.
    EXPECT_EQ(label->getLayout().glyphs[3].quad.origin, Vec2(25, 4));
    label->setAlignment(TextHAlignment::Center);
    EXPECT_EQ(label->getLayout().glyphs[3].quad.origin, Vec2(13, 4));
}

TEST_F(LabelTest, MissingPagePictureDrawsNothingButKeepsTheSize) {
    ASSERT_TRUE(FileUtils::getInstance().removeFile(dataDir() + "glyphs.png"));
    Label* label = Label::createWithBMFont("test.fnt", "A");
    ASSERT_NE(label, nullptr);
    // The size comes from the font's metrics alone, so it does not need the picture.
    EXPECT_EQ(label->getContentSize(), Size(12, 20));
    renderer.record(*label);
    EXPECT_TRUE(renderer.draws.empty());
}
