#include <GLES3/gl3.h>

#include <cstring>
#include <functional>

#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {

const Color4B kRed{255, 0, 0, 255};
const Color4B kBlue{0, 0, 255, 255};

bool samePixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(a.width()) * a.height() * 4) == 0;
}

// What a case does to the scene, named for the failure message.
struct Change {
    const char* what;
    std::function<void()> make;
};

class QuietFrameRender : public GLTest {
  protected:
    unsigned long drawn() const { return Director::getInstance()->getRenderer().windowFramesDrawn(); }
    unsigned drawCalls() const { return Director::getInstance()->getRenderer().lastFrameStats().drawCalls; }

    // A picture of the whole design, filled opaque the way a screenshot is (an opaque clear, then
    // drawing over it), shown centred as the pop-ups' frosted background is.
    Sprite* opaqueCover() {
        RenderTexture* picture = RenderTexture::create(640, 1388);
        picture->beginWithClear({0, 0, 0.5f, 1});
        picture->end();
        Sprite* cover = Sprite::createWithTexture(picture->getTexture());
        cover->setPosition(320, 694);
        return cover;
    }
};

// A frame that would draw what the window shows already is left out; any change, and a window
// that lost its pixels, draws again.
TEST_F(QuietFrameRender, AnUnchangedFrameIsNotDrawnAgain) {
    Sprite* sprite = Sprite::create(writePicture("red.png", solid(20, 20, kRed)));
    sprite->setPosition(100, 300);
    scene()->addChild(sprite);
    frames(1);
    const unsigned long first = drawn();
    const unsigned calls = drawCalls();
    frames(5);
    EXPECT_EQ(drawn(), first);
    EXPECT_EQ(drawCalls(), calls) << "the counters are those of the frame shown";

    const Change changes[] = {
        {"moved", [&] { sprite->setPosition(101, 300); }},
        {"faded", [&] { sprite->setOpacity(200); }},
        {"tinted",
         [&] {
             sprite->setColor({0, 255, 0});
         }},
        {"another on top", [&] { scene()->addChild(Sprite::create(dataDir() + "red.png")); }},
        {"the window's pixels lost", [] { Director::getInstance()->getRenderer().redrawWindow(); }},
    };
    for (const Change& change : changes) {
        const unsigned long before = drawn();
        change.make();
        frames(1);
        EXPECT_EQ(drawn(), before + 1) << change.what;
        frames(1);
        EXPECT_EQ(drawn(), before + 1) << change.what << ", then nothing";
    }

    // A frame nobody will see (caught up after a stall) is played but not drawn.
    {
        const unsigned long before = drawn();
        sprite->setPosition(150, 300);
        Director::getInstance()->tickUndrawn(1 / 60.f);
        EXPECT_EQ(drawn(), before);
        frames(1);
        EXPECT_EQ(drawn(), before + 1);
    }

    // A target drawn into between frames may show through a texture the frame uses.
    RefPtr<RenderTexture> target = RenderTexture::create(20, 20);
    Sprite* shown = Sprite::createWithTexture(target->getTexture());
    shown->setPosition(300, 300);
    scene()->addChild(shown);
    frames(2);
    const unsigned long before = drawn();
    target->beginWithClear({0, 1, 0, 1});
    target->end();
    frames(1);
    EXPECT_EQ(drawn(), before + 1);
}

// The window's pixels, bottom row first.
Image windowPixels() {
    const Size frame = Director::getInstance()->getFrameSize();
    Image image(static_cast<int>(frame.width), static_cast<int>(frame.height), false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    return image;
}

// Over a back buffer that keeps the last frame, a frame that changes a little of the window is
// drawn only there, to the pixels a whole redraw gives: a sprite moved over others, one turned,
// one showing another picture, one that came and one that went. Over a swapped one, every frame
// is drawn whole.
TEST_F(QuietFrameRender, APartlyChangedFrameDrawsTheSamePixelsAsAWholeOne) {
    const std::string red = writePicture("red.png", solid(40, 40, kRed));
    Sprite* ground = Sprite::createWithTexture(Texture2D::createWithImage(solid(64, 64, kBlue)));
    ground->setPosition(320, 694);
    ground->setScale(8);
    scene()->addChild(ground);
    Sprite* moving = Sprite::create(red);
    moving->setPosition(100, 300);
    moving->setOpacity(180);
    scene()->addChild(moving);
    Sprite* turning = Sprite::createWithTexture(Texture2D::createWithImage(solid(40, 40, kBlue)));
    turning->setPosition(400, 900);
    scene()->addChild(turning);
    Sprite* going = Sprite::create(red);
    going->setPosition(500, 500);
    scene()->addChild(going);
    Renderer& renderer = Director::getInstance()->getRenderer();
    frames(1);
    renderer.windowShown(true);
    renderer.takeWindowChange();
    const Size window = Director::getInstance()->getFrameSize();
    const Change steps[] = {
        {"moved", [&] { moving->setPosition(130, 310); }},
        {"turned", [&] { turning->setRotation(30); }},
        {"another picture", [&] { turning->setTexture(Texture2D::createWithImage(solid(30, 50, kRed))); }},
        {"came",
         [&] {
             Sprite* coming = Sprite::create(red);
             coming->setPosition(200, 1000);
             scene()->addChild(coming);
         }},
        {"went", [&] { going->removeFromParent(); }},
    };
    for (const Change& step : steps) {
        step.make();
        frames(1);
        const std::optional<PixelArea> change = renderer.takeWindowChange();
        ASSERT_TRUE(change) << step.what;
        EXPECT_LT(change->width * change->height, window.width * window.height / 2) << step.what;
        const Image partly = windowPixels();
        renderer.redrawWindow();
        frames(1);
        EXPECT_FALSE(renderer.takeWindowChange()) << step.what << ": a whole frame may change anything";
        EXPECT_TRUE(samePixels(partly, windowPixels())) << step.what;
    }
    renderer.windowShown(false);
    moving->setPosition(160, 320);
    frames(1);
    EXPECT_FALSE(renderer.takeWindowChange());
}

// An opaque picture over the whole window hides what was drawn before it: those draws are left
// out, the picture is the same, and what moves beneath it changes nothing on screen.
TEST_F(QuietFrameRender, WhatAnOpaquePictureCoversIsNotDrawn) {
    const std::string red = writePicture("red.png", solid(20, 20, kRed));
    Sprite* beneath = Sprite::create(red);
    beneath->setPosition(100, 300);
    scene()->addChild(beneath);
    Sprite* other = Sprite::createWithTexture(
        Texture2D::createWithImage(solid(20, 20, kBlue)));  // another texture: a draw of its own
    other->setPosition(200, 300);
    scene()->addChild(other);
    Sprite* cover = opaqueCover();
    scene()->addChild(cover);
    Sprite* above = Sprite::create(red);
    above->setPosition(300, 300);
    scene()->addChild(above);

    frames(1);
    EXPECT_EQ(drawCalls(), 2u) << "the cover and the sprite above it";
    cover->setOpacity(254);  // no longer hiding all: everything is drawn
    frames(1);
    EXPECT_EQ(drawCalls(), 4u);
    cover->setOpacity(255);
    const Image covered = capture();
    // Not known to be opaque, the same picture draws everything beneath it, to the same pixels.
    cover->getTexture()->setOpaque(false);
    const Image drawnBeneath = capture();
    cover->getTexture()->setOpaque(true);
    EXPECT_TRUE(samePixels(covered, drawnBeneath));
    EXPECT_TRUE(near(at(covered, 300, 300), kRed));

    frames(1);
    const unsigned long before = drawn();
    beneath->setPosition(150, 320);
    frames(1);
    EXPECT_EQ(drawn(), before) << "a move under the cover was drawn";
}

}  // namespace
