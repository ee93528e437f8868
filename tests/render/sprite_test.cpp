/*
 * Checks where and how sprites land on screen, and how many draw calls a frame takes. The tests
 * put sprites on the fixture's scene, then either capture a picture and compare sample pixels or
 * run a frame and read the renderer's statistics, which describe the last frame. The placement
 * tests use the 40 x 20 quadrant picture, red and green above blue and white, so a flip, turn or
 * shift shows up as a wrong colour. Tests that draw several cases remove each case's nodes before
 * the next, since leftovers would change both pixels and counts.
 */
#include <GLES3/gl3.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {

// A screen point and the colour expected there; y goes up from the bottom, as at() reads it, not
// down as in Image::pixel.
struct Sample {
    int x, y;
    Color4B color;
};

// The quadrant picture turned 90° clockwise, as sheets store rotated frames.
Image turnedClockwise(const Image& in) {
    // Width and height swap, and the source's top-left pixel goes to the top right: for a 40 x 20
    // input, out (19, 0) reads in (0, 20 - 1 - 19).
    Image out(in.height(), in.width(), in.isPremultiplied());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, in.pixel(y, in.height() - 1 - x));
    return out;
}

void paste(Image& sheet, const Image& part, int left, int top) {
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) sheet.setPixel(left + x, top + y, part.pixel(x, y));
}

void expectSamples(const Image& image, const std::vector<Sample>& samples) {
    for (const Sample& s : samples)
        EXPECT_TRUE(near(at(image, s.x, s.y), s.color)) << "at (" << s.x << ", " << s.y << ")";
}

}  // namespace

class SpriteRender : public GLTest {};

// The 40 x 20 quadrant sprite placed at (100, 200) under a parent at the origin.
struct PlacementCase {
    const char* name;
    Vec2 anchor;
    float rotation;
    // Scales the sprite's position along with its size: at 2 the sprite is centred on (200, 400)
    // and is 80 x 40.
    float parentScale;
    bool flipX, flipY;
    std::vector<Sample> samples;
};

TEST_F(SpriteRender, LandsOnItsPixelsWithAnchorRotationScaleAndFlips) {
    const std::string file = writePicture("quadrants.png", quadrants());
    // The samples follow from the sprite's box. Centred, it covers x 80..120 and y 190..210; with
    // the anchor at (0, 0) it covers 100..140 and 200..220; turned by 90 it covers 90..110 and
    // 180..220. Black samples lie just outside the box and catch a sprite that is too large or
    // displaced.
    const std::vector<PlacementCase> cases = {
        {"centred",
         {0.5f, 0.5f},
         0,
         1,
         false,
         false,
         {{85, 205, kRed},
          {115, 205, kGreen},
          {85, 195, kBlue},
          {115, 195, kWhite},
          {78, 200, kBlack},
          {122, 200, kBlack}}},
        {"bottom-left anchor",
         {0, 0},
         0,
         1,
         false,
         false,
         {{105, 215, kRed}, {135, 215, kGreen}, {105, 205, kBlue}, {135, 205, kWhite}, {98, 210, kBlack}}},
        {"top-right anchor",
         {1, 1},
         0,
         1,
         false,
         false,
         {{65, 195, kRed}, {95, 195, kGreen}, {65, 185, kBlue}, {95, 185, kWhite}, {102, 190, kBlack}}},
        // Clockwise: the top edge turns to the right.
        {"turned 90",
         {0.5f, 0.5f},
         90,
         1,
         false,
         false,
         {{105, 215, kRed}, {105, 185, kGreen}, {95, 215, kBlue}, {95, 185, kWhite}, {85, 200, kBlack}}},
        {"parent scaled 2",
         {0.5f, 0.5f},
         0,
         2,
         false,
         false,
         {{170, 415, kRed}, {230, 415, kGreen}, {170, 385, kBlue}, {230, 385, kWhite}, {155, 400, kBlack}}},
        {"flipped x",
         {0.5f, 0.5f},
         0,
         1,
         true,
         false,
         {{85, 205, kGreen}, {115, 205, kRed}, {85, 195, kWhite}, {115, 195, kBlue}}},
        {"flipped y",
         {0.5f, 0.5f},
         0,
         1,
         false,
         true,
         {{85, 205, kBlue}, {115, 205, kWhite}, {85, 195, kRed}, {115, 195, kGreen}}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setScale(c.parentScale);
        Sprite* sprite = Sprite::create(file);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(100, 200);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        parent->addChild(sprite);
        scene()->addChild(parent);
        expectSamples(capture(), c.samples);
        // The next case draws around the same spot, so this one must go first.
        parent->removeFromParent();
    }
}

TEST_F(SpriteRender, ColourAndOpacityTintThePicture) {
    Sprite* sprite = Sprite::create(writePicture("white.png", solid(10, 10, kWhite)));
    sprite->setPosition(50, 50);
    sprite->setColor({255, 128, 0});
    sprite->setOpacity(128);
    scene()->addChild(sprite);
    // Red is 255 x 128 / 255 = 128 and green 128 x 128 / 255 = 64; alpha reads 255 because the
    // blend is over an opaque black screen.
    EXPECT_TRUE(near(at(capture(), 50, 50), {128, 64, 0, 255}));
}

TEST_F(SpriteRender, AdditiveBlendingAdds) {
    Sprite* red = Sprite::create(writePicture("red.png", solid(20, 20, kRed)));
    red->setPosition(100, 100);
    scene()->addChild(red);
    Sprite* green = Sprite::create(writePicture("green.png", solid(20, 20, {0, 200, 0, 255})));
    // Red covers x 90..110 and green 100..120, so the samples at 95, 105 and 115 see red alone,
    // both, and green alone. Normal blending would give (0, 200, 0) in the overlap instead of
    // (255, 200, 0).
    green->setPosition(110, 100);
    green->setBlendFunc(BlendFunc::additive());
    scene()->addChild(green);
    const Image image = capture();
    EXPECT_TRUE(near(at(image, 95, 100), kRed));
    EXPECT_TRUE(near(at(image, 105, 100), {255, 200, 0, 255}));
    EXPECT_TRUE(near(at(image, 115, 100), {0, 200, 0, 255}));
}

TEST_F(SpriteRender, PartlyTransparentPicturesBlendOver) {
    Sprite* back = Sprite::create(writePicture("blue.png", solid(20, 20, kBlue)));
    back->setPosition(100, 100);
    scene()->addChild(back);
    Sprite* front = Sprite::create(writePicture("halfred.png", solid(20, 20, {255, 0, 0, 128})));
    front->setPosition(100, 100);
    scene()->addChild(front);
    // The front adds 255 x 128 / 255 = 128 of red and lets 1 - 128 / 255 of the blue through,
    // which is 127.
    EXPECT_TRUE(near(at(capture(), 100, 100), {128, 0, 127, 255}));
}

// Frames of a sheet: one stored turned clockwise, one trimmed out of a larger picture.
struct SheetFormat {
    // The fields after the name are the keys a plist uses for the same four values; both sets must
    // lead to the same drawing.
    const char* name;
    const char* rectKey;
    const char* offsetKey;
    const char* rotatedKey;
    const char* sourceKey;
};

TEST_F(SpriteRender, SheetFramesDrawLikeTheirPictureInBothKeySets) {
    Image sheet(64, 64, false);
    paste(sheet, turnedClockwise(quadrants()), 2, 4);  // covers 20 x 40 at (2, 4)
    // This one covers 40 x 20 at (24, 2), so it ends exactly at the sheet's right edge, 64, and
    // starts two pixels after the turned one.
    paste(sheet, quadrants(), 24, 2);
    writePicture("sheet.png", sheet);
    const SheetFormat formats[] = {
        {"frame keys", "frame", "offset", "rotated", "sourceSize"},
        {"texture keys", "textureRect", "spriteOffset", "textureRotated", "spriteSourceSize"},
    };
    for (const SheetFormat& f : formats) {
        SCOPED_TRACE(f.name);
        auto frame = [&f](const char* name, const char* rect, const char* offset, bool rotated,
                          const char* source) {
            return std::string("<key>") + name + "</key><dict><key>" + f.rectKey + "</key><string>" + rect +
                   "</string><key>" + f.offsetKey + "</key><string>" + offset + "</string><key>" +
                   f.rotatedKey + "</key>" + (rotated ? "<true/>" : "<false/>") + "<key>" + f.sourceKey +
                   "</key><string>" + source + "</string></dict>";
        };
        const std::string plist = std::string("sheet_") + f.rectKey + ".plist";
        // The turned frame's rect names its size before turning, 40 x 20, though it takes 20 x 40
        // pixels of the sheet. The trimmed one's offset runs from the centre of the 50 x 30 source
        // to the centre of the kept part, with y going up.
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                frame("turned.png", "{{2,4},{40,20}}", "{0,0}", true, "{40,20}") +
                frame("trimmed.png", "{{24,2},{40,20}}", "{3,-2}", false, "{50,30}") +
                "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>",
            plist));
        SpriteFrameCache& frames = SpriteFrameCache::getInstance();
        // Both formats use the same frame names, so frames left from the first pass could hide a
        // failure to read the second.
        frames.removeSpriteFrames();
        ASSERT_TRUE(frames.addSpriteFramesWithFile(dataDir() + plist));

        // The leading # makes create look up a frame by name instead of opening a file;
        // createWithSpriteFrameName below takes the name without it.
        Sprite* turned = Sprite::create("#turned.png");
        EXPECT_EQ(turned->getContentSize(), Size(40, 20));
        turned->setPosition(100, 200);
        scene()->addChild(turned);
        // Untrimmed 50 x 30 around (300, 200); the picture's centre sits 3 right and 2 down.
        Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
        EXPECT_EQ(trimmed->getContentSize(), Size(50, 30));
        trimmed->setPosition(300, 200);
        scene()->addChild(trimmed);
        // The trimmed picture is centred on (303, 198) and covers x 283..323 and y 188..208. The
        // last two samples lie inside the untrimmed 50 x 30 box but outside that area, so they
        // must stay black.
        expectSamples(capture(), {{85, 205, kRed},
                                  {115, 205, kGreen},
                                  {85, 195, kBlue},
                                  {115, 195, kWhite},
                                  {288, 203, kRed},
                                  {318, 203, kGreen},
                                  {288, 193, kBlue},
                                  {318, 193, kWhite},
                                  {280, 198, kBlack},
                                  {300, 211, kBlack}});
        turned->removeFromParent();
        trimmed->removeFromParent();
    }
}

TEST_F(SpriteRender, ChangingTheFrameChangesThePicture) {
    Image sheet(20, 10, false);
    paste(sheet, solid(10, 10, kRed), 0, 0);
    paste(sheet, solid(10, 10, kGreen), 10, 0);
    Texture2D* texture = Texture2D::createWithImage(sheet);
    // Both frames share one texture and size and differ only in where their rect starts, so
    // isFrameDisplayed has to take the rect into account.
    SpriteFrame* red = SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10));
    SpriteFrame* green = SpriteFrame::createWithTexture(texture, Rect(10, 0, 10, 10));
    Sprite* sprite = Sprite::createWithSpriteFrame(red);
    sprite->setPosition(50, 50);
    scene()->addChild(sprite);
    EXPECT_TRUE(near(at(capture(), 50, 50), kRed));
    EXPECT_TRUE(sprite->isFrameDisplayed(red));
    sprite->setSpriteFrame(green);
    EXPECT_TRUE(near(at(capture(), 50, 50), kGreen));
    EXPECT_TRUE(sprite->isFrameDisplayed(green));
    EXPECT_FALSE(sprite->isFrameDisplayed(red));
}

TEST_F(SpriteRender, ATextureRectWithoutTextureIsPlainColour) {
    Sprite* block = Sprite::create();
    block->setTextureRect(Rect(0, 0, 30, 30));
    block->setColor({0, 0, 255});
    block->setPosition(60, 60);
    scene()->addChild(block);
    EXPECT_TRUE(near(at(capture(), 60, 60), kBlue));
}

// A missing or broken picture still gives a sprite, which draws nothing and logs once.
TEST_F(SpriteRender, BadPicturesGiveEmptySpritesAndOneLogLine) {
    const std::string logFile = dataDir() + "log.txt";
    Log::setFile(logFile);
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("this is not a picture", "garbage.png"));
    std::vector<unsigned char> png = quadrants().encodePNG();
    // Half of a valid file still starts with the PNG signature, so it looks like a picture at
    // first, which garbage.png does not.
    png.resize(png.size() / 2);
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(png, "truncated.png"));
    const char* names[] = {"missing.png", "garbage.png", "truncated.png", "#noSuchFrame.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 2; ++i) {
            Sprite* sprite = Sprite::create(name);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
            sprite->setPosition(100, 100);
            scene()->addChild(sprite);
        }
    }
    frames(1);
    const Image image = capture();
    EXPECT_TRUE(near(at(image, 100, 100), kBlack));
    Log::setFile("");
    const std::string log = FileUtils::getInstance().getStringFromFile(logFile).value_or("");
    for (const char* name : names) {
        std::string bare = name[0] == '#' ? name + 1 : name;
        size_t first = log.find(bare);
        EXPECT_NE(first, std::string::npos) << bare << " not logged:\n" << log;
        // The search goes on one character after the first hit. With no hit, npos + 1 wraps to 0
        // and the search finds nothing again, so a missing line fails only the check above.
        EXPECT_EQ(log.find(bare, first + 1), std::string::npos) << bare << " logged twice:\n" << log;
    }
}

// Draw calls per frame: draws share one while texture, program (and its values) and blend agree; a draw joins
// an earlier batch of its kind when nothing drawn in between touches it, and only then.
TEST_F(SpriteRender, BatchesBreakOnlyOnTextureProgramOrBlendChange) {
    RefPtr<Texture2D> a = Texture2D::createWithImage(solid(4, 4, kRed));
    RefPtr<Texture2D> b = Texture2D::createWithImage(solid(4, 4, kGreen));
    // Built from the standard sources, so it draws the same but counts as a different program when
    // draws are batched.
    RefPtr<ProgramState> other = ProgramState::create(
        Program::createWithSources(Program::standardVertexSource(), Program::standardFragmentSource()));
    // Two states of that program holding the same value, and one holding another.
    RefPtr<ProgramState> twin = ProgramState::create(other->getProgram());
    RefPtr<ProgramState> unlike = ProgramState::create(other->getProgram());
    other->setUniformFloat("u_amount", 0.5f);
    twin->setUniformFloat("u_amount", 0.5f);
    unlike->setUniformFloat("u_amount", 0.25f);
    // One sprite of a case. Left at the default place, the 4 x 4 sprites lie on top of each other,
    // so no draw can move past another and batches depend on order alone.
    struct Sprite_ {
        Texture2D* texture;
        BlendFunc blend = BlendFunc::alphaPremultiplied();
        ProgramState* program = nullptr;
        Vec2 at{10, 10};
    };
    struct Case {
        const char* name;
        std::vector<Sprite_> sprites;
        unsigned drawCalls;
    };
    const BlendFunc normal = BlendFunc::alphaPremultiplied();
    // Sprites reach 2 points each side of their place. At x 10, 30, 50 and 70 nothing meets, so
    // the second a joins the first, the second b likewise, and 2 calls remain. At 10, 14 and 18
    // they cover 8..12, 12..16 and 16..20: the last a shares the edge 16 with b, which counts as
    // meeting, so it needs a third call.
    const std::vector<Case> cases = {
        {"one texture", std::vector<Sprite_>(300, {a.get()}), 1},
        {"alternating textures", {{a.get()}, {b.get()}, {a.get()}, {b.get()}}, 4},
        {"blend change", {{a.get()}, {a.get(), BlendFunc::additive()}, {a.get()}}, 3},
        {"program change", {{a.get()}, {a.get(), normal, other.get()}, {a.get()}}, 3},
        {"same program state", {{a.get(), normal, other.get()}, {a.get(), normal, other.get()}}, 1},
        {"program states alike", {{a.get(), normal, other.get()}, {a.get(), normal, twin.get()}}, 1},
        {"program states with other values",
         {{a.get(), normal, other.get()}, {a.get(), normal, unlike.get()}},
         2},
        {"alternating textures apart",
         {{a.get(), normal, nullptr, {10, 10}},
          {b.get(), normal, nullptr, {30, 10}},
          {a.get(), normal, nullptr, {50, 10}},
          {b.get(), normal, nullptr, {70, 10}}},
         2},
        {"apart, then over what came between",
         {{a.get(), normal, nullptr, {10, 10}},
          {b.get(), normal, nullptr, {30, 10}},
          {a.get(), normal, nullptr, {32, 10}}},
         3},
        {"touching edges count as meeting",
         {{a.get(), normal, nullptr, {10, 10}},
          {b.get(), normal, nullptr, {14, 10}},
          {a.get(), normal, nullptr, {18, 10}}},
         3},
        {"another blend apart",
         {{a.get()},
          {a.get(), BlendFunc::additive(), nullptr, {30, 10}},
          {a.get(), normal, nullptr, {50, 10}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = Node::create();
        for (const Sprite_& s : c.sprites) {
            Sprite* sprite = Sprite::createWithTexture(s.texture);
            sprite->setBlendFunc(s.blend);
            sprite->setProgramState(s.program);
            sprite->setPosition(s.at);
            holder->addChild(sprite);
        }
        scene()->addChild(holder);
        frames(1);
        EXPECT_EQ(Director::getInstance()->getRenderer().lastFrameStats().drawCalls, c.drawCalls);
        holder->removeFromParent();
    }
}

// A draw moved into an earlier batch still covers what it covered: red, green over it, a red apart
// (joining the first batch) and a red over the green (which cannot join it).
TEST_F(SpriteRender, JoiningAnEarlierBatchKeepsWhatCoversWhat) {
    RefPtr<Texture2D> red = Texture2D::createWithImage(solid(20, 20, kRed));
    RefPtr<Texture2D> green = Texture2D::createWithImage(solid(20, 20, kGreen));
    // In drawing order, these cover x 90..110, 100..120, 290..310 and 115..135. The third meets no
    // green and joins the first; the fourth overlaps the green from 115 to 120, so joining would
    // put it underneath. That makes 3 calls.
    const std::pair<Texture2D*, Vec2> sprites[] = {
        {red.get(), {100, 100}}, {green.get(), {110, 100}}, {red.get(), {300, 100}}, {red.get(), {125, 100}}};
    for (const auto& [texture, at] : sprites) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(at);
        scene()->addChild(sprite);
    }
    frames(1);
    EXPECT_EQ(Director::getInstance()->getRenderer().lastFrameStats().drawCalls, 3u);
    const Image image = capture();
    expectSamples(image, {{95, 100, kRed}, {112, 100, kGreen}, {130, 100, kRed}, {300, 100, kRed}});
}

// What cannot show issues no draw: among sprites of one texture, a sprite of another texture at
// opacity 0 (itself or through its parent), or wholly outside the frame, leaves one draw call; a
// sprite half in the frame is drawn, in a call of its own. However many batches, the frame's vertices go up
// in one upload.
TEST_F(SpriteRender, InvisibleSpritesIssueNoDrawAndAFrameUploadsOnce) {
    RefPtr<Texture2D> a = Texture2D::createWithImage(solid(20, 20, kRed));
    RefPtr<Texture2D> b = Texture2D::createWithImage(solid(20, 20, kGreen));
    // Draws three sprites of a at x 100, 130 and 160, with the case's extra node added between the
    // first and second, and returns the statistics of that frame. A drawn extra at y 200 does not
    // meet the row at y 90..110, so the row still takes one call and the extra makes two.
    auto frameWith = [&](const std::function<void(Node*)>& addMiddle) {
        Node* holder = Node::create();
        for (int i = 0; i < 3; ++i) {
            if (i == 1) addMiddle(holder);
            Sprite* s = Sprite::createWithTexture(a.get());
            s->setPosition(100.f + 30 * i, 100);
            holder->addChild(s);
        }
        scene()->addChild(holder);
        frames(1);
        holder->removeFromParent();
        return Director::getInstance()->getRenderer().lastFrameStats();
    };
    // Uses texture b, so that a sprite that is drawn cannot share the row's call and shows in the
    // count.
    auto other = [&](const Vec2& at, uint8_t opacity) {
        Sprite* s = Sprite::createWithTexture(b.get());
        s->setPosition(at);
        s->setOpacity(opacity);
        return s;
    };
    struct Case {
        const char* name;
        std::function<void(Node*)> middle;
        unsigned drawCalls;
    };
    const Case cases[] = {
        {"opacity 0",
         [&](Node* h) {
             h->addChild(other({200, 200}, 0));
         },
         1},
        {"parent at opacity 0",
         [&](Node* h) {
             Node* parent = Node::create();
             // The child keeps opacity 255, so only the parent's 0 can hide it.
             parent->setOpacity(0);
             parent->addChild(other({200, 200}, 255));
             h->addChild(parent);
         },
         1},
        {"left of the frame",
         [&](Node* h) {
             // 20 wide and centred on -11, it covers -21..-1 and misses the frame by one pixel.
             h->addChild(other({-11, 200}, 255));
         },
         1},
        {"above the frame",
         [&](Node* h) {
             // Covers y 1389..1409, just above the frame's 1388.
             h->addChild(other({200, 1399}, 255));
         },
         1},
        {"half in the frame",
         [&](Node* h) {
             // Covers x -15..5, so a strip 5 wide is in the frame.
             h->addChild(other({-5, 200}, 255));
         },
         2},
        {"faint but shown",
         [&](Node* h) {
             h->addChild(other({200, 200}, 1));
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Renderer::Stats stats = frameWith(c.middle);
        EXPECT_EQ(stats.drawCalls, c.drawCalls);
        EXPECT_EQ(stats.uploads, 1u);
    }
}

// The frame drawn by the Director lands in the window's own framebuffer.
TEST_F(SpriteRender, DirectorFramesDrawIntoTheWindow) {
    Sprite* sprite = Sprite::create(writePicture("red.png", solid(20, 20, kRed)));
    sprite->setPosition(100, 300);
    scene()->addChild(sprite);
    Director::getInstance()->setClearColor({0, 0, 1, 1});
    frames(1);
    unsigned char inside[4], outside[4];
    // The reads come before the swap below, after which the back buffer need not keep its
    // contents. glReadPixels counts y from the bottom, so (100, 300) is the sprite's own position.
    glReadPixels(100, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_TRUE(near({inside[0], inside[1], inside[2], inside[3]}, kRed));
    EXPECT_TRUE(near({outside[0], outside[1], outside[2], outside[3]}, kBlue));
    window().swapBuffers();
}

// Counts the times it is drawn.
class DrawCounter : public Node {
  public:
    void draw(Renderer&, const AffineTransform&) override { ++draws; }
    int draws = 0;
};

// An unseen window (an offscreen run) gets no draw and no clear, and its frames walk no tree, yet a
// screenshot, which draws into a target of its own, shows the frame as a seen window would.
TEST_F(SpriteRender, AnUnseenWindowIsNotDrawnButScreenshotsAre) {
    Sprite* sprite = Sprite::create(writePicture("red.png", solid(20, 20, kRed)));
    sprite->setPosition(100, 300);
    scene()->addChild(sprite);
    auto* counter = new DrawCounter;
    // The scene's reference keeps the node alive once the pool releases this one; the raw pointer
    // is good while it stays in the scene.
    counter->autorelease();
    scene()->addChild(counter);
    frames(1);
    const Image seen = capture();
    // One draw for the frame and one for capture(), which draws the scene again.
    EXPECT_EQ(counter->draws, 2);

    auto unseen = std::make_unique<GLRenderer>();
    unseen->setWindowUnseen(true);
    Director::getInstance()->setRenderer(std::move(unseen));
    // Green differs from the black already in the window, so a clear that got through would show
    // at (10, 10).
    Director::getInstance()->setClearColor({0, 1, 0, 1});
    frames(1);
    EXPECT_EQ(counter->draws, 2) << "an unseen frame walked the tree";
    const Renderer::Stats stats = Director::getInstance()->getRenderer().lastFrameStats();
    EXPECT_EQ(stats.drawCalls, 0u);
    EXPECT_EQ(stats.uploads, 0u);
    unsigned char window[4];
    glBindFramebuffer(GL_FRAMEBUFFER, 0);  // the screenshot left its own bound; frames start afresh
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, window);
    EXPECT_TRUE(near({window[0], window[1], window[2], window[3]}, kBlack))
        << "the green clear reached the window";

    // The first picture was taken over black, and the two are compared byte for byte below.
    Director::getInstance()->setClearColor({0, 0, 0, 1});
    const Image shot = capture();
    ASSERT_EQ(shot.width(), seen.width());
    EXPECT_TRUE(near(at(shot, 100, 300), kRed));
    EXPECT_EQ(std::memcmp(shot.data(), seen.data(), static_cast<size_t>(shot.width()) * shot.height() * 4),
              0);
}
