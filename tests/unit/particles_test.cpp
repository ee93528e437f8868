/*
 * Checks particle effects from file to screen: reading plist settings, finding the picture,
 * emitting, moving and drawing. File tests write small plists into the fixture's data folder and
 * load them back; the others start from a ready-made config, change a few fields, add a system to
 * the scene and step time. The expected numbers come from a still emitter in balance, so a test
 * changes only what it is about. Configs and textures are cached across tests and are cleared
 * after each one, and tests that compare runs reseed the shared random generator first.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/render/Image.h"
#include "recording_renderer.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {

// Packs three bytes into 24 bits, zero-filled at the end, and takes four groups of 6 bits from the
// top. A group that starts past the last data bit becomes '='. For one byte the groups start at
// bits 0, 6, 12 and 18; the first two lie within its 8 bits, so two characters and two '=' come
// out.
std::string base64(const std::vector<unsigned char>& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        unsigned v = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                     (i + 2 < data.size() ? data[i + 2] : 0);
        for (int k = 0; k < 4; ++k)
            out += i * 8 + k * 6 < data.size() * 8 ? table[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::vector<unsigned char> gzip(const std::vector<unsigned char>& data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // +16: gzip header
    // Sized for the worst case plus some room, so that the single deflate call below can finish
    // the stream.
    std::vector<unsigned char> out(deflateBound(&s, data.size()) + 32);
    // zlib's input pointer isn't const by default; deflate only reads through it.
    s.next_in = const_cast<unsigned char*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    // The byte count must be taken from the stream before it is closed.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// A plist dict of particle-designer keys; `extra` is more <key>/<value> XML.
std::string particleFile(const std::string& extra) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + extra +
           "</dict></plist>";
}
// std::to_string writes six decimals, which is enough for the values used here.
std::string real(const char* key, double v) {
    return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>";
}
// The value goes into the XML unescaped, so it must not contain '<' or '&'. File names and base64
// text here have neither.
std::string text(const char* key, const std::string& v) {
    return std::string("<key>") + key + "</key><string>" + v + "</string>";
}

class ParticleTest : public EngineTest {
  protected:
    // The caches are process-wide. A config left behind would answer the next test's load of the
    // same file name, and a config also refers to its texture.
    void TearDown() override {
        ParticleConfig::purgeCache();
        TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }

    // A still emitter: 10 particles living 1 s, no speed, no variance.
    static ParticleConfig still() {
        // Rate times life equals the total, 10 * 1 = 10, so births and deaths balance right at the
        // cap.
        ParticleConfig c;
        c.totalParticles = 10;
        c.life = 1;
        c.emissionRate = 10;
        c.startSize = 4;
        c.startColor = Color4F(1, 1, 1, 1);
        c.endColor = Color4F(1, 1, 1, 0);
        return c;
    }
    // Particles flying every way at speeds of 10 to 90.
    static ParticleConfig scattered() {
        ParticleConfig c = still();
        c.speed = 50;
        c.speedVar = 40;
        c.angleVar = 180;
        return c;
    }
    // Returns a borrowed pointer: the parent keeps the system alive. A test that expects it to
    // leave the scene has to hold its own RefPtr.
    ParticleSystem* add(const ParticleConfig& c, Node* parent = nullptr) {
        ParticleSystem* p = ParticleSystem::createWithConfig(c);
        (parent ? parent : scene())->addChild(p);
        return p;
    }
    void write(const std::string& name, const std::string& content) {
        // A fatal check in a helper ends just the helper; the calling test goes on and is still
        // marked as failed.
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(content, name));
    }
};

}  // namespace

// Keys left out keep their defaults, such as green at 0 beside a given red. The rate isn't in the
// file but derived: 50 particles / 0.5 s = 100 a second.
TEST_F(ParticleTest, ReadsTheDesignerKeys) {
    write("fire.plist",
          particleFile(real("emitterType", 0) + real("maxParticles", 50) + real("duration", 2) +
                       real("particleLifespan", 0.5) + real("angle", 90) + real("angleVariance", 10) +
                       real("speed", 120) + real("gravityx", 3) + real("gravityy", -40) +
                       real("startColorRed", 1) + real("startColorAlpha", 0.5) +
                       real("finishParticleSize", -1) + real("blendFuncSource", 770) +
                       real("blendFuncDestination", 1) + real("sourcePositionVariancex", 7)));
    auto c = ParticleConfig::load("fire.plist");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mode, ParticleConfig::Mode::Gravity);
    EXPECT_EQ(c->totalParticles, 50);
    EXPECT_FLOAT_EQ(c->duration, 2);
    EXPECT_FLOAT_EQ(c->emissionRate, 100);  // maxParticles / lifespan
    EXPECT_FLOAT_EQ(c->angleVar, 10);
    EXPECT_EQ(c->gravity, Vec2(3, -40));
    EXPECT_FLOAT_EQ(c->startColor.r, 1);
    EXPECT_FLOAT_EQ(c->startColor.g, 0);
    EXPECT_FLOAT_EQ(c->startColor.a, 0.5f);
    // A finish size of -1 isn't a size but the mark for "same as at the start".
    EXPECT_EQ(c->endSize, ParticleConfig::kSizeOfStart);
    EXPECT_EQ(c->sourcePositionVar, Vec2(7, 0));
    EXPECT_EQ(c->blend, BlendFunc::additive());  // source alpha is "one" with premultiplied colours
    EXPECT_EQ(c->texture.get(), nullptr);        // no picture: simulated, not drawn
    // The same pointer, not just equal contents: the second load comes from the cache.
    EXPECT_EQ(ParticleConfig::load("fire.plist"), c);
}

// Unusable files give null instead of a system with guessed values; a missing file is treated
// alike.
TEST_F(ParticleTest, RefusesUnusableFiles) {
    const std::pair<const char*, std::string> cases[] = {
        {"not a plist", "hello"},
        {"not a dict", "<plist version=\"1.0\"><array/></plist>"},
        {"no particles", particleFile(real("particleLifespan", 1))},
        {"unknown emitter", particleFile(real("emitterType", 2) + real("maxParticles", 5))},
        {"negative life", particleFile(real("maxParticles", 5) + real("particleLifespan", -1))},
    };
    int n = 0;
    for (const auto& [why, content] : cases) {
        // A new name for each row keeps a cached result of an earlier row from answering.
        std::string name = "bad" + std::to_string(n++) + ".plist";
        write(name, content);
        EXPECT_EQ(ParticleSystem::create(name), nullptr) << why;
    }
    EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);
}

TEST_F(ParticleTest, FindsItsPictureBesideTheFileOrEmbedded) {
    ASSERT_TRUE(FileUtils::getInstance().createDirectory("particle"));
    ASSERT_TRUE(Image(8, 4).saveToFile(dataDir() + "particle/spark.png"));
    write("particle/beside.plist",
          particleFile(real("maxParticles", 5) + text("textureFileName", "spark.png")));
    auto beside = ParticleConfig::load("particle/beside.plist");
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(beside->texture.get(), nullptr);
    EXPECT_EQ(beside->texture->getPixelsWide(), 8);

    // Six pixels wide against the eight above, so the width tells which picture was found. The
    // name in the plist matches no file, which leaves the embedded data as the source.
    const std::vector<unsigned char> png = Image(6, 3).encodePNG();
    write("embedded.plist", particleFile(real("maxParticles", 5) + text("textureFileName", "nowhere.png") +
                                         text("textureImageData", base64(gzip(png)))));
    auto embedded = ParticleConfig::load("embedded.plist");
    ASSERT_NE(embedded, nullptr);
    ASSERT_NE(embedded->texture.get(), nullptr);
    EXPECT_EQ(embedded->texture->getPixelsWide(), 6);

    // Picture data is accepted without gzip too.
    write("plain.plist", particleFile(real("maxParticles", 5) + text("textureImageData", base64(png))));
    auto plain = ParticleConfig::load("plain.plist");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->texture.get(), nullptr);

    // The exclamation marks aren't in the base64 alphabet, so no picture can come of this.
    write("broken.plist", particleFile(real("maxParticles", 5) + text("textureImageData", "H4sI!!!")));
    auto broken = ParticleConfig::load("broken.plist");
    ASSERT_NE(broken, nullptr);  // still a system; it just draws nothing
    EXPECT_EQ(broken->texture.get(), nullptr);
}

TEST_F(ParticleTest, EmitsAtItsRateUpToItsTotalAndStopsAfterItsDuration) {
    ParticleConfig c = still();
    c.duration = 2;
    ParticleSystem* p = add(c);
    advance(0.5);
    // 10 a second for 0.5 s is 5; the margin allows for where births fall between frames.
    EXPECT_NEAR(static_cast<double>(p->getParticleCount()), 5, 1);
    advance(1.0);
    EXPECT_GE(p->getParticleCount(), 8u);  // births keep up with deaths at the cap
    EXPECT_LE(p->getParticleCount(), 10u);
    EXPECT_TRUE(p->isActive());
    // Now 2.05 s in, just past the duration of 2 s: births have ended, but particles born in the
    // last second are still alive.
    advance(0.55);
    EXPECT_FALSE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);  // the living ones live out
    // One more second is longer than a life, so the last of them is gone. The node itself stays,
    // as removal wasn't asked for.
    advance(1.0);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), scene());

    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    advance(0.3);
    EXPECT_GT(p->getParticleCount(), 0u);
    // Stopping ends births and leaves the living to run out; resetting, below, clears them at
    // once.
    p->stopSystem();
    const size_t living = p->getParticleCount();
    advance(0.1);
    EXPECT_LE(p->getParticleCount(), living);
    p->resetSystem();
    EXPECT_EQ(p->getParticleCount(), 0u);
}

TEST_F(ParticleTest, RemovesItselfWhenFinishedIfAsked) {
    ParticleConfig c = still();
    c.duration = 0.2f;
    // Holds the system past its removal, because its parent is read afterwards.
    RefPtr<ParticleSystem> p = add(c);
    p->setAutoRemoveOnFinish(true);
    advance(0.5);
    EXPECT_EQ(p->getParent(), scene());
    // The last birth is at 0.2 s and lives 1 s, so the end comes at about 1.2 s: after the check
    // at 0.5 s and before this one at 1.5 s.
    advance(1.0);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleTest, InARunThatNeverDrawsLastsAsLongAsItsLongestLife) {
    // Puts the flag back even when a fatal check leaves the test early; the director is shared
    // with later tests.
    struct NeverDrawn {
        NeverDrawn() { Director::getInstance()->setNeverDrawn(true); }
        ~NeverDrawn() { Director::getInstance()->setNeverDrawn(false); }
    } neverDrawn;
    ParticleConfig c = still();
    c.duration = 0.2f;
    c.lifeVar = 0.5f;  // the last birth, at 0.2 s, may live to 1.7 s
    RefPtr<ParticleSystem> p = add(c);
    p->setAutoRemoveOnFinish(true);
    advance(0.5);
    EXPECT_FALSE(p->isActive());
    // No particles are counted in such a run, so the end must come from the config: 0.2 + 1 + 0.5
    // = 1.7 s. The checks below look at 1.55 s and 1.85 s.
    EXPECT_EQ(p->getParticleCount(), 0u);
    advance(1.05);
    EXPECT_EQ(p->getParent(), scene());
    advance(0.3);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleTest, GravityAndRadiusModesMoveParticles) {
    ParticleConfig g = still();
    g.totalParticles = 1;
    g.life = 5;
    g.gravity = {0, -100};
    g.speed = 60;  // along angle 0: +x
    // One birth per frame with a total of one: the particle appears on the very first frame and
    // isn't replaced while it lives.
    g.emissionRate = 60;
    ParticleSystem* falling = add(g);
    frames(61);  // born and moved on the first frame
    ASSERT_EQ(falling->getParticleCount(), 1u);
    const Vec2 pos = falling->getParticles()[0].pos;
    // Stepping adds about half of g * t * dt to the fall, 0.5 * 100 * 1.02 / 60 = 0.85, which the
    // margin of 1 on y covers.
    const float t = 61.f / 60;
    EXPECT_NEAR(pos.x, 60 * t, 1e-3);
    EXPECT_NEAR(pos.y, -0.5f * 100 * t * t, 1.f);  // half g t², within the step's error

    ParticleConfig r = still();
    r.mode = ParticleConfig::Mode::Radius;
    r.totalParticles = 1;
    r.life = 2;
    r.startRadius = 100;
    r.endRadius = 0;
    r.angle = 0;
    r.rotatePerSecond = 90;
    r.emissionRate = 60;
    ParticleSystem* circling = add(r);
    // Birth gets its own frame, then a full second follows: half of the life, and 90 degrees of
    // turning. The margins are a little over what one extra frame adds.
    frames(1);
    advance(1.0);
    ASSERT_EQ(circling->getParticleCount(), 1u);
    const auto& q = circling->getParticles()[0];
    EXPECT_NEAR(q.radius, 50, 1);  // halfway from 100 to 0
    EXPECT_NEAR(q.pos.x, 0, 1.5);  // a quarter turn from +x
    EXPECT_NEAR(q.pos.y, 50, 1.5);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    ParticleConfig c = scattered();
    c.lifeVar = 0.5f;
    auto run = [&] {
        // Reseeding inside the run is what makes the two runs comparable.
        Random::seed(42);
        ParticleSystem* p = add(c);
        advance(0.7);
        std::vector<Vec2> out;
        // Positions are copied out before the removal, which may destroy the system.
        for (const auto& q : p->getParticles()) out.push_back(q.pos);
        p->removeFromParent();
        return out;
    };
    std::vector<Vec2> first = run(), second = run();
    // Two empty lists would be equal as well and prove nothing.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(ParticleTest, ParticlesLookedAtOnlyNowAndThenAreWhereFrameByFrameLeavesThem) {
    ParticleConfig gravity = scattered();
    gravity.totalParticles = 60;
    gravity.life = 3;
    // Lives run from 0.5 to 5.5 s, so particles die and are born while steps are waiting.
    gravity.lifeVar = 2.5f;  // some live longer than the steps that may wait
    gravity.radialAccel = -30;
    gravity.tangentialAccelVar = 20;
    gravity.startSpinVar = 90;
    gravity.endSpin = 180;
    gravity.endSize = 1;
    gravity.endColor = Color4F(0.2f, 0.5f, 1, 0);
    ParticleConfig radius = gravity;
    radius.mode = ParticleConfig::Mode::Radius;
    radius.startRadius = 100;
    radius.endRadius = 10;
    radius.rotatePerSecond = 90;
    radius.rotatePerSecondVar = 30;
    // Flattens a particle into floats so that whole runs can be compared exactly; a margin would
    // hide a step done in another order.
    auto fields = [](const ParticleSystem::Particle& q) {
        return std::vector<float>{q.pos.x,   q.pos.y,   q.dir.x, q.dir.y,    q.color.r, q.color.g,
                                  q.color.b, q.color.a, q.size,  q.rotation, q.radius,  q.angle};
    };
    // Looked at every frame, every 7th frame, or only at the end (more frames than wait at once);
    // the gravity changes halfway, as a game may change it.
    constexpr int kFrames = 400;
    for (const ParticleConfig& c : {gravity, radius}) {
        std::vector<std::vector<std::vector<float>>> runs;
        // 400 isn't a multiple of 7, so the middle run still has one frame waiting at its final
        // look.
        for (int lookEvery : {1, 7, kFrames}) {
            Random::seed(42);
            ParticleSystem* p = add(c);
            for (int frame = 1; frame <= kFrames; ++frame) {
                // Steps waiting at this moment belong to the old gravity and must be worked out
                // with it; the run looked at every frame shows the right result.
                if (frame == kFrames / 2) p->getConfig().gravity = {10, -80};
                frames(1);
                // The result is dropped: the call matters because looking brings the particles up
                // to date.
                if (frame % lookEvery == 0) p->getParticles();
            }
            runs.emplace_back();
            for (const auto& q : p->getParticles()) runs.back().push_back(fields(q));
            p->removeFromParent();
        }
        ASSERT_FALSE(runs[0].empty());
        EXPECT_EQ(runs[1], runs[0]);
        EXPECT_EQ(runs[2], runs[0]);
    }
}

// The particle is born at world (100, 100): parent at (50, 50), emitter at (50, 50) in it. It has
// no speed, so what moves it is what it follows. Free stays in the world, Relative goes with the
// parent, and Grouped goes with both parent and emitter, ending at (110, 120).
TEST_F(ParticleTest, PositionTypesDecideWhatParticlesFollow) {
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 afterEmitterMove;  // drawn place, in the emitter's space, after it moves by (+10, 0)
        Vec2 afterParentMove;   // world place after the parent then moves by (0, +20)
    };
    const Case cases[] = {
        {ParticleSystem::PositionType::Free, {-10, 0}, {100, 100}},
        {ParticleSystem::PositionType::Relative, {-10, 0}, {100, 120}},
        {ParticleSystem::PositionType::Grouped, {0, 0}, {110, 120}},
    };
    for (const Case& c : cases) {
        ParticleConfig config = still();
        config.totalParticles = 1;
        config.emissionRate = 60;
        Node* parent = Node::create();
        parent->setPosition(50, 50);
        scene()->addChild(parent);
        ParticleSystem* p = add(config, parent);
        p->setPositionType(c.type);
        p->setPosition(50, 50);
        frames(2);
        ASSERT_EQ(p->getParticleCount(), 1u);
        // No frame is stepped between the moves and the reads, so the drawn place has to come from
        // where the nodes are now.
        p->setPosition(60, 50);
        EXPECT_EQ(p->drawnPosition(p->getParticles()[0]), c.afterEmitterMove);
        parent->setPosition(50, 70);
        EXPECT_EQ(p->convertToWorldSpace(p->drawnPosition(p->getParticles()[0])), c.afterParentMove);
        parent->removeFromParent();
    }
}

TEST_F(ParticleTest, DrawsEachParticleAsATintedSquare) {
    ParticleConfig c = still();
    c.totalParticles = 1;
    c.startColor = Color4F(1, 0.5f, 0, 1);
    // Start and end agree in colour and spin, so the values don't depend on the particle's age.
    c.endColor = c.startColor;
    c.startSpin = c.endSpin = 90;
    c.emissionRate = 60;
    // A system without a texture isn't drawn, so even a plain square needs one.
    c.texture = Texture2D::createEmpty(2, 2);
    ParticleSystem* p = add(c);
    p->setPosition(100, 100);
    p->setOpacity(128);
    frames(2);
    RecordingRenderer renderer;
    renderer.record(*scene());
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].texture, c.texture.get());
    EXPECT_NEAR(renderer.area(), 16, 1e-3);
    // Turned a quarter clockwise: the picture's bottom-left corner is now at the top-left.
    const Vertex& bottomLeft = renderer.draws[0].vertices[0];
    EXPECT_NEAR(bottomLeft.position.x, 98, 1e-4);
    EXPECT_NEAR(bottomLeft.position.y, 102, 1e-4);
    // Opacity scales colour and alpha alike, as the colours are premultiplied: 1, 0.5 and 0 times
    // 128 give 128, 64 and 0.
    EXPECT_EQ(bottomLeft.color, Color4B(128, 64, 0, 128));
}
