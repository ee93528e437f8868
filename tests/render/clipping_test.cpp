/*
 * Checks which pixels survive clipping, by stencil pictures, by drawn rectangles and by the
 * renderer's scissor. Most tests put a large red child under a smaller mask, capture the scene and
 * sample points inside and outside the mask, so black means clipped and not merely undrawn. Two
 * tests leave the capture path: one reads the window's framebuffer directly, the other draws into
 * a framebuffer of its own. The last compares two whole captures pixel by pixel.
 */
#include <GLES3/gl3.h>

#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Framebuffer.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {

// 40 x 10 in four bands 10 wide, left to right alpha 255, 20, 10 and 0.
Image bandedStencil() {
    // A threshold of 0.05 falls at 0.05 * 255 = 12.75, between the second and third bands: 20
    // passes and 10 does not.
    const uint8_t alphas[] = {255, 20, 10, 0};
    Image image(40, 10, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) image.setPixel(x, y, {255, 255, 255, alphas[x / 10]});
    return image;
}

// Shows its children only inside a world rectangle.
class ScissorNode : public Node {
  public:
    static ScissorNode* create(const Rect& world) {
        ScissorNode* node = createAutoreleased<ScissorNode>();
        node->world_ = world;
        return node;
    }
    // The rectangle goes to the renderer as it is, without parentTransform, so moving this node
    // moves its children but not the area they show in. The pop must follow the children's visit,
    // or later siblings would be clipped as well.
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override {
        renderer.pushScissor(world_);
        Node::visit(renderer, parentTransform);
        renderer.popScissor();
    }

  private:
    Rect world_;
};

}  // namespace

// Writes the two pictures once per test and builds the clip that most tests share. In world points
// the stencil covers 80..120 by 95..105 and the red square 70..130 both ways, so there is red to
// be hidden on every side of the stencil.
class ClippingRender : public GLTest {
  protected:
    // A clipping node at (100, 100) with the banded stencil centred on it, clipping a red square
    // 60 wide centred there too.
    ClippingNode* clipRedSquare(float alphaThreshold, bool inverted) {
        ClippingNode* clip = ClippingNode::create(Sprite::create(stencilFile_));
        clip->setAlphaThreshold(alphaThreshold);
        clip->setInverted(inverted);
        clip->setPosition(100, 100);
        Sprite* red = Sprite::create(redFile_);
        clip->addChild(red);
        scene()->addChild(clip);
        return clip;
    }
    void SetUp() override {
        GLTest::SetUp();
        // After a skip there is no window to draw in, and the pictures are not needed.
        if (IsSkipped() || HasFatalFailure()) return;
        stencilFile_ = writePicture("stencil.png", bandedStencil());
        redFile_ = writePicture("red.png", solid(60, 60, kRed));
    }
    std::string stencilFile_, redFile_;
};

TEST_F(ClippingRender, AlphaThresholdAndInversionDecideWhereChildrenShow) {
    // Band centres x = 85, 95, 105, 115 at y = 100; (100, 120) is inside the square but off the stencil.
    struct Case {
        const char* name;
        float threshold;
        bool inverted;
        bool shown[5];  // the four bands, then off the stencil
    };
    // A threshold of 1 turns the alpha test off, so even the band with alpha 0 counts as stencil.
    // Inverting swaps the shown and hidden samples of the same threshold, including the one off
    // the stencil.
    const Case cases[] = {
        {"threshold 0.05", 0.05f, false, {true, true, false, false, false}},
        {"inverted threshold 0.05", 0.05f, true, {false, false, true, true, true}},
        {"no threshold: the whole stencil quad", 1, false, {true, true, true, true, false}},
        {"inverted, no threshold", 1, true, {false, false, false, false, true}},
    };
    const int xs[] = {85, 95, 105, 115, 100};
    const int ys[] = {100, 100, 100, 100, 120};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClippingNode* clip = clipRedSquare(c.threshold, c.inverted);
        const Image image = capture();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(near(at(image, xs[i], ys[i]), c.shown[i] ? kRed : kBlack)) << "sample " << i;
        // The red square ends at x = 130. Inversion uncovers what the child draws and adds nothing
        // beyond it, so this stays black in all four cases.
        EXPECT_TRUE(near(at(image, 140, 100), kBlack)) << "outside the square";
        // The next case draws at the same place, and a clip left behind would show through where
        // the new one hides its child.
        clip->removeFromParent();
    }
}

TEST_F(ClippingRender, NestedClipsShowOnlyTheirIntersection) {
    ClippingNode* outer = ClippingNode::create(Sprite::create(writePicture("a.png", solid(40, 40, kWhite))));
    outer->setPosition(100, 100);  // 80..120
    ClippingNode* inner = ClippingNode::create(Sprite::create(writePicture("b.png", solid(40, 40, kWhite))));
    inner->setPosition(20, 20);  // 100..140 in the world
    // Covers both masks with room to spare, so only the overlap 100..120 limits what is red.
    inner->addChild(Sprite::create(writePicture("big.png", solid(200, 200, kRed))));
    outer->addChild(inner);
    scene()->addChild(outer);
    // A sibling after the nested pair is clipped by nothing.
    Sprite* after = Sprite::create(writePicture("blue.png", solid(10, 10, kBlue)));
    after->setPosition(300, 300);
    scene()->addChild(after);
    const Image image = capture();
    EXPECT_TRUE(near(at(image, 110, 110), kRed));
    EXPECT_TRUE(near(at(image, 90, 90), kBlack)) << "outer only";
    EXPECT_TRUE(near(at(image, 130, 130), kBlack)) << "inner only";
    EXPECT_TRUE(near(at(image, 300, 300), kBlue));
}

TEST_F(ClippingRender, TheStencilRunsActionsAndMovesTheMask) {
    ClippingNode* clip = clipRedSquare(0.05f, false);
    // The stencil moves from y 95..105 to 110..120 while the red square stays put. The samples at
    // 112 and 98 are both inside the square, so only the mask's move can change them.
    clip->getStencil()->runAction(MoveBy::create(0.5f, Vec2(0, 15)));
    advance(0.5);
    const Image image = capture();
    EXPECT_TRUE(near(at(image, 85, 112), kRed)) << "moved up with the stencil";
    EXPECT_TRUE(near(at(image, 85, 98), kBlack)) << "no longer under the stencil";
}

TEST_F(ClippingRender, WithoutAStencilChildrenAreNotClipped) {
    ClippingNode* clip = ClippingNode::create();
    clip->setPosition(100, 100);
    clip->addChild(Sprite::create(redFile_));
    scene()->addChild(clip);
    // Inside the red square, which reaches 130, but outside the area the usual stencil would
    // leave.
    EXPECT_TRUE(near(at(capture(), 125, 125), kRed));
}

TEST_F(ClippingRender, ClipsInTheWindowFramebufferToo) {
    clipRedSquare(0.05f, false);
    frames(1);
    unsigned char in[4], out[4];
    // Reads the frame just drawn without going through a capture. GL counts rows from the bottom,
    // as design points do, so y needs no flip here.
    glReadPixels(85, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, in);
    glReadPixels(115, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
    EXPECT_TRUE(near({in[0], in[1], in[2], in[3]}, kRed));
    EXPECT_TRUE(near({out[0], out[1], out[2], out[3]}, kBlack));
}

// Draws into one framebuffer in two passes by calling visit directly with an identity transform,
// so node positions are pixels of the 200 x 200 target. The stencil is added between what the two
// passes draw, and must not cost the colours already there.
TEST_F(ClippingRender, ATargetTakesItsStencilAtItsFirstClipAndKeepsWhatItHeld) {
    Renderer& renderer = Director::getInstance()->getRenderer();
    std::unique_ptr<Framebuffer> target = Framebuffer::create(Texture2D::createEmpty(200, 200));
    Sprite* blue = Sprite::create(writePicture("blue.png", solid(200, 200, kBlue)));
    blue->setPosition(100, 100);
    renderer.pushRenderTarget(target.get());
    renderer.clear({0, 0, 0, 1}, true);
    blue->visit(renderer, AffineTransform::identity());
    renderer.popRenderTarget();
    EXPECT_FALSE(target->hasStencil()) << "nothing clipped yet";

    // A second pass, without a clear, clips the red square over the blue.
    ClippingNode* clip = clipRedSquare(0.05f, false);
    renderer.pushRenderTarget(target.get());
    clip->visit(renderer, AffineTransform::identity());
    renderer.popRenderTarget();
    EXPECT_TRUE(target->hasStencil());
    const Image image = target->readPixels();
    EXPECT_TRUE(near(at(image, 85, 100), kRed)) << "inside the mask";
    EXPECT_TRUE(near(at(image, 115, 100), kBlue)) << "outside the mask the first pass stays";
    // Outside the red square too: the blue here comes from the first pass alone.
    EXPECT_TRUE(near(at(image, 10, 10), kBlue));
}

// The two rectangles share 95..110. The red square covers all three samples, so the black ones are
// hidden by one rectangle each: (85, 85) by the inner, (120, 120) by the outer.
TEST_F(ClippingRender, ScissorRectanglesIntersectWhenNested) {
    ScissorNode* outer = ScissorNode::create(Rect(80, 80, 30, 30));  // 80..110
    ScissorNode* inner = ScissorNode::create(Rect(95, 95, 30, 30));  // 95..125
    Sprite* red = Sprite::create(redFile_);
    red->setPosition(100, 100);
    inner->addChild(red);
    outer->addChild(inner);
    scene()->addChild(outer);
    const Image image = capture();
    EXPECT_TRUE(near(at(image, 100, 100), kRed));
    EXPECT_TRUE(near(at(image, 85, 85), kBlack));
    EXPECT_TRUE(near(at(image, 120, 120), kBlack));
}

// A draw node holding one upright filled rectangle clips through the scissor: the picture is the
// one a picture stencil of the same rectangle gives, pixel for pixel, inside a scaled parent and
// nested in a picture clip; turned, it still clips by its shape.
TEST_F(ClippingRender, AnUprightRectangleClipsExactlyAsItsStencilWould) {
    // Builds the same scene with either kind of stencil. The rectangle from (-7, -11) to (23, 9)
    // is 30 x 20 with its middle at (8, -1), which is the picture's size and position; change one
    // and the other must follow.
    auto build = [this](bool byRectangle, float turn) {
        Node* holder = Node::create();
        holder->setPosition(40, 30);
        // With no turn, the scale puts the rectangle's left edge at 40 + 1.5 * (60 + 10 - 7) =
        // 134.5, the centre of a pixel. The scissor's rounding must then choose the same pixels as
        // the drawn stencil does.
        holder->setScale(1.5f);
        ClippingNode* outer =
            ClippingNode::create(Sprite::create(writePicture("o.png", solid(80, 80, kWhite))));
        outer->setPosition(60, 60);
        Node* stencil = nullptr;
        if (byRectangle) {
            DrawNode* rect = DrawNode::create();
            rect->drawSolidRect({-7, -11}, {23, 9}, Color4F(1, 1, 1, 1));
            stencil = rect;
        } else {
            Sprite* picture = Sprite::create(writePicture("r.png", solid(30, 20, kWhite)));
            picture->setPosition(8, -1);
            stencil = picture;
        }
        ClippingNode* inner = ClippingNode::create(stencil);
        inner->setPosition(10, 5);
        inner->setRotation(turn);
        inner->addChild(Sprite::create(redFile_));
        outer->addChild(inner);
        holder->addChild(outer);
        scene()->addChild(holder);
        return holder;
    };
    // A scissor is always upright, so the turn of 30 degrees needs the rectangle's real shape.
    for (float turn : {0.f, 30.f}) {
        SCOPED_TRACE(turn);
        Node* byStencil = build(false, turn);
        const Image expected = capture();
        // Only one of the two may be in the scene during a capture, or each would cover the
        // other's mistakes.
        byStencil->removeFromParent();
        Node* byRectangle = build(true, turn);
        const Image actual = capture();
        byRectangle->removeFromParent();
        ASSERT_EQ(actual.width(), expected.width());
        int differing = 0;
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                differing += !near(actual.pixel(x, y), expected.pixel(x, y), 0);
        EXPECT_EQ(differing, 0);
    }
}
