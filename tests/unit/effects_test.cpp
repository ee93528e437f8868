/*
 * Checks the game's visual effects by building them through SpecialEfficiency, stepping time and
 * looking at what is left in the scene. Builder tests compare an animation's frames and duration
 * with the frame cache. Node tests let an effect add its pieces to a plain hall node set as
 * GameState's boardNode, find them by draw order or name, and advance to the moments where
 * position, scale, opacity, sound or removal must change. The board pointer, audio backend, frame
 * cache and effect object are shared between tests, so SetUp installs what TearDown clears, and
 * counters are compared with a value read first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <set>

#include "Classes/AppDelegate.h"
#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/NodeGrid.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/audio/null/NullAudioBackend.h"
#include "engine/ui/Button.h"
#include "support/EngineTest.h"
#include "support/Pictures.h"

namespace {

// The game's search paths over the generated assets, so the real sheets and pictures load; a
// hall node on the scene as GameState's board; a silent audio backend that logs what is played.
class EffectsTest : public EngineTest {
  protected:
    // The search paths must be in place before an effect is built, because builders load their
    // sheets on first use. Effects put their nodes under boardNode, so hall_ has to be on the
    // scene and registered for its actions to run and for tests to find the pieces.
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
        auto backend = std::make_unique<eng::NullAudioBackend>();
        // Taken before the move empties the unique_ptr. The pointer is good until TearDown
        // replaces the backend.
        audio_ = backend.get();
        eng::AudioEngine::setBackend(std::move(backend));
        // The switch is static and may hold a value from an earlier test; the sound counts below
        // rely on it being on.
        AudioCtrl::isEffectOn = true;
        hall_ = eng::Node::create();
        scene()->addChild(hall_);
        GameState::getInstance()->boardNode = hall_;
    }
    // GameState outlives the scene, so its pointer to the hall and its dice list are cleared
    // before the base class tears down. The frame cache is emptied too: frames left from another
    // test could fill the animation that MissingSheetGivesAnEmptyAnimation expects to be empty.
    void TearDown() override {
        GameState::getInstance()->boardNode = nullptr;
        GameState::getInstance()->boardDice.clear();
        eng::AudioEngine::setBackend(nullptr);
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        EngineTest::TearDown();
    }

    eng::Node* hall() const { return hall_; }
    eng::NullAudioBackend* audio_ = nullptr;  // owned by the audio engine
    eng::Node* hall_ = nullptr;
    // How many times a sound was played.
    long plays(const std::string& name) const {
        long n = 0;
        // The comparison counts as 1 or 0, so n ends as the number of log entries with this name.
        for (const auto& play : audio_->played()) n += play.name == name;
        return n;
    }
    // The hall's children at a draw order.
    std::vector<eng::Node*> atZ(int z) const {
        // The result is a snapshot of plain pointers that hold no reference. One is good while its
        // node stays in the hall, so tests call again after time has passed to see what has
        // removed itself.
        std::vector<eng::Node*> found;
        for (eng::Node* child : hall_->getChildren())
            if (child->getLocalZOrder() == z) found.push_back(child);
        return found;
    }
    static std::string pathOf(const std::string& name) { return picturePath(name); }
    static std::string pictureOf(const eng::Sprite* sprite) { return shownPicture(sprite); }

    // The same object serves all these tests, so its screenshot number and its ripple time and
    // distance carry over from one test to the next.
    static SpecialEfficiency& fx() { return *SpecialEfficiency::instance(); }

    // The frames an animation shows, in order, and the cached frames of the given names to compare with.
    static std::vector<eng::SpriteFrame*> framesOf(eng::Animate* animate) {
        // The pointers are borrowed from the animation, which must still be alive when they are
        // compared.
        std::vector<eng::SpriteFrame*> shown;
        for (const eng::Animation::Frame& frame : animate->getAnimation()->getFrames())
            shown.push_back(frame.spriteFrame.get());
        return shown;
    }
    // Comparing this list with framesOf compares addresses: equal means the very same cached frame
    // objects in the same order, not just pictures that look alike.
    static std::vector<eng::SpriteFrame*> named(const std::vector<std::string>& names) {
        std::vector<eng::SpriteFrame*> frames;
        for (const std::string& name : names)
            frames.push_back(eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name));
        return frames;
    }
};

// One row of the builder table. The expected duration is frames times frameTime, so 8 frames of
// 0.15 * 0.3 = 0.045 s make 0.36 s.
struct BuilderCase {
    const char* what;
    // Kept as a function so that the builder runs inside the loop, under the trace that names its
    // row.
    std::function<eng::Animate*()> build;
    size_t frames;
    float frameTime;
};

// Bad arguments must still give a usable Animate: colour 9 gives the usual eight frames, and
// rocket direction 5 gives no frames and a duration of 0.
TEST_F(EffectsTest, BuildersGiveTheirFramesAndTimes) {
    SpecialEfficiency& f = fx();
    // Builders that take a time scale it by 0.3 before using it per frame: baseFunc with 0.1 shows
    // each of its 10 frames for 0.03 s, 0.3 s in all.
    const std::vector<BuilderCase> cases = {
        {"diuFunc", [&] { return f.diuFunc(3); }, 8, 0.15f * 0.3f},
        {"diuFunc out of range", [&] { return f.diuFunc(9); }, 8, 0.15f * 0.3f},
        {"baozhaFunc", [&] { return f.baozhaFunc(2); }, 8, 0.18f * 0.3f},
        {"coinFunc", [&] { return f.coinFunc(); }, 20, 0.2f * 0.1f},
        {"suikuaiFunc", [&] { return f.suikuaiFunc(5); }, 28, 0.18f * 0.3f},
        {"magicBoxRepeat", [&] { return f.magicBoxRepeat(); }, 45, 0.3f * 0.2f},
        {"magicBoxRota", [&] { return f.magicBoxRota(); }, 15, 0.3f * 0.2f},
        {"rocketRepeat up", [&] { return f.rocketRepeat(1); }, 20, 0.2f * 0.2f},
        {"rocketRepeat right", [&] { return f.rocketRepeat(4); }, 20, 0.2f * 0.2f},
        {"rocketRepeat other", [&] { return f.rocketRepeat(5); }, 0, 0.2f * 0.2f},
        {"guangHuangFunc", [&] { return f.guangHuangFunc(0); }, 12, 0.1f * 0.2f},
        {"dropFunc", [&] { return f.dropFunc(6); }, 8, 0.3f * 0.2f},
        {"huangFunc", [&] { return f.huangFunc(4); }, 8, 0.1f * 0.3f},
        {"duckFunc", [&] { return f.duckFunc(); }, 20, 0.2f * 0.3f},
        {"duckFunc1", [&] { return f.duckFunc1(); }, 19, 0.2f * 0.3f},
        {"manFunc", [&] { return f.manFunc(); }, 6, 0.4f * 0.2f},
        {"baseFunc", [&] { return f.baseFunc("shizi_diao", 10, 0.1f); }, 10, 0.3f * 0.1f},
        {"tntFunc", [&] { return f.tntFunc("tnt_play_", 24, 0.12f); }, 24, 0.3f * 0.12f},
        {"missileFlyFunc", [&] { return f.missileFlyFunc("h_diao1", 12, 0.1f); }, 12, 0.3f * 0.1f},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Animate* animate = c.build();
        ASSERT_NE(animate, nullptr);
        EXPECT_EQ(animate->getAnimation()->getFrames().size(), c.frames);
        // Compared with a tolerance, since the builder may multiply its floats in another order
        // and round differently.
        EXPECT_NEAR(animate->getDuration(), c.frameTime * static_cast<float>(c.frames), 1e-5);
    }
}

TEST_F(EffectsTest, FrameOrderFollowsTheTable) {
    // Joins the prefix and each number in the order given: "diu1_" with 3 becomes diu1_3.png.
    auto names = [](const std::string& prefix, std::vector<int> numbers) {
        std::vector<std::string> out;
        for (int n : numbers) out.push_back(prefix + std::to_string(n) + ".png");
        return out;
    };
    // diuFunc takes an out-of-range colour as 1; the rocket going down counts backwards.
    // Each builder runs before its names are looked up, so its sheet is loaded by then.
    const auto diu = framesOf(fx().diuFunc(0));
    EXPECT_EQ(diu, named(names("diu1_", {1, 2, 3, 4, 5, 6, 7, 8})));
    // Numbers 20 down to 1, the reverse of the sheet's own numbering.
    std::vector<int> down;
    for (int i = 20; i >= 1; --i) down.push_back(i);
    const auto rocket = framesOf(fx().rocketRepeat(2));
    EXPECT_EQ(rocket, named(names("d_xia1_", down)));
    const auto man = framesOf(fx().manFunc());
    EXPECT_EQ(man, named(names("man", {6, 5, 4, 3, 2, 1})));
}

TEST_F(EffectsTest, MissileIconWrapsPastThirty) {
    // For a last number of 33 the run is the 16 numbers 18 to 33, with 30 taken off those above
    // 30. It therefore shows 18 to 30 and then 1, 2, 3: 33 becomes 3.
    std::vector<std::string> expected;
    for (int i = 18; i <= 33; ++i)
        expected.push_back("h_fei2_" + std::to_string(i > 30 ? i - 30 : i) + ".png");
    const auto shown = framesOf(fx().missileFunc("h_fei2", 33, 0.1f));
    EXPECT_EQ(shown, named(expected));
}

TEST_F(EffectsTest, MagicBoxSpinDrawsOneOfTwoLooks) {
    // Both looks have the 45 frames numbered 16 to 60. The second swaps in zhuand2_ pictures for
    // three stretches of four: 19 to 22, 34 to 37 and 48 to 51, so frame 20 is zhuand2_20.png
    // there and zhuand1_20.png in the first look.
    auto expectedFor = [](bool firstOnly) {
        std::vector<std::string> out;
        for (int i = 16; i <= 60; ++i) {
            const bool second =
                !firstOnly && ((i >= 19 && i <= 22) || (i >= 34 && i <= 37) || (i >= 48 && i <= 51));
            out.push_back(std::string(second ? "zhuand2_" : "zhuand1_") + std::to_string(i) + ".png");
        }
        return out;
    };
    bool seen[2] = {false, false};
    // Tries seeds until both looks have come up, giving up after 16.
    for (uint32_t seed = 0; seed < 16 && !(seen[0] && seen[1]); ++seed) {
        // The draw is foretold by making it here first and then seeding again with the same
        // number. This holds while the builder's first draw is uniformInt(0, 1) with 1 meaning the
        // plain look; another draw before it would shift the sequence and fail the comparison.
        eng::Random::seed(seed);
        const bool firstOnly = eng::Random::uniformInt(0, 1) == 1;
        eng::Random::seed(seed);
        const auto shown = framesOf(fx().magicBoxRepeat());
        EXPECT_EQ(shown, named(expectedFor(firstOnly))) << "seed " << seed;
        seen[firstOnly] = true;
    }
    // Without this the test could pass having compared a single look.
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(EffectsTest, ArmRemovesItsNodeAtTheEnd) {
    eng::Sprite* arm = eng::Sprite::create();
    scene()->addChild(arm);
    eng::Sequence* action = fx().armFunc("shizi_shang", 10, 0.1f);
    // Ten frames of 0.3 * 0.1 = 0.03 s: 0.3 s in all. The checks below fall on either side of
    // that, at 0.25 s and 0.35 s.
    EXPECT_NEAR(action->getDuration(), 10 * 0.3f * 0.1f, 1e-5);
    arm->runAction(action);
    // Leaving the scene drops the scene's reference, so the test holds its own to be able to ask
    // for the parent afterwards.
    arm->retain();
    advance(0.25);
    EXPECT_EQ(arm->getParent(), scene());
    advance(0.1);
    EXPECT_EQ(arm->getParent(), nullptr);
    arm->release();
}

TEST_F(EffectsTest, AnimationPlaysOnceAndStopsOnItsLastFrame) {
    eng::Sprite* die = eng::Sprite::create();
    scene()->addChild(die);
    die->runAction(fx().diuFunc(2));
    // Eight frames of 0.045 s take 0.36 s, so this is one full run. The die must then keep the
    // eighth frame and not go back to what it showed before.
    advance(0.36);
    EXPECT_EQ(die->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(
        die->isFrameDisplayed(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("diu2_8.png")));
}

TEST_F(EffectsTest, AnAnimationIsBuiltOnceUntilTheFrameCacheChanges) {
    // Each call hands out an Animate, but the Animation behind it is kept per colour and shared as
    // long as the cached frames are unchanged.
    eng::Animation* first = fx().diuFunc(3)->getAnimation();
    EXPECT_EQ(fx().diuFunc(3)->getAnimation(), first);
    EXPECT_NE(fx().diuFunc(4)->getAnimation(), first);

    // A frame replaced under its name shows in the next one built.
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::getInstance();
    // Holds a reference so that the frame stays valid whatever the cache does with its own
    // entries.
    eng::RefPtr<eng::SpriteFrame> other(cache.getSpriteFrameByName("diu4_1.png"));
    // Puts colour 4's first frame under colour 3's name. An animation kept from before this change
    // would still show the old one.
    cache.addSpriteFrame(other.get(), "diu3_1.png");
    EXPECT_EQ(framesOf(fx().diuFunc(3)).front(), other.get());

    // Frames read again from their sheet are the ones shown.
    cache.removeSpriteFrames();
    // The builder has to run first, because it loads the emptied sheet again. A kept animation
    // would hold the earlier frame objects and differ from those now found by name.
    const auto again = framesOf(fx().diuFunc(3));
    EXPECT_EQ(again, named({"diu3_1.png", "diu3_2.png", "diu3_3.png", "diu3_4.png", "diu3_5.png",
                            "diu3_6.png", "diu3_7.png", "diu3_8.png"}));
}

TEST_F(EffectsTest, MissingSheetGivesAnEmptyAnimation) {
    // The coin sheet cannot be found under this path alone, so the builder has no frames to
    // collect.
    eng::FileUtils::getInstance().setSearchPaths({"ui1"});
    eng::Animate* animate = fx().coinFunc();
    ASSERT_NE(animate, nullptr);
    EXPECT_TRUE(animate->getAnimation()->getFrames().empty());
    eng::Sprite* coin = eng::Sprite::create();
    scene()->addChild(coin);
    // An animation without frames must still run and end by itself, or the coin would keep an
    // action for good.
    coin->runAction(animate);
    advance(0.1);
    EXPECT_EQ(coin->getNumberOfRunningActions(), 0u);
}

TEST_F(EffectsTest, DiceWithShadow) {
    // Values 1 and 6 share the ordinary shadow picture, while 7 has one of its own.
    for (int v : {1, 6, 7}) {
        SCOPED_TRACE(v);
        eng::Sprite* die = fx().createDiceWithShadow(v);
        ASSERT_NE(die, nullptr);
        ASSERT_NE(die->getTexture(), nullptr);
        EXPECT_EQ(pictureOf(die), "ui1/dice" + std::to_string(v) + "_1.png");
        ASSERT_EQ(die->getChildrenCount(), 1u);
        auto* shadow = die->getChildByName<eng::Sprite*>("shadow");
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->getLocalZOrder(), -1);
        EXPECT_EQ(shadow->getPosition(),
                  eng::Vec2(die->getContentSize().width / 2, die->getContentSize().height / 2));
        ASSERT_NE(shadow->getTexture(), nullptr);
        EXPECT_EQ(pictureOf(shadow), v == 7 ? "ui1/dice_projection2_1.png" : "ui1/dice_projection.png");
    }
}

TEST_F(EffectsTest, DiceCoin) {
    eng::Sprite* die = fx().createDiceWithShadow(3);
    fx().addDiceCoin(die);
    auto* coin = die->getChildByName<eng::Sprite*>("hasCoin");
    ASSERT_NE(coin, nullptr);
    // The coin is a child of the die, so this point is in the die's own space and the coin moves
    // along with it.
    EXPECT_EQ(coin->getPosition(), eng::Vec2(12, 25));
    EXPECT_EQ(coin->getLocalZOrder(), 1);
    ASSERT_NE(coin->getTexture(), nullptr);
    EXPECT_EQ(pictureOf(coin), pathOf("j_icon.png"));
    fx().addDiceCoin(nullptr);  // no die, no coin, no crash
}

TEST_F(EffectsTest, TileBzPicksOneOfFourCurves) {
    const eng::Vec2 p(100, 400);
    // The four curves all end at different x offsets, so the set of ends is enough to count which
    // ones were drawn.
    std::set<std::pair<float, float>> ends;
    // With four roughly even picks, the chance that 200 draws miss one of them is negligible.
    for (int i = 0; i < 200; ++i) {
        const eng::BezierConfig c = fx().tileBz(p);
        EXPECT_EQ(c.controlPoint_1, p);
        // Offsets from p are small whole numbers, which floats hold exactly, so == is fine here.
        // For the first curve the end (350, -1100) less (100, 400) is (250, -1500).
        const eng::Vec2 end = c.endPosition - p, control = c.controlPoint_2 - p;
        const bool known = (end == eng::Vec2(250, -1500) && control == eng::Vec2(200, 900)) ||
                           (end == eng::Vec2(-250, -1500) && control == eng::Vec2(-200, 900)) ||
                           (end == eng::Vec2(350, -1500) && control == eng::Vec2(300, 600)) ||
                           (end == eng::Vec2(-350, -1500) && control == eng::Vec2(-300, 600));
        EXPECT_TRUE(known) << end.x << "," << end.y << " via " << control.x << "," << control.y;
        ends.insert({end.x, end.y});
    }
    EXPECT_EQ(ends.size(), 4u);
}

TEST_F(EffectsTest, FlyingCoinArrivesWithItsSoundAndRemovesItself) {
    const eng::Vec2 from(100, 100), to(40, 1300);
    fx().flyCoinAction(from, to);
    ASSERT_EQ(hall()->getChildrenCount(), 1u);
    auto* coin = dynamic_cast<eng::Sprite*>(hall()->getChildren()[0]);
    ASSERT_NE(coin, nullptr);
    // The coin removes itself at the end of its flight; this reference keeps it readable for the
    // checks after the loop.
    coin->retain();
    EXPECT_EQ(coin->getLocalZOrder(), 199);
    EXPECT_EQ(pictureOf(coin), pathOf("j_zhuan1.png"));
    EXPECT_EQ(coin->getPosition(), from);
    // The shortest run is no wait, a 0.4 s flight and 0.2 s after the sound; the longest waits 0.5 s more.
    bool arrived = false;
    // At 60 frames a second, 66 frames are 1.1 s, which is the longest run: 0.5 s of wait, 0.4 s
    // of flight and 0.2 s after the sound. The loop stops early once the coin has left the hall.
    for (int frame = 0; frame < 66 && coin->getParent(); ++frame) {
        frames(1);
        // The flag limits the position check to the first frame in which the sound is in the log,
        // the moment of arrival.
        if (plays("getcoin.mp3") == 1 && !arrived) {
            arrived = true;
            EXPECT_EQ(coin->getPosition(), to);
            EXPECT_EQ(coin->getParent(), hall()) << "it stays 0.2 s after the sound";
        }
    }
    EXPECT_TRUE(arrived);
    EXPECT_EQ(coin->getParent(), nullptr);
    EXPECT_EQ(plays("getcoin.mp3"), 1);
    coin->release();
}

TEST_F(EffectsTest, FlyingCoinWaitsAtLeastTheFlight) {
    fx().flyCoinAction({0, 0}, {10, 10});
    // Just short of the shortest run of 0.6 s, so the coin must still be there whatever wait was
    // drawn.
    advance(0.55);
    EXPECT_EQ(hall()->getChildrenCount(), 1u);
}

// The pieces are told apart by their draw order around z. With z = 200 the stars are at 195, the
// streak at 196, the small coin at 198, the coin at 199 and the shine at 200.
TEST_F(EffectsTest, NewGameCoinShinesAtViaAndGoesOnToTheCounter) {
    const eng::Vec2 from(300, 1250), via(320, 780), to(60, 1320);
    const int z = 200;
    fx().flyCoinAction(from, via, to, z);
    struct Piece {
        int z;
        const char* what;
    };
    for (const Piece& piece : {Piece{z - 2, "small coin"}, Piece{z - 1, "coin"}, Piece{z - 5, "stars"},
                               Piece{z - 4, "streak"}, Piece{z, "shine"}})
        EXPECT_EQ(atZ(piece.z).size(), 1u) << piece.what;
    // The EXPECT above does not stop the test, so at() is used: it throws on an empty list where
    // [] would read past the end.
    auto* small = dynamic_cast<eng::Sprite*>(atZ(z - 2).at(0));
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->isVisible());
    EXPECT_EQ(small->getScale(), 0.4f);
    // The small coin waits hidden 50 below the start, at (300, 1200), and has to be at via by the
    // time it is shown.
    EXPECT_EQ(small->getPosition(), from - eng::Vec2(0, 50));
    EXPECT_NE(dynamic_cast<eng::ParticleSystem*>(atZ(z - 5).at(0)), nullptr);
    EXPECT_NE(dynamic_cast<eng::MotionStreak*>(atZ(z - 4).at(0)), nullptr);
    EXPECT_FALSE(atZ(z).at(0)->isVisible());
    EXPECT_EQ(atZ(z).at(0)->getPosition(), via);

    advance(0.5);  // the coin is at via and gone; the shine shows
    EXPECT_TRUE(atZ(z - 1).empty());
    ASSERT_EQ(atZ(z).size(), 1u);
    EXPECT_TRUE(atZ(z).at(0)->isVisible());
    EXPECT_FALSE(small->isVisible());
    advance(0.4);  // the shine is over; the small coin leaves via
    EXPECT_TRUE(atZ(z).empty());
    EXPECT_TRUE(small->isVisible());
    EXPECT_EQ(small->getPosition(), via);
    EXPECT_EQ(plays("getcoin.mp3"), 0);
    // 1.3 s from the start: the small coin has reached the counter, made its sound and removed
    // itself.
    advance(0.4);
    EXPECT_EQ(plays("getcoin.mp3"), 1);
    EXPECT_TRUE(atZ(z - 2).empty());
    advance(5);  // the last sparkles die out
    EXPECT_EQ(hall()->getChildrenCount(), 0u);
}

TEST_F(EffectsTest, LinkRunsALightAndTwoTrailsFromAToB) {
    const eng::Vec2 a(200, 500), b(300, 400);
    fx().linkTwoBoxParticle(a, b);
    ASSERT_EQ(atZ(60).size(), 1u);
    auto* streak = dynamic_cast<eng::MotionStreak*>(atZ(60)[0]);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->getStroke(), 50);
    ASSERT_EQ(atZ(61).size(), 1u);
    ASSERT_EQ(atZ(62).size(), 1u);
    auto* turned = dynamic_cast<eng::ParticleSystem*>(atZ(61)[0]);
    auto* plain = dynamic_cast<eng::ParticleSystem*>(atZ(62)[0]);
    ASSERT_TRUE(turned && plain);
    // From a to b is (100, -100), for which the arctangent gives 135 degrees; with 180 added the
    // trail is turned to 315.
    EXPECT_NEAR(turned->getRotation(), std::atan2(100.f, -100.f) * 180 / std::numbers::pi_v<float> + 180,
                1e-3);
    EXPECT_EQ(plain->getRotation(), 0);
    EXPECT_EQ(turned->getPosition(), a);

    advance(0.4);
    EXPECT_EQ(streak->getPosition(), b);
    advance(0.5);
    for (eng::ParticleSystem* trail : {turned, plain}) {
        EXPECT_EQ(trail->getPosition(), b);
        // A trail that has arrived stops emitting but stays in the hall until its last particles
        // are gone, which is why the hall is checked for being empty much later.
        EXPECT_FALSE(trail->isActive());
    }
    advance(1.5);  // 2 s after arriving the light is gone
    EXPECT_TRUE(atZ(60).empty());
    advance(10);
    EXPECT_EQ(hall()->getChildrenCount(), 0u);
}

TEST_F(EffectsTest, LinkToTheSamePointIsOnlyTheLight) {
    fx().linkTwoBoxParticle({200, 500}, {200, 500});
    // With no distance to cover, neither trail at 61 or 62 is made.
    EXPECT_EQ(hall()->getChildrenCount(), 1u);
    EXPECT_EQ(atZ(60).size(), 1u);
}

TEST_F(EffectsTest, WaterRippleRunsItsUniformsAndEnds) {
    const eng::Vec2 p(320, 600);
    fx().waterEffect(p, {280, 280});
    ASSERT_EQ(atZ(1000).size(), 1u);
    auto* water = dynamic_cast<eng::Sprite*>(atZ(1000)[0]);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getPosition(), p);
    EXPECT_TRUE(water->isFlippedY());
    ASSERT_NE(water->getProgramState(), nullptr);
    // Reads the uniform afresh at each call and returns a copy. A missing name makes at() throw,
    // and a value of another type makes std::get throw, so either fails the test.
    auto uniform = [&](const char* name) { return water->getProgramState()->getUniforms().at(name); };
    EXPECT_EQ(std::get<float>(uniform("curdis")), 2);
    EXPECT_EQ(std::get<float>(uniform("time")), 0);
    EXPECT_EQ(std::get<eng::Vec2>(uniform("resolution")), eng::Vec2(280, 280));
    // The centre and the radius are half the size passed in: 280 / 2 = 140.
    EXPECT_EQ(std::get<eng::Vec2>(uniform("circleCenter")), eng::Vec2(140, 140));
    EXPECT_EQ(std::get<float>(uniform("radius")), 140);
    EXPECT_EQ(std::get<eng::Vec2>(uniform("startPos")), eng::Vec2(0.5f, 0.5f));

    // Steps come every 0.02 s of game time: the first in frame 2, the third in frame 4.
    frames(2);
    EXPECT_FLOAT_EQ(std::get<float>(uniform("time")), 0.5f);
    EXPECT_FLOAT_EQ(std::get<float>(uniform("curdis")), 0.1f);
    // Time and distance live in the shared effect object, and each step copies them into the
    // node's uniforms.
    EXPECT_FLOAT_EQ(fx().getWaterTime(), 0.5f);
    frames(1);
    EXPECT_TRUE(water->isVisible());
    frames(1);  // time reaches 1.5: over, the shared pair back to its start
    EXPECT_FALSE(water->isVisible());
    EXPECT_EQ(fx().getWaterTime(), 0);
    EXPECT_EQ(fx().getWaterDistance(), 2);
    // The node keeps its last values. What went back to 0 and 2 is the shared pair, so that the
    // next ripple starts from the beginning.
    EXPECT_FLOAT_EQ(std::get<float>(uniform("time")), 1.5f);
    advance(0.1);
    EXPECT_EQ(hall()->getChildrenCount(), 0u);
}

TEST_F(EffectsTest, ScreenDissolveRemovesItself) {
    fx().nodegridAnimation();
    ASSERT_EQ(atZ(1000).size(), 1u);
    auto* grid = dynamic_cast<eng::NodeGrid*>(atZ(1000)[0]);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->getChildrenCount(), 1u);
    auto* picture = dynamic_cast<eng::Sprite*>(grid->getChildren()[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isFlippedY());
    // Half of the 640 by 1388 picture, so it is centred and covers the whole screen.
    EXPECT_EQ(picture->getPosition(), eng::Vec2(320, 694));
    EXPECT_EQ(picture->getContentSize(), eng::Size(640, 1388));
    advance(0.5);
    // Read while the dissolve is running; by 0.9 s the grid and its picture have left the hall.
    EXPECT_EQ(grid->getColumns(), 50);
    EXPECT_EQ(grid->getRows(), 50);
    advance(0.4);
    EXPECT_EQ(hall()->getChildrenCount(), 0u);
}

TEST_F(EffectsTest, ScreenShotSavesNumberedFilesOnlyWhenAsked) {
    // The number goes on from earlier shots, so the names below are worked out from it: from 4,
    // the saved files are numbered 5 and 6.
    const int before = fx().getScreenShotCount();
    // A start value that no shot gives, so the empty name checked below proves that the callback
    // set it.
    std::string file = "unset";
    eng::RenderTexture* got = nullptr;
    fx().ScreenShot(false, [&](eng::RenderTexture* picture, const std::string& name) {
        got = picture;
        file = name;
    });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getContentSize(), eng::Size(640, 1388));
    EXPECT_EQ(file, "");
    EXPECT_EQ(fx().getScreenShotCount(), before);

    fx().ScreenShot(true, [&](eng::RenderTexture*, const std::string& name) { file = name; });
    EXPECT_EQ(fx().getScreenShotCount(), before + 1);
    EXPECT_EQ(file, dataDir() + "ScreenShot_" + std::to_string(before + 1) + ".png");
    EXPECT_TRUE(std::filesystem::exists(file));
    fx().ScreenShot(true, nullptr);  // no one to tell: still saved
    EXPECT_TRUE(std::filesystem::exists(dataDir() + "ScreenShot_" + std::to_string(before + 2) + ".png"));
}

TEST_F(EffectsTest, BlurCoversTheHallAndHoldsTheDice) {
    eng::Sprite* die = fx().createDiceWithShadow(2);
    hall()->addChild(die);
    // The die is put on the board's list as well as in the hall, as a die in play would be.
    GameState::getInstance()->boardDice.add(die, 22, 2);
    die->runAction(eng::MoveBy::create(1, {100, 0}));

    fx().addSpriteBlurer(199);
    auto* blur = hall()->getChildByName<eng::Sprite*>("spriteBlur");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->getLocalZOrder(), 199);
    EXPECT_TRUE(blur->isFlippedY());
    EXPECT_EQ(blur->getPosition(), eng::Vec2(320, 694));
    EXPECT_EQ(blur->getContentSize(), eng::Size(640, 1388));
    advance(0.5);
    EXPECT_EQ(die->getPositionX(), 0) << "paused under the blur";

    fx().removeBlurer();
    EXPECT_EQ(hall()->getChildByName("spriteBlur"), nullptr);
    advance(0.5);
    // The move goes on from where it was held: half of its 100 in 0.5 s. Had time counted under
    // the blur, it would be at 100 by now.
    EXPECT_FLOAT_EQ(die->getPositionX(), 50);
}

// The look each event must end in, and whether it runs the callback with its sound.
struct PressCase {
    eng::Control::EventType event;
    float buttonScale, glowScale;
    uint8_t glowOpacity;
    bool clicks;
};

TEST_F(EffectsTest, ButtonFeedbackByEvent) {
    using Event = eng::Control::EventType;
    for (const PressCase& c :
         {PressCase{Event::TouchDown, 0.96f, 0.96f, 40, false},
          PressCase{Event::TouchUpInside, 1, 1, 0, true}, PressCase{Event::TouchUpOutside, 1, 1, 0, false}}) {
        SCOPED_TRACE(static_cast<int>(c.event));
        eng::Node* glow = eng::Node::create();
        eng::Node* button = eng::Node::create();
        hall()->addChild(glow);
        hall()->addChild(button);
        // Starting values that match no expected result, so that a reset or a tween which does
        // nothing is noticed.
        glow->setOpacity(200);
        glow->setScale(0.5f);
        button->setScale(0.5f);
        int calls = 0;
        // The cases share one backend, so the log is cleared for each to count its own sounds.
        audio_->clearLog();
        fx().BtnEffect(c.event, glow, button, [&] { ++calls; });
        if (c.event == Event::TouchDown) {  // both start from their resting look
            EXPECT_EQ(button->getScale(), 1);
            EXPECT_EQ(glow->getScale(), 1);
            EXPECT_EQ(glow->getOpacity(), 0);
        }
        // Three frames are 0.05 s, still inside the tween: the scale is on its way and the click
        // has not gone off.
        frames(3);
        EXPECT_EQ(calls, 0);
        EXPECT_NE(button->getScale(), c.buttonScale);
        frames(1);  // 0.06 s: the tweens end, and a click goes off
        EXPECT_FLOAT_EQ(button->getScale(), c.buttonScale);
        EXPECT_FLOAT_EQ(glow->getScale(), c.glowScale);
        EXPECT_EQ(glow->getOpacity(), c.glowOpacity);
        EXPECT_EQ(calls, c.clicks ? 1 : 0);
        EXPECT_EQ(plays("dianji.mp3"), c.clicks ? 1 : 0);
        // A second later the count must be the same, so a click goes off once.
        advance(1);
        EXPECT_EQ(calls, c.clicks ? 1 : 0);
    }
}

TEST_F(EffectsTest, ButtonFeedbackIgnoresOtherEventsAndKeepsAClickThroughANewPress) {
    eng::Node* button = eng::Node::create();
    hall()->addChild(button);
    int calls = 0;
    // An event without feedback starts no action, and a missing glow is accepted.
    fx().BtnEffect(eng::Control::EventType::DragInside, nullptr, button, [&] { ++calls; });
    EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
    fx().BtnEffect(eng::Control::EventType::TouchUpInside, nullptr, button, [&] { ++calls; });
    frames(1);
    // This press comes one frame after the release, while the click is still pending. It must take
    // over the scale without cancelling that click: the count ends at 1 and the button at the
    // pressed 0.96.
    fx().BtnEffect(eng::Control::EventType::TouchDown, nullptr, button, [&] { ++calls; });
    advance(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(button->getScale(), 0.96f);
}

// The hall's tray node and a hand on the hall, as the tutorial sets them up.
class HandTest : public EffectsTest {
  protected:
    // The effects look the tray up by the name "nodeShape" and place the hand relative to it. The
    // hand's draw order of 106 keeps it above the ring at 105 and the cover at 103.
    void SetUp() override {
        EffectsTest::SetUp();
        tray = eng::Node::create();
        tray->setPosition(320, 230);
        hall()->addChild(tray, 0, "nodeShape");
        hand = eng::Sprite::create("zhi.png");
        hall()->addChild(hand, 106, "hand");
    }
    eng::Node* tray = nullptr;
    eng::Sprite* hand = nullptr;
    // Where the hand rests at the tray: 50 left of and 50 above its position, (320 - 50, 230 +
    // 50).
    const eng::Vec2 start{270, 280};
};

TEST_F(HandTest, TapHandPulsesOverTheTrayWithARing) {
    // loadHandClick finds this button by its name and gives its normal and pressed states the same
    // dark picture.
    eng::Button* cover = eng::Button::create();
    hall()->addChild(cover, 103, "newone");
    fx().loadHandClick(hand);
    EXPECT_EQ(hand->getPosition(), start);
    auto* ring = hall()->getChildByName<eng::Sprite*>("tap");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getLocalZOrder(), 105);
    EXPECT_EQ(ring->getPosition(), tray->getPosition());
    EXPECT_EQ(pictureOf(ring), pathOf("tap.png"));
    for (eng::Button::State state : {eng::Button::State::Normal, eng::Button::State::Pressed}) {
        eng::Scale9Sprite* picture = cover->getBackground(state);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(shownPicture(picture->getSpriteFrame()), pathOf("board_blackBox0.png"));
    }

    advance(0.5);  // ring: 0.2 s wait and 0.3 s towards 150 / 1.2; hand: 1 then 0.7
    EXPECT_EQ(ring->getOpacity(), 150);
    EXPECT_FLOAT_EQ(ring->getScale(), 1.2f);
    EXPECT_FLOAT_EQ(hand->getScale(), 1);
    // The hand's scale changes every 0.5 s between 1 and 0.7, so at 1 s the second change has just
    // ended.
    advance(0.5);
    EXPECT_FLOAT_EQ(hand->getScale(), 0.7f);
    advance(1.5);  // the fifth scale ends at 1; then the fade out
    EXPECT_FLOAT_EQ(hand->getScale(), 1);
    advance(0.3);
    EXPECT_EQ(hand->getOpacity(), 0);
    advance(0.6);
    EXPECT_EQ(hand->getOpacity(), 255);
    // 3.9 s from the start: the round closes at 0.7, and the next round's first change brings the
    // hand back to 1 by 4.4 s.
    advance(0.5);
    EXPECT_FLOAT_EQ(hand->getScale(), 0.7f);
    advance(0.5);  // 3.9 s: a new round
    EXPECT_FLOAT_EQ(hand->getScale(), 1);
    EXPECT_GT(ring->getNumberOfRunningActions(), 0u);
}

TEST_F(HandTest, DragHandGoesFromTheTrayToTheTargetAndBack) {
    const eng::Vec2 target(418, 503);
    fx().leadMoveFunc(hand, target);
    // A round begins 200 right of and 200 above the resting point, at (470, 480), and the hand
    // slides in from there.
    const eng::Vec2 away = start + eng::Vec2(200, 200);
    EXPECT_EQ(hand->getPosition(), away);
    advance(0.6);
    EXPECT_EQ(hand->getPosition(), start);
    // 1.2 s in all: the hand has paused, shrunk to 0.7 and changed to its pressing picture before
    // it drags.
    advance(0.2 + 0.4);
    EXPECT_FLOAT_EQ(hand->getScale(), 0.7f);
    EXPECT_EQ(pictureOf(hand), pathOf("zhi1.png"));
    advance(0.8);
    // The hand stops beside the target, not on it: (418 - 80, 503 + 80) is (338, 583).
    EXPECT_EQ(hand->getPosition(), target + eng::Vec2(-80, 80));
    advance(0.4);
    EXPECT_FLOAT_EQ(hand->getScale(), 1);
    advance(0.2);
    EXPECT_EQ(hand->getOpacity(), 0);
    advance(0.5);  // 3.1 s: back at the start of a new round, open and seen
    EXPECT_EQ(hand->getOpacity(), 255);
    EXPECT_EQ(pictureOf(hand), pathOf("zhi.png"));
    // A small tolerance, because the summed frame times may already be a trace into the new
    // round's slide.
    EXPECT_LT(hand->getPosition().distance(away), 0.01);
}

TEST_F(EffectsTest, WithoutTheHallOrItsTrayEffectsAreLeftOut) {
    eng::Sprite* hand = eng::Sprite::create("zhi.png");
    hall()->addChild(hand);
    fx().loadHandClick(hand);  // no "nodeShape"
    fx().leadMoveFunc(hand, {0, 0});
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    // The hand is still the one child, so no ring was added either.
    EXPECT_EQ(hall()->getChildrenCount(), 1u);

    // From here the effects have no board to draw on. Each call must return without touching the
    // null pointer, including removeBlurer with no blur to take away.
    GameState::getInstance()->boardNode = nullptr;
    fx().flyCoinAction({0, 0}, {1, 1});
    fx().flyCoinAction({0, 0}, {1, 1}, {2, 2}, 10);
    fx().linkTwoBoxParticle({0, 0}, {1, 1});
    fx().waterEffect({0, 0}, {10, 10});
    fx().nodegridAnimation();
    fx().addSpriteBlurer(10);
    fx().removeBlurer();
    // Gives anything delayed the time to appear before the hall is counted.
    advance(1);
    EXPECT_EQ(hall()->getChildrenCount(), 1u);
}

}  // namespace
