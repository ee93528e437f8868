/*
 * Draws small scenes on black and samples pixels on either side of the edges that the layout
 * arithmetic predicts, for labels, nine-slice, grey and blurred sprites, progress bars, drawn
 * shapes, a tile effect and particles. Pictures, the block font and the particle settings are
 * written on the spot, so sizes and colours are known exactly. A still scene is read through
 * frame(), which runs one frame before capturing; where time matters, advance() is followed by
 * capture(). Checks for darkness are paired with checks that something was lit, since a blank
 * screen would pass the former alone.
 */
#include "Classes/ColorUtil.h"
#include "Classes/SpriteBlur.h"
#include "engine/actions/GridActions.h"
#include "engine/nodes/BMFont.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NodeGrid.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/platform/FileUtils.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {

// Glyph "A" is a white 10 x 12 block, "B" a white 8 x 16 block, on a 32 x 32 page.
const char* kBlockFont = R"(common lineHeight=20 base=16 scaleW=32 scaleH=32 pages=1
page id=0 file="blocks.png"
char id=65 x=0  y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=12
char id=66 x=16 y=0 width=8  height=16 xoffset=0 yoffset=0 xadvance=10
)";

class NodesRender : public GLTest {
  protected:
    // Fonts and particle settings are cached beyond a single test, so both caches are emptied here
    // to keep files written by one test from serving the next.
    void TearDown() override {
        BMFont::purgeCache();
        ParticleConfig::purgeCache();
        GLTest::TearDown();
    }
    Image frame() {
        frames(1);
        return capture();
    }
};

}  // namespace

TEST_F(NodesRender, LabelGlyphsLandWhereTheLayoutPutsThem) {
    Image page(32, 32, false);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x) page.setPixel(x, y, kWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 24; ++x) page.setPixel(x, y, kWhite);
    writePicture("blocks.png", page);
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(kBlockFont, "blocks.fnt"));

    Label* label = Label::createWithBMFont("blocks.fnt", "AB");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 200);
    // The font page is white, so the tint alone decides the glyphs' colour.
    label->setColor(Color3B(255, 0, 0));
    scene()->addChild(label);
    // Glyphs hang from the top of the 20-high line, at y = 220. A starts at xoffset 1 and its top
    // is 4 lower, so its 12 rows span 204..216. B starts at A's xadvance of 12 and, with no
    // yoffset, fills 204..220.
    Image image = frame();
    // A: x 101..111, y 204..216. B: x 112..120, y 204..220.
    EXPECT_TRUE(near(at(image, 101, 204), kRed));
    EXPECT_TRUE(near(at(image, 110, 215), kRed));
    EXPECT_TRUE(near(at(image, 112, 219), kRed));
    EXPECT_TRUE(near(at(image, 119, 204), kRed));
    EXPECT_TRUE(near(at(image, 100, 210), kBlack));  // left of A
    EXPECT_TRUE(near(at(image, 105, 217), kBlack));  // above A
    EXPECT_TRUE(near(at(image, 111, 210), kBlack));  // between the glyphs
    EXPECT_TRUE(near(at(image, 115, 221), kBlack));  // above B
}

TEST_F(NodesRender, GeneratedFontDrawsCentredText) {
    Label* label = Label::createWithBMFont("fonts/Font10.fnt", "100%");
    ASSERT_NE(label, nullptr);
    label->setPosition(320, 694);
    scene()->addChild(label);
    Image image = frame();
    const Size size = label->getContentSize();
    int lit = 0, litOutside = 0;
    for (int y = 600; y < 800; ++y)
        for (int x = 200; x < 440; ++x) {
            // Half a pixel is added so that the pixel's centre, not its corner, is measured
            // against the label's box around (320, 694).
            const bool inside =
                std::abs(x + 0.5f - 320) < size.width / 2 && std::abs(y + 0.5f - 694) < size.height / 2;
            const bool on = at(image, x, y).r > 128;
            lit += inside && on;
            litOutside += !inside && on;
        }
    // The lower bound proves that text was drawn at all; without it an empty screen would satisfy
    // the next check.
    EXPECT_GT(lit, 200);
    EXPECT_EQ(litOutside, 0);
}

TEST_F(NodesRender, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // 30 x 30: a 10-pixel red frame around a green middle.
    Image picture(30, 30, false);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            picture.setPixel(x, y, x >= 10 && x < 20 && y >= 10 && y < 20 ? kGreen : kRed);
    // The rectangle marks the part that stretches, leaving margins of 10 on each side.
    Scale9Sprite* s = Scale9Sprite::create(writePicture("frame.png", picture), Rect(10, 10, 10, 10));
    ASSERT_NE(s, nullptr);
    // The sprite then spans 50..250 by 50..150 and its middle 60..240 by 60..140. Plain scaling
    // would widen the left margin to 10 × 200 / 30, about 67, and leave (62, 62) red.
    s->setContentSize({200, 100});
    s->setAnchorPoint({0, 0});
    s->setPosition(50, 50);
    scene()->addChild(s);
    Image image = frame();
    EXPECT_TRUE(near(at(image, 50, 50), kRed));      // corner
    EXPECT_TRUE(near(at(image, 58, 58), kRed));      // still the corner: 10 wide
    EXPECT_TRUE(near(at(image, 62, 62), kGreen));    // the middle starts 10 in
    EXPECT_TRUE(near(at(image, 237, 137), kGreen));  // ... and ends 10 before the far edges
    EXPECT_TRUE(near(at(image, 242, 142), kRed));
    EXPECT_TRUE(near(at(image, 150, 55), kRed));     // bottom edge, stretched along
    EXPECT_TRUE(near(at(image, 150, 100), kGreen));  // middle
    EXPECT_TRUE(near(at(image, 249, 149), kRed));
    EXPECT_TRUE(near(at(image, 250, 150), kBlack));  // outside
}

TEST_F(NodesRender, GreyShaderGivesLuminanceWithAlpha) {
    Image picture(20, 20, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) picture.setPixel(x, y, x < 10 ? kRed : Color4B(0, 255, 0, 128));
    Sprite* sprite = Sprite::create(writePicture("colours.png", picture));
    sprite->setPosition(100, 100);
    scene()->addChild(sprite);
    ColorUtil::getInstance()->addGray(sprite);
    ASSERT_NE(sprite->getProgramState(), nullptr);
    Image image = frame();
    // Red: 0.299 × 255; green at half alpha over black: 0.587 × 255 × 128/255.
    EXPECT_TRUE(near(at(image, 95, 100), Color4B(76, 76, 76, 255), 3));
    EXPECT_TRUE(near(at(image, 105, 100), Color4B(75, 75, 75, 255), 3));

    // Its alpha is kept: drawn into a clear target, the half-transparent half stays half.
    RenderTexture* target = RenderTexture::create(20, 20);
    // The target has its own origin, so the sprite moves to the centre of its 20 x 20 area.
    // Captured from the screen, both halves had alpha 255; only a target cleared to alpha 0
    // reveals the alpha that the shader writes.
    sprite->setPosition(10, 10);
    target->beginWithClear(Color4F(0, 0, 0, 0));
    sprite->visit(Director::getInstance()->getRenderer(), AffineTransform::identity());
    target->end();
    Image alone = target->newImage();
    EXPECT_TRUE(near(alone.pixel(15, 10), Color4B(75, 75, 75, 128), 3));  // premultiplied, as drawn
    EXPECT_TRUE(near(alone.pixel(5, 10), Color4B(76, 76, 76, 255), 3));

    // Every grey sprite draws with the one program.
    Sprite* another = Sprite::create(writePicture("another.png", picture));
    ColorUtil::getInstance()->addGray(another);
    ASSERT_NE(another->getProgramState(), nullptr);
    EXPECT_EQ(another->getProgramState()->getProgram(), sprite->getProgramState()->getProgram());

    ColorUtil::getInstance()->removeGray(sprite);
    // Removing the grey leaves no program state behind, the same as on a sprite that never had
    // one.
    EXPECT_EQ(sprite->getProgramState(), nullptr);
    Sprite* plain = Sprite::create(writePicture("plain.png", picture));
    ColorUtil::getInstance()->removeGray(plain);  // never grey: unchanged
    EXPECT_EQ(plain->getProgramState(), nullptr);
}

TEST_F(NodesRender, BlurAveragesWithinItsRadiusAndSurvivesAContextRebuild) {
    // Left half white, right half black, 60 x 20.
    Image picture(60, 20, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) picture.setPixel(x, y, x < 30 ? kWhite : kBlack);
    Sprite* source = Sprite::create(writePicture("edge.png", picture));
    SpriteBlur* blur = SpriteBlur::create(source, 5, 5);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->getContentSize(), Size(60, 20));
    ASSERT_NE(blur->getProgramState(), nullptr);
    blur->setAnchorPoint({0, 0});
    blur->setPosition(100, 100);
    scene()->addChild(blur);

    // Reads the picture's middle row, y = 110 for a sprite at 100..120, so that index i is picture
    // column i. One channel is enough for a grey picture.
    auto measure = [&](const Image& image) {
        std::vector<int> row;
        for (int x = 100; x < 160; ++x) row.push_back(at(image, x, 110).r);
        return row;
    };
    const std::vector<int> row = measure(frame());
    // The edge lies between columns 29 and 30. The two expected values mirror each other around
    // 127.5, as column 29 has slightly more white within reach and column 30 slightly more black;
    // the wide tolerance leaves the exact weights open.
    EXPECT_NEAR(row[29], 140, 30);  // at the edge: about half
    EXPECT_NEAR(row[30], 115, 30);
    EXPECT_GT(row[26], row[29]);  // falling across it
    EXPECT_LT(row[33], row[30]);
    // Column 20 is 9 columns from the nearest black one and column 40 is 11 from the nearest white
    // one, both beyond the radius of 5.
    EXPECT_EQ(row[20], 255);  // farther than the radius: untouched
    EXPECT_EQ(row[40], 0);

    EXPECT_EQ(SpriteBlur::create(nullptr, 5, 5), nullptr);
    ASSERT_TRUE(window().recreateContext());
    // The comparison is exact: the rebuilt program has to get back the same blur settings, not
    // merely draw something similar.
    EXPECT_EQ(measure(frame()), row);
}

TEST_F(NodesRender, ProgressBarAndDrawNodeFillWhatTheyShow) {
    Sprite* bar = Sprite::create(writePicture("bar.png", solid(200, 20, kGreen)));
    ProgressTimer* timer = ProgressTimer::create(bar);
    timer->setType(ProgressTimer::Type::Bar);
    // A midpoint at x = 0 with a change rate along x alone makes the bar grow from its left end at
    // full height. It spans 220..420, so 25 percent ends at 270, between the samples at 268 and
    // 272.
    timer->setMidpoint({0, 0});
    timer->setBarChangeRate({1, 0});
    timer->setPercentage(25);
    timer->setPosition(320, 500);
    scene()->addChild(timer);
    DrawNode* dots = DrawNode::create();
    dots->drawDot({320, 300}, 30, Color4F(0, 0, 1, 1));
    // The 4 is a radius, half the thickness: the line covers y = 196..204, so 206 is clear of it.
    dots->drawSegment({100, 200}, {540, 200}, 4, Color4F(1, 1, 1, 1));
    scene()->addChild(dots);
    Image image = frame();
    EXPECT_TRUE(near(at(image, 221, 500), kGreen));
    EXPECT_TRUE(near(at(image, 268, 500), kGreen));
    EXPECT_TRUE(near(at(image, 272, 500), kBlack));
    EXPECT_TRUE(near(at(image, 320, 300), kBlue));
    EXPECT_TRUE(near(at(image, 345, 325), kBlack));  // outside the disc (36 away)
    EXPECT_TRUE(near(at(image, 320, 200), kWhite));
    EXPECT_TRUE(near(at(image, 320, 206), kBlack));
}

TEST_F(NodesRender, TilesFadeOutFromTheBottomLeft) {
    NodeGrid* grid = NodeGrid::create();
    Sprite* picture = Sprite::create(writePicture("full.png", solid(640, 1388, kWhite)));
    picture->setAnchorPoint({0, 0});
    grid->addChild(picture);
    scene()->addChild(grid);
    grid->runAction(TiledFadeOutBL::create(0.9f, 50, 50));
    // Half of the 0.9 s duration, when the wave has passed the bottom-left corner but not yet
    // reached the top-right.
    advance(0.45);
    Image image = capture();
    EXPECT_TRUE(near(at(image, 5, 5), kBlack));       // bottom-left: gone
    EXPECT_TRUE(near(at(image, 635, 1383), kWhite));  // top-right: whole
    int lit = 0, samples = 0;
    // Steps of 40 give 16 columns by 35 rows, 560 samples, so between 112 and 448 must be lit. The
    // broad range leaves the shape of the fading tiles open but rules out a grid that is untouched
    // or all gone.
    for (int y = 10; y < 1388; y += 40)
        for (int x = 10; x < 640; x += 40, ++samples) lit += at(image, x, y).r > 128;
    EXPECT_GT(lit, samples / 5);  // midway: part of the picture is left
    EXPECT_LT(lit, samples * 4 / 5);
    // 0.95 s in total, past the end of the action: the tiles must stay hidden once it has
    // finished.
    advance(0.5);
    image = capture();
    EXPECT_TRUE(near(at(image, 635, 1383), kBlack));
}

TEST_F(NodesRender, ParticlesDrawTheirPicture) {
    ASSERT_TRUE(FileUtils::getInstance().createDirectory("particle"));
    // The settings name the picture without its folder, so it is placed beside the plist.
    writePicture("particle/dot.png", solid(8, 8, kWhite));
    // With speed 0 the particles stay on the emitter, and a finish size of -1 keeps them at their
    // starting 16. Only red is given for the colour, which turns the white picture red.
    const std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>emitterType</key><real>0</real><key>maxParticles</key><real>30</real>
<key>particleLifespan</key><real>1</real><key>duration</key><real>-1</real>
<key>startParticleSize</key><real>16</real><key>finishParticleSize</key><real>-1</real>
<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>1</real><key>finishColorAlpha</key><real>1</real>
<key>speed</key><real>0</real><key>blendFuncSource</key><real>770</real><key>blendFuncDestination</key><real>771</real>
<key>textureFileName</key><string>dot.png</string></dict></plist>)";
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(plist, "particle/still.plist"));
    ParticleSystem* p = ParticleSystem::create("particle/still.plist");
    ASSERT_NE(p, nullptr);
    p->setPosition(320, 694);
    scene()->addChild(p);
    // Still within the 1 s life of the first particles. At 16 across they cover y = 686..702, so
    // 694 is lit and 710 is not.
    advance(0.5);
    Image image = capture();
    EXPECT_TRUE(near(at(image, 320, 694), kRed));
    EXPECT_TRUE(near(at(image, 320, 710), kBlack));
}
