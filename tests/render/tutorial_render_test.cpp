// The duck lesson as drawn: the screen darkens everywhere but the round hole around the duck.
#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/NewPlayerLead.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "render/GLTestFixture.h"

namespace {

class TutorialRender : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
        hall = eng::Layer::create();
        scene()->addChild(hall);
        GameState::getInstance()->boardNode = hall;
        eng::Sprite* white =
            eng::Sprite::create(writePicture("white.png", solid(640, 1388, {255, 255, 255, 255})));
        white->setAnchorPoint({0, 0});
        hall->addChild(white);
    }
    void TearDown() override {
        GameState::getInstance()->boardNode = nullptr;
        InputHolds::getInstance()->clear();
        GLTest::TearDown();
    }

    eng::Layer* hall = nullptr;
};

TEST_F(TutorialRender, DuckLessonDarkensAllButARoundHoleAtTheDuck) {
    eng::Node* duck = eng::Node::create();
    duck->setPosition(560, 1180);
    hall->addChild(duck);
    NewPlayerLead::create()->newOneLeadDuck(duck);
    advance(0.5);
    const eng::Image before = capture();
    EXPECT_TRUE(near(at(before, 100, 300), {255, 255, 255, 255}));  // the cover is clear at first

    advance(1.0);
    const eng::Image image = capture();
    // The hole of "yuan1.png" (150 across) scaled 1.2: about 90 points around the duck.
    for (const eng::Vec2 inside : {eng::Vec2(560, 1180), eng::Vec2(560, 1250), eng::Vec2(490, 1180)})
        EXPECT_TRUE(near(at(image, inside.x, inside.y), {255, 255, 255, 255}, 4))
            << inside.x << ", " << inside.y;
    // Its edge fades: darker just inside than in the middle, as dark as the shade at the rim.
    const int middle = at(image, 560, 1180).r, nearEdge = at(image, 560 - 80, 1180).r;
    EXPECT_LT(nearEdge, middle - 40);
    EXPECT_GT(nearEdge, 110);
    EXPECT_NEAR(at(image, 560 - 88, 1180).r, at(image, 560 - 92, 1180).r, 12) << "no hard step at the edge";
    for (const eng::Vec2 outside : {eng::Vec2(440, 1180), eng::Vec2(100, 300), eng::Vec2(600, 60)}) {
        const eng::Color4B c = at(image, outside.x, outside.y);
        EXPECT_LT(c.r, 110) << outside.x << ", " << outside.y;
        EXPECT_GT(c.r, 60) << outside.x << ", " << outside.y;  // dimmed, not black: opacity 175
    }
}

}  // namespace
