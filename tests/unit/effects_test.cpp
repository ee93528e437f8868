#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/SpecialEfficiency.h"
#include "app/SceneViewer.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "support/EngineTest.h"

namespace {

// The game's search paths over the generated assets, so the real sheets and pictures load.
class EffectsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths(dj::SceneViewer::searchPaths());
    }
    void TearDown() override {
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        EngineTest::TearDown();
    }

    static SpecialEfficiency& fx() { return *SpecialEfficiency::instance(); }

    // The frames an animation shows, in order, and the cached frames of the given names to compare with.
    static std::vector<eng::SpriteFrame*> framesOf(eng::Animate* animate) {
        std::vector<eng::SpriteFrame*> shown;
        for (const eng::Animation::Frame& frame : animate->getAnimation()->getFrames())
            shown.push_back(frame.spriteFrame.get());
        return shown;
    }
    static std::vector<eng::SpriteFrame*> named(const std::vector<std::string>& names) {
        std::vector<eng::SpriteFrame*> frames;
        for (const std::string& name : names)
            frames.push_back(eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name));
        return frames;
    }
};

struct BuilderCase {
    const char* what;
    std::function<eng::Animate*()> build;
    size_t frames;
    float frameTime;
};

TEST_F(EffectsTest, BuildersGiveTheirFramesAndTimes) {
    SpecialEfficiency& f = fx();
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
        EXPECT_NEAR(animate->getDuration(), c.frameTime * static_cast<float>(c.frames), 1e-5);
    }
}

TEST_F(EffectsTest, FrameOrderFollowsTheTable) {
    auto names = [](const std::string& prefix, std::vector<int> numbers) {
        std::vector<std::string> out;
        for (int n : numbers) out.push_back(prefix + std::to_string(n) + ".png");
        return out;
    };
    // diuFunc takes an out-of-range colour as 1; the rocket going down counts backwards.
    // Each builder runs before its names are looked up, so its sheet is loaded by then.
    const auto diu = framesOf(fx().diuFunc(0));
    EXPECT_EQ(diu, named(names("diu1_", {1, 2, 3, 4, 5, 6, 7, 8})));
    std::vector<int> down;
    for (int i = 20; i >= 1; --i) down.push_back(i);
    const auto rocket = framesOf(fx().rocketRepeat(2));
    EXPECT_EQ(rocket, named(names("d_xia1_", down)));
    const auto man = framesOf(fx().manFunc());
    EXPECT_EQ(man, named(names("man", {6, 5, 4, 3, 2, 1})));
}

TEST_F(EffectsTest, MissileIconWrapsPastThirty) {
    std::vector<std::string> expected;
    for (int i = 18; i <= 33; ++i) expected.push_back("h_fei2_" + std::to_string(i > 30 ? i - 30 : i) + ".png");
    const auto shown = framesOf(fx().missileFunc("h_fei2", 33, 0.1f));
    EXPECT_EQ(shown, named(expected));
}

TEST_F(EffectsTest, MagicBoxSpinDrawsOneOfTwoLooks) {
    auto expectedFor = [](bool firstOnly) {
        std::vector<std::string> out;
        for (int i = 16; i <= 60; ++i) {
            const bool second = !firstOnly && ((i >= 19 && i <= 22) || (i >= 34 && i <= 37) || (i >= 48 && i <= 51));
            out.push_back(std::string(second ? "zhuand2_" : "zhuand1_") + std::to_string(i) + ".png");
        }
        return out;
    };
    bool seen[2] = {false, false};
    for (uint32_t seed = 0; seed < 16 && !(seen[0] && seen[1]); ++seed) {
        eng::Random::seed(seed);
        const bool firstOnly = eng::Random::uniformInt(0, 1) == 1;
        eng::Random::seed(seed);
        const auto shown = framesOf(fx().magicBoxRepeat());
        EXPECT_EQ(shown, named(expectedFor(firstOnly))) << "seed " << seed;
        seen[firstOnly] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(EffectsTest, ArmRemovesItsNodeAtTheEnd) {
    eng::Sprite* arm = eng::Sprite::create();
    scene()->addChild(arm);
    eng::Sequence* action = fx().armFunc("shizi_shang", 10, 0.1f);
    EXPECT_NEAR(action->getDuration(), 10 * 0.3f * 0.1f, 1e-5);
    arm->runAction(action);
    advance(0.25);
    EXPECT_EQ(arm->getParent(), scene());
    advance(0.1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(EffectsTest, AnimationPlaysOnceAndStopsOnItsLastFrame) {
    eng::Sprite* die = eng::Sprite::create();
    scene()->addChild(die);
    die->runAction(fx().diuFunc(2));
    advance(0.36);
    EXPECT_EQ(die->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(die->isFrameDisplayed(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("diu2_8.png")));
}

TEST_F(EffectsTest, MissingSheetGivesAnEmptyAnimation) {
    eng::FileUtils::getInstance().setSearchPaths({});
    eng::Animate* animate = fx().coinFunc();
    ASSERT_NE(animate, nullptr);
    EXPECT_TRUE(animate->getAnimation()->getFrames().empty());
    eng::Sprite* coin = eng::Sprite::create();
    scene()->addChild(coin);
    coin->runAction(animate);
    advance(0.1);
    EXPECT_EQ(coin->getNumberOfRunningActions(), 0u);
}

TEST_F(EffectsTest, DiceWithShadow) {
    for (int v : {1, 6, 7}) {
        SCOPED_TRACE(v);
        eng::Sprite* die = fx().createDiceWithShadow(v);
        ASSERT_NE(die, nullptr);
        ASSERT_NE(die->getTexture(), nullptr);
        EXPECT_EQ(die->getTexture()->getPath(),
                  eng::FileUtils::getInstance().fullPathForFilename("ui1/dice" + std::to_string(v) + "_1.png"));
        ASSERT_EQ(die->getChildrenCount(), 1u);
        auto* shadow = die->getChildByName<eng::Sprite*>("shadow");
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->getLocalZOrder(), -1);
        EXPECT_EQ(shadow->getPosition(), eng::Vec2(die->getContentSize().width / 2, die->getContentSize().height / 2));
        ASSERT_NE(shadow->getTexture(), nullptr);
        EXPECT_EQ(shadow->getTexture()->getPath(), eng::FileUtils::getInstance().fullPathForFilename(
                                                       v == 7 ? "dice_projection2_1.png" : "ui1/dice_projection.png"));
    }
}

TEST_F(EffectsTest, DiceCoin) {
    eng::Sprite* die = fx().createDiceWithShadow(3);
    fx().addDiceCoin(die);
    auto* coin = die->getChildByName<eng::Sprite*>("hasCoin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getPosition(), eng::Vec2(12, 25));
    EXPECT_EQ(coin->getLocalZOrder(), 1);
    ASSERT_NE(coin->getTexture(), nullptr);
    EXPECT_EQ(coin->getTexture()->getPath(), eng::FileUtils::getInstance().fullPathForFilename("j_icon.png"));
    fx().addDiceCoin(nullptr);  // no die, no coin, no crash
}

}  // namespace
