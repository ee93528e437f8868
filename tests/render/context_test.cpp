/*
 * Checks that drawing survives a change of GL context, in both directions. The first test captures
 * a scene of varied content, rebuilds the context and expects an identical capture. The second
 * creates renderer, textures and program with no window at all, runs a frame, and only then opens
 * the window and looks at the picture. Both use the same small fragment shader, whose colour comes
 * from a uniform, so a lost uniform shows as a wrong colour.
 */
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Program.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {
// The version directive must be the shader's first line, so it follows the opening bracket
// directly. For opaque texels the result is (u_rg, 0, 1): {1, 1} gives yellow and {1, 0} red,
// whatever the picture's own colours.
constexpr const char* kTint = R"(#version 300 es
precision mediump float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 u_rg;
out vec4 fragColor;
void main() {
    fragColor = vec4(u_rg, 0.0, 1.0) * texture(u_texture, v_texCoord).a;
}
)";
}  // namespace

class ContextRender : public GLTest {};

// After the context is rebuilt, file textures, render-target pictures, programs with their
// uniforms and clipping draw as before, and the renderer-recreated event has been sent once.
TEST_F(ContextRender, EverythingDrawsTheSameAfterTheContextIsRebuilt) {
    const std::string picture = writePicture("quadrants.png", quadrants());
    Sprite* fromFile = Sprite::create(picture);
    fromFile->setPosition(100, 100);
    scene()->addChild(fromFile);

    RenderTexture* rt = RenderTexture::create(40, 20);
    Sprite* source = Sprite::create(picture);
    source->setPosition(20, 10);
    // The source is drawn by hand between begin and end and never joins the scene. Centred at (20,
    // 10), it fills the 40 x 20 target exactly.
    rt->beginWithClear({0, 0, 0, 0});
    source->visit(Director::getInstance()->getRenderer(), AffineTransform::identity());
    rt->end();
    Sprite* copy = Sprite::createWithTexture(rt->getTexture());
    // The target's rows come out upside down on a sprite; flipped, the blue quarter is at the
    // bottom left again, where (195, 95) looks for it.
    copy->setFlippedY(true);
    copy->setPosition(200, 100);
    scene()->addChild(copy);

    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(kTint, "tint.fsh"));
    Sprite* tinted = Sprite::create(picture);
    tinted->setProgram(Program::createWithFragmentFile(dataDir() + "tint.fsh"));
    tinted->setUniformVec2("u_rg", {1, 1});
    tinted->setPosition(300, 100);
    scene()->addChild(tinted);

    ClippingNode* clip =
        ClippingNode::create(Sprite::create(writePicture("half.png", solid(20, 20, kWhite))));
    clip->setAlphaThreshold(0.05f);
    clip->setPosition(400, 100);
    clip->addChild(Sprite::create(picture));
    scene()->addChild(clip);

    int recreated = 0;
    Director::getInstance()->getEventDispatcher().addCustomEventListener(
        kEventRendererRecreated, [&recreated](EventCustom*) { ++recreated; });
    const Image before = capture();
    // These two make sure the first capture is right, since two equally empty captures would also
    // match. The picture itself is green at this point, so yellow proves the shader ran with its
    // uniform.
    EXPECT_TRUE(near(at(before, 305, 105), {255, 255, 0, 255}));
    EXPECT_TRUE(near(at(before, 195, 95), kBlue));
    ASSERT_TRUE(window().recreateContext());
    // Counted before another frame runs, so the event must be sent during the rebuild itself.
    EXPECT_EQ(recreated, 1);
    const Image after = capture();
    ASSERT_EQ(after.width(), before.width());
    int differing = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) differing += !near(before.pixel(x, y), after.pixel(x, y), 0);
    EXPECT_EQ(differing, 0);
    // The captures are done; this checks that an ordinary frame still draws as well.
    frames(1);
    EXPECT_GT(Director::getInstance()->getRenderer().lastFrameStats().drawCalls, 0u);
}

// Objects made before any context exist build their GL side when the window's context arrives.
class ContextLater : public EngineTest {
  protected:
    // The renderer goes before the window, so that its GL objects are released while their context
    // still exists.
    void TearDown() override {
        EngineTest::TearDown();
        Director::getInstance()->setRenderer(nullptr);
        window_.reset();
    }
    std::unique_ptr<Window> window_;
};

TEST_F(ContextLater, TexturesRenderersAndProgramsMadeBeforeTheWindowDraw) {
    Director::getInstance()->setRenderer(std::make_unique<GLRenderer>());
    Sprite* picture = Sprite::createWithTexture(Texture2D::createWithImage(quadrants()));
    picture->setPosition(100, 100);
    scene()->addChild(picture);
    Sprite* block = Sprite::create();  // plain colour: the renderer's own white texel
    block->setTextureRect(Rect(0, 0, 20, 20));
    block->setColor({0, 255, 0});
    block->setPosition(200, 100);
    scene()->addChild(block);
    Program* program = Program::createWithSources(Program::standardVertexSource(), kTint);
    Sprite* tinted = Sprite::createWithTexture(Texture2D::createWithImage(quadrants()));
    tinted->setProgram(program);
    tinted->setUniformVec2("u_rg", {1, 0});
    tinted->setPosition(300, 100);
    scene()->addChild(tinted);
    // A frame with a renderer but no context: it has to pass without harm and leave the objects
    // able to draw later.
    frames(1);

    Window::Config config;
    config.offscreen = true;
    std::string error;
    window_ = Window::create(config, &error);
    if (!window_) GTEST_SKIP() << "no GL context can be created here: " << error;
    const Image image = captureScene().value_or(Image());
    EXPECT_TRUE(near(at(image, 85, 105), kRed));
    EXPECT_TRUE(near(at(image, 115, 95), kWhite));
    EXPECT_TRUE(near(at(image, 200, 100), kGreen));
    // The picture is green just right of and above its middle, so red here can only come from the
    // program with u_rg at {1, 0}.
    EXPECT_TRUE(near(at(image, 300, 100), kRed));
    EXPECT_TRUE(program->isUsable());
}
