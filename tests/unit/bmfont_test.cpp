/*
 * Checks the bitmap font code from text to layout: parsing a .fnt description, placing glyphs for
 * a string, decoding UTF-8, and loading through the file search with a cache. Most layout and
 * parse checks share kFont, whose small numbers let each position be worked out by hand. Glyph
 * positions in a layout have y growing upwards from the bottom line, while source rectangles keep
 * the page coordinates of the file.
 */
#include <gtest/gtest.h>

#include "engine/nodes/BMFont.h"
#include "engine/platform/FileUtils.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {

// Two glyphs 10 wide, line height 20, a kerning pair "AB" of -2 and a second page.
const char* kFont =
    R"(info face="Test" size=16 bold=0 italic=0 charset="" unicode=1 padding=0,0,0,0 spacing=1,1
common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=2 packed=0
page id=0 file="test_0.png"
page id=1 file="sub/test_1.png"
chars count=3
char id=65   x=0  y=0  width=10 height=12 xoffset=1 yoffset=4 xadvance=12 page=0 chnl=15
char id=66   x=10 y=0  width=10 height=16 xoffset=0 yoffset=0 xadvance=11 page=1 chnl=15
char id=32   x=0  y=0  width=0  height=0  xoffset=0 yoffset=0 xadvance=5  page=0 chnl=15
kernings count=1
kerning first=65 second=66 amount=-2
)";

// Uses EXPECT because ASSERT works only in functions returning void. On failure it hands back an
// empty font, so the caller goes on to failed checks instead of reading an empty optional. The
// path need not exist; its folder is what page names are resolved against.
BMFont parsed(const std::string& text = kFont) {
    auto font = BMFont::parse(text, "/fonts/test.fnt");
    EXPECT_TRUE(font.has_value());
    return font ? *font : BMFont();
}

}  // namespace

TEST(BMFontParse, ReadsCommonPagesGlyphsAndKerning) {
    BMFont font = parsed();
    EXPECT_EQ(font.getLineHeight(), 20);
    EXPECT_EQ(font.getBase(), 16);
    EXPECT_EQ(font.getPageSize(), Size(64, 32));
    ASSERT_EQ(font.getPages().size(), 2u);
    EXPECT_EQ(font.getPages()[0], "/fonts/test_0.png");
    EXPECT_EQ(font.getPages()[1], "/fonts/sub/test_1.png");
    const BMFontGlyph* b = font.findGlyph(U'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect.origin.x, 10);
    EXPECT_EQ(b->rect.size.height, 16);
    EXPECT_EQ(b->xAdvance, 11);
    EXPECT_EQ(b->page, 1);
    // A character without a glyph gives null, while a pair without kerning gives 0. Kerning
    // depends on order, so "AB" has -2 and "BA" has none.
    EXPECT_EQ(font.findGlyph(U'C'), nullptr);
    EXPECT_EQ(font.getKerning(U'A', U'B'), -2);
    EXPECT_EQ(font.getKerning(U'B', U'A'), 0);
}

TEST(BMFontParse, RefusesMalformedFiles) {
    const std::string common = "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1\n";
    const std::string page = "page id=0 file=\"a.png\"\n";
    // Leaves out page and chnl and is still accepted in the last check, so a glyph line may omit
    // both.
    const std::string glyph = "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=0 xadvance=12\n";
    struct Case {
        const char* why;
        std::string text;
    };
    // Each text is the good common, page and glyph lines with something missing, moved or wrong.
    // With pages=1 only id 0 is allowed, and the glyph at x=60 with width 10 would end at 70 on a
    // page 64 wide. One bad kerning line refuses the whole font.
    const Case cases[] = {
        {"empty", ""},
        {"binary", "BMF\x03..."},
        {"no common", page + glyph},
        {"zero line height", "common lineHeight=0 scaleW=64 scaleH=32 pages=1\n" + page + glyph},
        {"page before common", page + common + glyph},
        {"page id out of range", common + "page id=1 file=\"a.png\"\n" + glyph},
        {"page missing", common + glyph},
        {"page climbs out", common + "page id=0 file=\"../../etc/a.png\"\n" + glyph},
        {"page absolute", common + "page id=0 file=\"/etc/a.png\"\n" + glyph},
        {"no glyphs", common + page},
        {"char without xadvance",
         common + page + "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=0\n"},
        {"non-numeric field",
         common + page + "char id=65 x=zero y=0 width=10 height=12 xoffset=0 yoffset=0 xadvance=1\n"},
        {"glyph outside page",
         common + page + "char id=65 x=60 y=0 width=10 height=12 xoffset=0 yoffset=0 xadvance=1\n"},
        {"glyph on missing page",
         common + page + "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=3\n"},
        {"bad kerning", common + page + glyph + "kerning first=65 second=x amount=1\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(BMFont::parse(c.text, "/fonts/bad.fnt")) << c.why;
    // Proves that the shared pieces are valid together, so the refusals above come from what each
    // case changed.
    EXPECT_TRUE(BMFont::parse(common + page + glyph, "/fonts/good.fnt"));
}

TEST(BMFontLayout, PlacesGlyphsFromTheTopLineWithKerning) {
    BMFont font = parsed();
    TextLayout t = font.layout("AB", TextHAlignment::Left);
    // Pen: A at 0 (+1 offset), advance 12, kerning -2 -> B at 10.
    EXPECT_EQ(t.size, Size(12 - 2 + 11, 20));
    ASSERT_EQ(t.glyphs.size(), 2u);
    // A: 12 high, 4 below the line's top (y = 20) -> y from 4 to 16.
    EXPECT_EQ(t.glyphs[0].quad.origin, Vec2(1, 4));
    EXPECT_EQ(t.glyphs[0].quad.size, Size(10, 12));
    EXPECT_EQ(t.glyphs[0].page, 0);
    // B is 16 high and starts at the line's top, so its bottom is at 20 - 0 - 16 = 4. It has no x
    // offset and stays at the pen, 10.
    EXPECT_EQ(t.glyphs[1].quad.origin, Vec2(10, 4));
    EXPECT_EQ(t.glyphs[1].source.origin, Vec2(10, 0));
    EXPECT_EQ(t.glyphs[1].page, 1);
}

TEST(BMFontLayout, AlignsLinesWithinTheWidestAndStacksThemDownwards) {
    BMFont font = parsed();
    struct Case {
        TextHAlignment alignment;
        float shortLineShift;
    };
    // "AAA" is 36 wide, "A" 12: the second line moves by 0, 12 or 24.
    for (Case c :
         {Case{TextHAlignment::Left, 0}, Case{TextHAlignment::Center, 12}, Case{TextHAlignment::Right, 24}}) {
        TextLayout t = font.layout("AAA\nA", c.alignment);
        EXPECT_EQ(t.size, Size(36, 40));
        ASSERT_EQ(t.glyphs.size(), 4u);
        // The upper line spans y from 20 to 40, so A's bottom is at 40 - 4 - 12 = 24. The line
        // break makes no glyph, so index 3 is the A of the second line.
        EXPECT_EQ(t.glyphs[0].quad.origin, Vec2(1, 24));  // first line sits on top
        EXPECT_EQ(t.glyphs[3].quad.origin, Vec2(1 + c.shortLineShift, 4));
    }
}

TEST(BMFontLayout, SkipsMissingGlyphsAndEmptyText) {
    BMFont font = parsed();
    // The literal is split because a hex escape takes every hex digit that follows: "\xACA" would
    // be read as one escape. The euro sign has no glyph and adds no advance, so the width is 12 +
    // 12 = 24.
    TextLayout t = font.layout(
        "A\xE2\x82\xAC"
        "A",
        TextHAlignment::Left);  // a euro sign between
    ASSERT_EQ(t.glyphs.size(), 2u);
    EXPECT_EQ(t.size.width, 24);
    EXPECT_EQ(font.layout("", TextHAlignment::Left).size, Size(0, 0));
    // A lone line break separates two empty lines, each 20 high, while empty text has no line at
    // all.
    EXPECT_EQ(font.layout("\n", TextHAlignment::Left).size, Size(0, 40));
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
    EXPECT_EQ(utf8ToUtf32("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB2"),
              std::u32string(U"a\u00E9\u20AC\U0001F3B2"));
    EXPECT_EQ(utf8ToUtf32("\xC3"), std::u32string(U"\uFFFD"));
    // E2 announces three bytes, but 28 is a plain "(" and cannot continue it. Only E2 is replaced,
    // "(" is kept, the stray A1 gets its own replacement, and "z" follows unharmed.
    EXPECT_EQ(utf8ToUtf32("\xE2\x28\xA1z"), std::u32string(U"\uFFFD(\uFFFDz"));
    EXPECT_EQ(utf8ToUtf32("\xFF"), std::u32string(U"\uFFFD"));
}

// The font cache outlives a test, so it is emptied before the next one, which could otherwise get
// a font whose page paths point to this test's folder.
class BMFontLoad : public EngineTest {
    void TearDown() override {
        BMFont::purgeCache();
        EngineTest::TearDown();
    }
};

TEST_F(BMFontLoad, LoadsOnceThroughTheSearchPathsAndRefusesMissingFiles) {
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(kFont, "test.fnt"));
    auto first = BMFont::load("test.fnt");
    ASSERT_NE(first, nullptr);
    // The page paths follow the folder where the font was found. No image is written here, so
    // loading a font must not depend on its pages being there.
    EXPECT_EQ(first->getPages()[0], dataDir() + "test_0.png");
    // Compares pointers, not contents: the second load must return the same font object.
    EXPECT_EQ(BMFont::load("test.fnt"), first);
    EXPECT_EQ(BMFont::load("missing.fnt"), nullptr);
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("garbage", "bad.fnt"));
    // A file that exists but does not parse gives null, just like a missing one.
    EXPECT_EQ(BMFont::load("bad.fnt"), nullptr);
}
