/*
 * Draws sprites into a RenderTexture, reads the pixels back and compares them with known colours,
 * with a saved PNG and with what the texture shows on screen. One fixture builds the same 64 x 32
 * picture for the first three tests; the fourth compares a screenshot file with a captured frame,
 * and the last runs without GL. Rows of an Image count from the top, while at() reads a frame with
 * y going up, so the same corner has different coordinates in the two.
 */
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {

// An unreadable or undecodable file ends as a default Image, so the caller's size check fails and
// the test goes on to report it.
Image readPNG(const std::string& path) {
    std::optional<std::vector<unsigned char>> bytes = FileUtils::getInstance().getDataFromFile(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return Image::decode(bytes.value_or(std::vector<unsigned char>())).value_or(Image());
}

void expectSameImage(const Image& a, const Image& b, int tolerance) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    int bad = 0;
    // bad grows only for pixels out of tolerance, and only the first three are reported, so a
    // wholly wrong picture does not flood the output.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near(a.pixel(x, y), b.pixel(x, y), tolerance) && ++bad <= 3)
                ADD_FAILURE() << "differs at (" << x << ", " << y
                              << "): " << near(a.pixel(x, y), b.pixel(x, y), tolerance).message();
}

}  // namespace

class RenderTextureRender : public GLTest {
  protected:
    // A 64 x 32 render texture with the quadrant picture drawn in its middle and a half-transparent
    // red square at its left edge, over transparent black.
    RenderTexture* drawn() {
        RenderTexture* rt = RenderTexture::create(64, 32);
        Sprite* picture = Sprite::create(writePicture("quadrants.png", quadrants()));
        picture->setPosition(32, 16);
        Sprite* glass = Sprite::create(writePicture("glass.png", solid(8, 8, {255, 0, 0, 128})));
        glass->setPosition(4, 16);
        // The sprites never join the scene: visiting them by hand between beginWithClear and end
        // sends their draws into the texture.
        rt->beginWithClear({0, 0, 0, 0});
        picture->visit(Director::getInstance()->getRenderer(), AffineTransform::identity());
        glass->visit(Director::getInstance()->getRenderer(), AffineTransform::identity());
        rt->end();
        return rt;
    }
};

TEST_F(RenderTextureRender, PixelsComeBackUprightAndRoundTripThroughPNG) {
    RenderTexture* rt = drawn();
    const Image image = rt->newImage();
    ASSERT_EQ(image.width(), 64);
    ASSERT_EQ(image.height(), 32);
    // Rows from the top: the picture covers 12..52 x 6..26.
    EXPECT_TRUE(near(image.pixel(15, 8), kRed));
    EXPECT_TRUE(near(image.pixel(50, 8), kGreen));
    EXPECT_TRUE(near(image.pixel(15, 24), kBlue));
    EXPECT_TRUE(near(image.pixel(50, 24), kWhite));
    EXPECT_TRUE(near(image.pixel(60, 2), {0, 0, 0, 0}));
    EXPECT_TRUE(near(image.pixel(4, 16), {128, 0, 0, 128}));  // premultiplied in memory

    ASSERT_TRUE(rt->saveToFile("rt.png"));
    // One level of tolerance leaves room for rounding, as PNG stores straight alpha and the
    // half-transparent red is premultiplied in memory.
    expectSameImage(readPNG(dataDir() + "rt.png"), image, 1);
}

TEST_F(RenderTextureRender, ItsSpriteShowsThePictureUpright) {
    RenderTexture* rt = drawn();
    rt->setPosition(100, 100);  // the texture's bottom-left corner
    scene()->addChild(rt);
    const Image image = capture();
    // The picture's left edge is at 100 + 12 = 112, and row 8 from the top is 31 - 8 = 23 rows
    // above the bottom, hence y = 123.
    EXPECT_TRUE(near(at(image, 115, 123), kRed));
    EXPECT_TRUE(near(at(image, 150, 123), kGreen));
    EXPECT_TRUE(near(at(image, 115, 108), kBlue));
    EXPECT_TRUE(near(at(image, 150, 108), kWhite));
    EXPECT_TRUE(near(at(image, 104, 116), {128, 0, 0, 255}));  // half red over the black screen
}

TEST_F(RenderTextureRender, ClearAndRedrawReplaceTheContent) {
    RenderTexture* rt = drawn();
    rt->clear({0, 0, 1, 1});
    EXPECT_TRUE(near(rt->newImage().pixel(15, 8), kBlue));
}

TEST_F(RenderTextureRender, ScreenshotsMatchTheFrameAndSaveAsPNG) {
    Sprite* sprite = Sprite::create(writePicture("quadrants.png", quadrants()));
    sprite->setPosition(320, 694);
    scene()->addChild(sprite);
    Director::getInstance()->setClearColor({0, 0, 1, 1});
    const Image image = capture();
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 1388);
    EXPECT_TRUE(near(at(image, 10, 10), kBlue)) << "over the frame's clear colour";
    EXPECT_TRUE(near(at(image, 305, 699), kRed));
    ASSERT_TRUE(saveScreenshot("shot.png"));
    expectSameImage(readPNG(dataDir() + "shot.png"), image, 0);
}

// Without GL everything still exists with its size and draws nothing.
class RenderTextureNoGL : public EngineTest {};

TEST_F(RenderTextureNoGL, KeepsItsSizeAndGivesATransparentPicture) {
    RenderTexture* rt = RenderTexture::create(30, 20);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), Size(30, 20));
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(30, 20));
    // An opaque red clear, so the transparent pixel read below shows that nothing was drawn.
    rt->beginWithClear({1, 0, 0, 1});
    rt->end();
    const Image image = rt->newImage();
    EXPECT_EQ(image.width(), 30);
    EXPECT_EQ(image.height(), 20);
    EXPECT_TRUE(near(image.pixel(5, 5), {0, 0, 0, 0}));
    EXPECT_FALSE(captureScene().has_value());
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}
