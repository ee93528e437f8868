/*
 * Drives Animate over a short Animation and checks which frame the sprite shows, with time coming
 * either from the running scene or from progress handed straight to update(). The fixture's sprite
 * starts on frame 3, which no animation here contains, so index 3 means the original picture and 0
 * to 2 a frame of the animation. animation() sets the timing, and shown() turns the sprite's
 * picture back into an index for comparison.
 */
#include "engine/actions/Animate.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "support/EngineTest.h"

using namespace eng;

// Frame animations on the null renderer, in whole 1/60 s frames.
class AnimateTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        texture_ = Texture2D::createWithImage(Image(40, 10));
        for (int i = 0; i < 4; ++i)
            frames_.push_back(SpriteFrame::createWithTexture(texture_.get(), Rect(10.f * i, 0, 10, 10)));
        sprite_ = Sprite::createWithSpriteFrame(frames_[3].get());
        scene()->addChild(sprite_);
    }
    // Frames 0, 1, 2 for 1, 2 and 1 units of 0.1 s.
    Animation* animation(unsigned loops) {
        Animation* a = Animation::create();
        a->addSpriteFrame(frames_[0].get(), 1);
        a->addSpriteFrame(frames_[1].get(), 2);
        a->addSpriteFrame(frames_[2].get(), 1);
        a->setDelayPerUnit(0.1f);
        a->setLoops(loops);
        return a;
    }
    // Gives -1 when the sprite shows none of the four frames, which matches no expected index.
    int shown() const {
        for (int i = 0; i < 4; ++i)
            if (sprite_->isFrameDisplayed(frames_[i].get())) return i;
        return -1;
    }

    RefPtr<Texture2D> texture_;
    std::vector<RefPtr<SpriteFrame>> frames_;
    Sprite* sprite_ = nullptr;
};

TEST_F(AnimateTest, EachFrameShowsForItsUnitsAndTheLastStays) {
    Animate* animate = Animate::create(animation(1));
    // 1 + 2 + 1 = 4 units of 0.1 s.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    sprite_->runAction(animate);
    // Time after the start → frame shown.
    const std::pair<double, int> timeline[] = {{1 / 60.0, 0}, {0.1, 1}, {0.2, 1},
                                               {0.3, 2},      {0.4, 2}, {0.6, 2}};
    double now = 0;
    for (const auto& [time, frame] : timeline) {
        // The table holds times since the start but advance() takes a step, so only the difference
        // is passed on: 0.1 s to get from 0.1 to 0.2.
        advance(time - now);
        now = time;
        EXPECT_EQ(shown(), frame) << "at " << time;
    }
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, LoopsRepeatAndTheOriginalFrameCanComeBack) {
    Animation* a = animation(2);
    a->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(a);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    sprite_->runAction(animate);
    // One loop lasts 0.4 s, so this is 0.05 s into the second, before frame 1 is due at 0.1 s. The
    // next step reaches 0.35 s of that loop, past frame 2's start at 0.3 s.
    advance(0.45);
    EXPECT_EQ(shown(), 0) << "second loop";
    advance(0.3);
    EXPECT_EQ(shown(), 2);
    advance(0.05);
    EXPECT_EQ(shown(), 3) << "restored when done";
}

// Progress driven straight, forwards and back, within and across loops; frames of uneven delays
// start at 0, 0.25 and 0.75 of a loop. A negative delay puts a later frame's start before an
// earlier one's: the last frame whose start has come is shown.
TEST_F(AnimateTest, AnyProgressShowsTheFrameWhoseStartCameLast) {
    // The units sum to 2 - 1 + 1 = 2, which puts frame 1 at 2/2 and frame 2 at 1/2. At progress 1
    // both have started and the later in the list wins.
    Animation* skewed = Animation::create();
    skewed->addSpriteFrame(frames_[0].get(), 2);
    skewed->addSpriteFrame(frames_[1].get(), -1);
    skewed->addSpriteFrame(frames_[2].get(), 1);  // starts 0, 1 and 0.5
    struct Case {
        Animation* animation;
        std::vector<std::pair<float, int>> progressToFrame;
    };
    const Case cases[] = {
        {animation(2),
         {{0.1f, 0},
          {0.2f, 1},
          {0.45f, 2},
          {0.3f, 1},
          {0.05f, 0},
          {0.4f, 2},
          {0.55f, 0},
          {0.9f, 2},
          {0.7f, 1},
          {1.0f, 2},
          {0.2f, 1}}},
        {skewed, {{0.3f, 0}, {0.6f, 2}, {1.0f, 2}, {0.1f, 0}, {0.5f, 2}}},
    };
    for (const Case& c : cases) {
        // One action takes the whole list without a restart, so going back has to work too. With
        // two loops, 0.55 is 1.1 loops, or 0.1 into the second: frame 0. Progress 1 stays on the
        // last frame instead of wrapping to the first.
        Animate* animate = Animate::create(c.animation);
        animate->startWithTarget(sprite_);
        for (const auto& [progress, frame] : c.progressToFrame) {
            animate->update(progress);
            EXPECT_EQ(shown(), frame) << "at " << progress;
        }
    }
}

TEST_F(AnimateTest, StoppingEarlyRestoresToo) {
    Animation* a = animation(1);
    a->setRestoreOriginalFrame(true);
    sprite_->runAction(Animate::create(a));
    advance(0.15);
    EXPECT_EQ(shown(), 1);
    sprite_->stopAllActions();
    EXPECT_EQ(shown(), 3);
}

TEST_F(AnimateTest, ANodeThatIsNotASpriteIsLeftAlone) {
    Node* node = Node::create();
    scene()->addChild(node);
    node->runAction(Animate::create(animation(1)));
    advance(0.5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}
