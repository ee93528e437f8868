#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/NumberScroller.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/nodes/BMFont.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "render/GLTestFixture.h"

namespace {

// The game's search paths and a hall node on the scene, as GameState's board.
class EffectsRender : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
        hall = eng::Node::create();
        scene()->addChild(hall);
        GameState::getInstance()->boardNode = hall;
    }
    void TearDown() override {
        GameState::getInstance()->boardNode = nullptr;
        eng::BMFont::purgeCache();
        GLTest::TearDown();
    }

    // A screen red above y = 694 and blue below, as one node to hide later.
    eng::Node* redOverBlue() {
        eng::Node* both = eng::Node::create();
        const std::string red = writePicture("red.png", solid(640, 694, kRed));
        const std::string blue = writePicture("blue.png", solid(640, 694, kBlue));
        eng::Sprite* top = eng::Sprite::create(red);
        top->setAnchorPoint({0, 0});
        top->setPosition(0, 694);
        eng::Sprite* bottom = eng::Sprite::create(blue);
        bottom->setAnchorPoint({0, 0});
        both->addChild(top);
        both->addChild(bottom);
        hall->addChild(both);
        return both;
    }

    eng::Image frame() {
        frames(1);
        return capture();
    }

    eng::Node* hall = nullptr;
};

// Lit pixels of the area (x, y, w, h), as a string of 0s and 1s, to compare two drawings.
std::string litMask(const eng::Image& image, int x0, int y0, int w, int h) {
    std::string mask;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) mask += at(image, x, y).r > 128 ? '1' : '0';
    return mask;
}

TEST_F(EffectsRender, RolledNumberShowsItsDigitThroughTheWindow) {
    // What "0" and "7" look like drawn alone where the column's window is.
    auto reference = [&](const char* digit) {
        eng::Label* label = eng::Label::createWithBMFont("fonts/white.fnt", digit);
        label->setAnchorPoint({0, 0});
        label->setPosition(100, 300);
        hall->addChild(label);
        const std::string mask = litMask(frame(), 100, 300, 34, 34);
        label->removeFromParent();
        return mask;
    };
    const std::string zero = reference("0"), seven = reference("7");
    ASSERT_NE(zero, seven);
    ASSERT_NE(zero.find('1'), std::string::npos);

    NumberScroller* scroller = NumberScroller::create(1, 22, 34, 0, eng::Color3B::white());
    ASSERT_NE(scroller, nullptr);
    scroller->setPosition(100, 300);
    hall->addChild(scroller);
    eng::Image before = frame();
    EXPECT_EQ(litMask(before, 100, 300, 34, 34), zero);

    scroller->setNumber(7);
    advance(0.5);
    eng::Image rolling = frame();
    EXPECT_NE(litMask(rolling, 100, 300, 34, 34), zero);
    EXPECT_NE(litMask(rolling, 100, 300, 34, 34), seven);
    advance(0.6);
    eng::Image after = frame();
    EXPECT_EQ(litMask(after, 100, 300, 34, 34), seven);
    // The glyphs above and below the window stay hidden.
    EXPECT_EQ(litMask(after, 100, 334, 34, 60).find('1'), std::string::npos);
    EXPECT_EQ(litMask(after, 100, 240, 34, 60).find('1'), std::string::npos);
}

TEST_F(EffectsRender, BlurIsUprightAndStaysWhenTheScreenChanges) {
    eng::Node* screen = redOverBlue();
    frames(1);
    SpecialEfficiency::instance()->addSpriteBlurer(199);
    screen->setVisible(false);
    eng::Image image = frame();
    EXPECT_TRUE(near(at(image, 320, 1200), kRed, 4));
    EXPECT_TRUE(near(at(image, 320, 200), kBlue, 4));
    // At the seam the colours mix.
    const eng::Color4B seam = at(image, 320, 694);
    EXPECT_GT(seam.r, 40);
    EXPECT_GT(seam.b, 40);
    SpecialEfficiency::instance()->removeBlurer();
    EXPECT_TRUE(near(at(frame(), 320, 1200), kBlack));
}

TEST_F(EffectsRender, DissolveStartsFromTheScreenAsItWas) {
    eng::Node* screen = redOverBlue();
    frames(1);
    SpecialEfficiency::instance()->nodegridAnimation();
    screen->setVisible(false);
    eng::Image image = frame();
    EXPECT_TRUE(near(at(image, 600, 1300), kRed));
    EXPECT_TRUE(near(at(image, 600, 100), kBlue));
    advance(1);
    EXPECT_TRUE(near(at(frame(), 600, 1300), kBlack));
}

TEST_F(EffectsRender, RippleShowsTheCircleAroundItsPointUpright) {
    redOverBlue();
    frames(1);
    // Centred on the seam: red in the upper half of the circle, blue in the lower, nothing at
    // the square's corners (outside the circle), over a black backdrop once the screen is hidden.
    SpecialEfficiency::instance()->waterEffect({320, 694}, {280, 280});
    hall->getChildren()[0]->setVisible(false);
    eng::Image image = frame();
    EXPECT_TRUE(near(at(image, 320, 694 + 100), kRed, 8));
    EXPECT_TRUE(near(at(image, 320, 694 - 100), kBlue, 8));
    EXPECT_TRUE(near(at(image, 320 - 135, 694 + 135), kBlack, 8));
    auto* water = dynamic_cast<eng::Sprite*>(hall->getChildren().back());
    ASSERT_NE(water, nullptr);
    ASSERT_NE(water->getProgramState(), nullptr);
    EXPECT_TRUE(water->getProgramState()->getProgram()->isUsable()) << "the ripple shaders build";

    // Two steps on, the ring has spread 0.1 of the picture (28 points) and lights what it crosses.
    EXPECT_EQ(at(image, 320, 694 + 28).g, 0);
    frames(1);  // with the frame above: the first step
    eng::Image rippled = capture();
    EXPECT_GT(at(rippled, 320, 694 + 28).g, 30);
    EXPECT_EQ(at(rippled, 320, 694 + 100).g, 0) << "outside the ring nothing changes";
}

}  // namespace
