/*
 * Drives actions on nodes in ticks of 1/60 s and checks where and when they end. A test puts
 * actions on fresh nodes, advances with frames or framesUntilIdle, then compares node state, frame
 * counts or the marks its callbacks left. An expected frame is the total duration times 60,
 * rounded up, and at least 1. Halfway positions are compared with a tolerance, as elapsed time is
 * a sum of floats. The last test calls the easing curves directly, without a scene.
 */
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "unit/core_fixture.h"

using namespace eng;

namespace {

// Marks go into one list in the order they fired, whichever node ran them, so comparing `marks`
// checks both the frame and the order. gtest builds a new fixture for each test, so the list
// starts empty.
class ActionsTest : public CoreTest {
  protected:
    // A call that records the frame it fired in (frames counted from the test's first tick).
    CallFunc* mark(const std::string& name) {
        return CallFunc::create([this, name] { marks.emplace_back(name, director()->getTotalFrames()); });
    }
    std::vector<std::pair<std::string, unsigned long>> marks;
};

// `make` gets a second node so that a targeted action has something other than its runner to act
// on; the other cases ignore it.
struct EndFrameCase {
    const char* name;
    std::function<FiniteTimeAction*(Node* other)> make;
    int frames;  // the frame in which the action ends, counted from the first tick after it ran
};

TEST_F(ActionsTest, ActionsEndOnTheFrameTheirDurationIsReached) {
    // The frames are duration times 60: 0.7 s gives 42, and the nested case (2 x 0.1 + 0.1 s)
    // gives 18. A call, a zero delay and an empty sequence still need 1 frame. Float rounding in
    // sums such as 0.1 + 0.1 s must not turn 12 into 13.
    const EndFrameCase cases[] = {
        {"move 0.2",
         [](Node*) {
             return MoveTo::create(0.2f, {100, 0});
         },
         12},
        {"delay of one frame", [](Node*) { return DelayTime::create(1.0f / 60); }, 1},
        {"zero delay", [](Node*) { return DelayTime::create(0); }, 1},
        {"delay 0.7", [](Node*) { return DelayTime::create(0.7f); }, 42},
        {"delay 10", [](Node*) { return DelayTime::create(10); }, 600},
        {"call", [](Node*) { return CallFunc::create([] {}); }, 1},
        {"move, call, move",
         [](Node*) {
             return Sequence::create(MoveTo::create(0.1f, {10, 0}), CallFunc::create([] {}),
                                     MoveBy::create(0.1f, {10, 0}));
         },
         12},
        {"empty sequence", [](Node*) { return Sequence::create(std::vector<FiniteTimeAction*>{}); }, 1},
        {"spawn ends with its longest part",
         [](Node*) {
             return Spawn::create(DelayTime::create(0.1f), MoveBy::create(0.25f, {1, 1}));
         },
         15},
        {"repeat 4 x 0.05", [](Node*) { return Repeat::create(DelayTime::create(0.05f), 4); }, 12},
        {"nested sequence in a repeat in a sequence",
         [](Node*) {
             auto* inner = Sequence::create(DelayTime::create(0.05f), DelayTime::create(0.05f));
             return Sequence::create(Repeat::create(inner, 2), DelayTime::create(0.1f));
         },
         18},
        {"eased move",
         [](Node*) {
             return EaseExponentialOut::create(MoveTo::create(0.5f, {5, 5}));
         },
         30},
        {"targeted delay", [](Node* other) { return TargetedAction::create(other, DelayTime::create(0.3f)); },
         18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->runAction(c.make(addNode()));
        EXPECT_EQ(framesUntilIdle(node), c.frames);
    }
}

struct LandingCase {
    const char* name;
    std::function<FiniteTimeAction*()> make;
    std::function<void(Node*)> check;  // after the action ended
};

TEST_F(ActionsTest, EachActionLandsExactlyOnItsEnd) {
    // Ends are compared exactly, so a tween that only came close would fail. Expected sums are
    // written as start plus change in floats, as 0.1f + 0.2f, to round as the action's own sum
    // does. FadeIn first drops the opacity to 10, since an opaque node would pass without any
    // fade.
    const LandingCase cases[] = {
        {"MoveTo",
         [] {
             return MoveTo::create(0.3f, {0.3f, -7.1f});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.3f, -7.1f)); }},
        {"MoveBy",
         [] {
             return MoveBy::create(0.3f, {0.2f, 5});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f + 0.2f, 2.5f + 5)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.3f, 1.7f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.7f);
             EXPECT_EQ(n->getScaleY(), 1.7f);
         }},
        {"ScaleTo x/y", [] { return ScaleTo::create(0.3f, -1, 0.5f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), -1.0f);
             EXPECT_EQ(n->getScaleY(), 0.5f);
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.3f, 3, 0.5f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 6.0f);
             EXPECT_EQ(n->getScaleY(), 1.0f);
         }},
        {"RotateTo", [] { return RotateTo::create(0.3f, -25); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), -25.0f); }},
        {"RotateBy", [] { return RotateBy::create(0.3f, 720); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 30.0f + 720); }},
        {"FadeOut", [] { return FadeOut::create(0.3f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeIn", [] { return Sequence::create(FadeTo::create(0, 10), FadeIn::create(0.3f)); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeTo", [] { return FadeTo::create(0.3f, 40); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 40); }},
        {"TintTo", [] { return TintTo::create(0.3f, 247, 245, 209); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(247, 245, 209)); }},
        {"BezierTo",
         [] {
             // The first point is the end and the other two are the controls. For BezierBy all
             // three are offsets from the start, so the case below ends at (0.1 - 350, 2.5 -
             // 1500).
             return BezierTo::create(0.7f, {{250.3f, -1500}, {0, 0}, {200, 900}});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(250.3f, -1500)); }},
        {"BezierBy",
         [] {
             return BezierBy::create(0.7f, {{-350, -1500}, {0, 0}, {-300, 600}});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f - 350, 2.5f - 1500)); }},
        {"eased BezierBy",
         [] {
             return EaseExponentialOut::create(BezierBy::create(0.4f, {{10, 20}, {5, 5}, {0, 30}}));
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f + 10, 2.5f + 20)); }},
        {"elastic move",
         [] {
             return EaseElasticOut::create(MoveTo::create(0.5f, {3, 3}));
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3, 3)); }},
        {"Place",
         [] {
             return Place::create({9, 8});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9, 8)); }},
        {"Hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Show after Hide", [] { return Sequence::create(Hide::create(), Show::create()); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"ToggleVisibility twice",
         [] { return Sequence::create(ToggleVisibility::create(), ToggleVisibility::create()); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); },
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        // These starts are chosen so that a By action that ignored them, or a To action that added
        // to them, would land elsewhere: RotateBy must give 30 + 720 = 750, unwrapped, ScaleBy 2 x
        // 3 = 6, and RotateTo plain -25.
        node->setPosition(0.1f, 2.5f);
        node->setScale(2);
        node->setRotation(30);
        node->runAction(c.make());
        framesUntilIdle(node);
        c.check(node);
    }
}

TEST_F(ActionsTest, TweensAndCurvesPassThroughTheirMiddle) {
    Node* mover = addNode();
    mover->runAction(MoveTo::create(0.2f, {60, -30}));
    Node* fader = addNode();
    fader->runAction(FadeTo::create(0.2f, 55));
    Node* curve = addNode();
    curve->setPosition(8, 0);
    // Start (8, 0), controls (8, 80) and (88, 80), end (88, 0): the middle is at (48, 60).
    curve->runAction(BezierBy::create(0.2f, {{80, 0}, {0, 80}, {80, 80}}));
    // Six frames are half of 0.2 s. The move is then at half of (60, -30), the fade at 255 - 200 /
    // 2 = 155, and the curve at (start + 3 x control + 3 x control + end) / 8, which for x is (8 +
    // 24 + 264 + 88) / 8 = 48.
    frames(6);
    EXPECT_NEAR(mover->getPositionX(), 30, 1e-4);
    EXPECT_NEAR(mover->getPositionY(), -15, 1e-4);
    EXPECT_EQ(fader->getOpacity(), 155);
    EXPECT_NEAR(curve->getPositionX(), 48, 1e-3);
    EXPECT_NEAR(curve->getPositionY(), 60, 1e-3);
}

TEST_F(ActionsTest, SequencePartsStartWhereTheLastOneLeftTheNode) {
    Node* node = addNode();
    node->runAction(Sequence::create(MoveBy::create(0.1f, {60, 0}), MoveBy::create(0.1f, {0, 60})));
    // Frame 3 is 0.05 s, half of the first move; frame 9 is 0.15 s, half of the second. By then x
    // is exactly 60, so the first part was finished on its end and not left just short of it.
    frames(3);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-4);
    EXPECT_EQ(node->getPositionY(), 0);
    frames(6);
    EXPECT_EQ(node->getPositionX(), 60);
    EXPECT_NEAR(node->getPositionY(), 30, 1e-4);
}

TEST_F(ActionsTest, MovesRunningTogetherAddUp) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> first, second;
        Vec2 end;
    };
    // Each end is the sum of both changes, such as (100, 100) + (5, -10) = (105, 90). A MoveTo or
    // curve that wrote its absolute position each frame would wipe out what the other action
    // added.
    const Case cases[] = {
        {"two moves by",
         [] {
             return MoveBy::create(0.2f, {30, 0});
         },
         [] {
             return MoveBy::create(0.1f, {0, -20});
         },
         {30, -20}},
        {"a curve to a point and a drift",
         [] {
             return BezierTo::create(0.3f, {{100, 100}, {0, 50}, {50, 100}});
         },
         [] {
             return MoveBy::create(0.2f, {5, -10});
         },
         {105, 90}},
        {"a move to and a shake that comes back",
         [] {
             return MoveTo::create(0.2f, {60, 0});
         },
         [] {
             return Sequence::create(MoveBy::create(0.05f, {4, 4}), MoveBy::create(0.05f, {-4, -4}));
         },
         {60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->runAction(c.first());
        node->runAction(c.second());
        frames(30);
        EXPECT_NEAR(node->getPositionX(), c.end.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), c.end.y, 1e-3);
    }
    // Alone, a move still lands exactly on its end.
    Node* lone = addNode();
    lone->runAction(MoveTo::create(0.2f, {12.3f, 45.6f}));
    frames(12);
    EXPECT_EQ(lone->getPosition(), Vec2(12.3f, 45.6f));
}

TEST_F(ActionsTest, InstantPartsFireWhenReachedInOrderEvenSeveralInOneFrame) {
    Node* node = addNode();
    // Calls take no frame of their own inside a sequence: a and b both fire in frame 3, and the
    // delay behind them starts counting in that same frame.
    node->runAction(Sequence::create(mark("start"), DelayTime::create(0.05f), mark("a"), mark("b"),
                                     DelayTime::create(0.01f), mark("c"), DelayTime::create(0.1f),
                                     mark("d")));
    frames(20);
    using M = std::pair<std::string, unsigned long>;
    // 0.06 s is reached in frame 4 (0.0667 s); 0.16 s in frame 10.
    EXPECT_EQ(marks, (std::vector<M>{{"start", 1}, {"a", 3}, {"b", 3}, {"c", 4}, {"d", 10}}));
}

TEST_F(ActionsTest, SpawnPartsEachEndOnTheirOwnFrame) {
    Node* node = addNode();
    // Calls fire by time, not by place in the argument list: "now" comes third here but is marked
    // in frame 1. The move ends in frame 12 and must keep its place until the longest part ends in
    // frame 18.
    node->runAction(Spawn::create(Sequence::create(DelayTime::create(0.1f), mark("short")),
                                  Sequence::create(DelayTime::create(0.3f), mark("long")), mark("now"),
                                  MoveTo::create(0.2f, {7, 7})));
    EXPECT_EQ(framesUntilIdle(node), 18);
    using M = std::pair<std::string, unsigned long>;
    EXPECT_EQ(marks, (std::vector<M>{{"now", 1}, {"short", 6}, {"long", 18}}));
    EXPECT_EQ(node->getPosition(), Vec2(7, 7));
}

TEST_F(ActionsTest, RepeatRunsItsCountOnExactMultiples) {
    Node* node = addNode();
    // Each run is exactly 6 frames. Rounding drift carried from run to run would push a mark to
    // frame 7, 13 or 19.
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, {1, 0}), mark("run")), 3));
    EXPECT_EQ(framesUntilIdle(node), 18);
    using M = std::pair<std::string, unsigned long>;
    EXPECT_EQ(marks, (std::vector<M>{{"run", 6}, {"run", 12}, {"run", 18}}));
    EXPECT_EQ(node->getPositionX(), 3);
}

TEST_F(ActionsTest, RepeatCarriesLeftoverTimeIntoTheNextRun) {
    // Runs of 0.04 s at 1/60 s frames end at 0.04, 0.08, 0.12: frames 3, 5 and 8.
    Node* node = addNode();
    // Frame 3 ends at 0.05 s, 0.01 s past the first run, and that rest counts for the second. If
    // it were dropped, each run would take 3 whole frames and the marks would be 3, 6 and 9.
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.04f), mark("run")), 3));
    frames(10);
    using M = std::pair<std::string, unsigned long>;
    EXPECT_EQ(marks, (std::vector<M>{{"run", 3}, {"run", 5}, {"run", 8}}));
}

TEST_F(ActionsTest, RepeatForeverEndsAPassAtMostOnceAFrameAndCarriesTheRest) {
    int ticks = 0;
    Node* node = addNode();
    // Shorter than a frame: once a frame, so fifty steps take fifty frames.
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.005f), CallFunc::create([&] { ++ticks; }))));
    // Longer than a frame: passes of 0.04 s end at 0.04, 0.08, 0.12, 0.16 s: frames 3, 5, 8, 10.
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.04f), mark("pass"))));
    // Three passes of 0.005 s would fit into one frame, yet only one may end in it; checking after
    // each frame also catches a pass that is late and then made up for.
    for (int frame = 1; frame <= 50; ++frame) {
        frames(1);
        ASSERT_EQ(ticks, frame);
    }
    using M = std::pair<std::string, unsigned long>;
    ASSERT_GE(marks.size(), 4u);
    EXPECT_EQ(std::vector<M>(marks.begin(), marks.begin() + 4),
              (std::vector<M>{{"pass", 3}, {"pass", 5}, {"pass", 8}, {"pass", 10}}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

TEST_F(ActionsTest, ZeroLengthRepeatsRunOncePerFrameForeverAndAllAtOnceWhenCounted) {
    int forever = 0, counted = 0;
    Node* node = addNode();
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++forever; })));
    // An empty sequence has neither length nor calls; the check is that frames returns at all
    // instead of looping within one frame.
    node->runAction(RepeatForever::create(Sequence::create(std::vector<FiniteTimeAction*>{})));
    node->runAction(Repeat::create(CallFunc::create([&] { ++counted; }), 5));
    frames(10);
    EXPECT_EQ(forever, 10);
    EXPECT_EQ(counted, 5);
}

TEST_F(ActionsTest, StoppingFromACallbackEndsTheLoopAtOnce) {
    // Each container's callback stops every action of the node on its second call.
    const std::pair<const char*, std::function<Action*(CallFunc*)>> cases[] = {
        {"forever",
         [](CallFunc* c) { return RepeatForever::create(Sequence::create(DelayTime::create(0.001f), c)); }},
        {"forever, zero length", [](CallFunc* c) { return RepeatForever::create(c); }},
        {"repeat",
         [](CallFunc* c) { return Repeat::create(Sequence::create(DelayTime::create(0.001f), c), 100); }},
        {"repeat, zero length", [](CallFunc* c) { return Repeat::create(c, 100); }},
        {"sequence",
         [](CallFunc* c) {
             // The clones share the callback's reference to `calls`, so all of them raise one
             // counter. Calls 1 and 2 fall in the same frame, and the third would make it 3 if the
             // sequence went on after the stop.
             return Sequence::create(c, c->clone(), c->clone(), DelayTime::create(0.1f), c->clone());
         }},
        {"spawn", [](CallFunc* c) { return Spawn::create(c, c->clone(), c->clone()); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        int calls = 0, others = 0;
        Node* node = addNode();
        node->runAction(make(CallFunc::create([&calls, node] {
            if (++calls == 2) node->stopAllActions();
        })));
        // This second action would fire at 0.2 s, frame 12 of the 30; stopAllActions must take it
        // along with the loop that called it.
        node->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++others; })));
        frames(30);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(others, 0);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, RemoveSelfTakesTheNodeAwayAndEndsItsSequence) {
    int after = 0;
    Node* node = addNode();
    // RemoveSelf gives up the scene's hold on the node, so the test keeps its own reference to
    // look at it afterwards; the release at the end pairs with this.
    node->retain();
    node->runAction(
        Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    // Due at 0.5 s, it can't fire within these 12 frames: it is here to show that removal clears
    // the node's timers as well as its actions.
    node->schedule([](float) {}, 0.5f, "timer");
    frames(6);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("timer"));
    frames(6);
    EXPECT_EQ(after, 0);
    node->release();
}

TEST_F(ActionsTest, PausedNodesHoldTheirActionsUntilResumed) {
    Node* node = addNode();
    node->runAction(MoveBy::create(0.2f, {120, 0}));
    // 3 of 12 frames give 120 x 3 / 12 = 30. The 30 paused frames must not count, so 9 are left
    // after resume.
    frames(3);
    node->pause();
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-4);
    node->resume();
    EXPECT_EQ(framesUntilIdle(node), 9);
    EXPECT_EQ(node->getPositionX(), 120);
}

// The manager keeps what it knew of a node whose actions all ended for the next node to run one:
// nothing of the last node's pause may come along.
TEST_F(ActionsTest, ANodeAfterAPausedOneThatStoppedRunsAtOnce) {
    Node* paused = addNode();
    paused->pause();
    paused->runAction(MoveBy::create(0.1f, {10, 0}));
    paused->stopAllActions();
    Node* node = addNode();
    node->runAction(MoveTo::create(0.1f, {50, 0}));
    EXPECT_EQ(framesUntilIdle(node), 6);
    EXPECT_EQ(node->getPositionX(), 50);
    // The pause belongs to the node, not to its actions: stopping them all doesn't lift it, and a
    // new one is held as well.
    paused->runAction(MoveBy::create(0.1f, {10, 0}));
    frames(10);
    EXPECT_EQ(paused->getPositionX(), 0) << "still paused";
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheSceneStartWhenItEnters) {
    Node* node = Node::create();
    node->retain();
    node->runAction(MoveTo::create(0.1f, {50, 0}));
    frames(20);
    EXPECT_EQ(node->getPositionX(), 0);
    scene()->addChild(node);
    node->release();
    // A full 6 frames: the time before entering the scene isn't caught up.
    EXPECT_EQ(framesUntilIdle(node), 6);
    EXPECT_EQ(node->getPositionX(), 50);
}

TEST_F(ActionsTest, AnActionRunFromATimerOrACallbackStartsCountingFromThatMoment) {
    // The timer fires at 0.1 s and the call at 0.1 s: both moves must land at 0.3 s, frame 18.
    Node* byTimer = addNode();
    Node* byCall = addNode();
    byTimer->scheduleOnce([byTimer](float) { byTimer->runAction(MoveBy::create(0.2f, {1, 0})); }, 0.1f, "go");
    byCall->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([byCall] {
                                           byCall->runAction(MoveBy::create(0.2f, {1, 0}));
                                       })));
    // Timer and call both fire in frame 6, and 12 frames of move follow. Checking frame 17 as well
    // as 18 shows that neither move gains a frame by being stepped in the one that started it, nor
    // loses one.
    frames(17);
    EXPECT_LT(byTimer->getPositionX(), 1);
    EXPECT_LT(byCall->getPositionX(), 1);
    frames(1);
    EXPECT_EQ(byTimer->getPositionX(), 1);
    EXPECT_EQ(byCall->getPositionX(), 1);
}

TEST_F(ActionsTest, TagsFindAndStopActions) {
    Node* node = addNode();
    Action* a = MoveBy::create(1, {10, 0});
    a->setTag(7);
    Action* b = RotateBy::create(1, 90);
    // Two actions share tag 7 on purpose: a lookup gives the one run first, stopActionByTag
    // removes just that one, and stopAllActionsByTag clears the rest.
    b->setTag(7);
    Action* c = FadeOut::create(1);
    c->setTag(8);
    node->runAction(a);
    node->runAction(b);
    node->runAction(c);
    EXPECT_EQ(node->getActionByTag(7), a);
    EXPECT_EQ(node->getActionByTag(9), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), b);
    EXPECT_EQ(a->getTarget(), nullptr);  // removal stops the action
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(60);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, TargetedActionMovesTheOtherNode) {
    Node* runner = addNode();
    Node* other = addNode();
    // The wrapped move counts toward the runner's sequence, so the runner is busy for 6 + 6 frames
    // although it never moves itself.
    runner->runAction(Sequence::create(DelayTime::create(0.1f),
                                       TargetedAction::create(other, MoveBy::create(0.1f, {4, 0}))));
    EXPECT_EQ(framesUntilIdle(runner), 12);
    EXPECT_EQ(other->getPositionX(), 4);
    EXPECT_EQ(runner->getPositionX(), 0);
}

TEST_F(ActionsTest, ClonesRunIndependentlyWithTheSameTiming) {
    Node* a = addNode();
    Node* b = addNode();
    auto* seq = Sequence::create(MoveBy::create(0.1f, {5, 0}),
                                 Repeat::create(EaseSineInOut::create(MoveBy::create(0.05f, {0, 1})), 2));
    a->runAction(seq);
    frames(3);
    // Cloned while the original is 3 frames in, the copy must start from the beginning. The whole
    // lasts 0.1 + 2 x 0.05 s, 12 frames: a has 9 left, and b, begun 3 frames later, needs 3 more
    // after that.
    b->runAction(seq->clone());
    EXPECT_EQ(framesUntilIdle(a), 9);
    EXPECT_EQ(framesUntilIdle(b), 3);
    EXPECT_EQ(a->getPosition(), Vec2(5, 2));
    EXPECT_EQ(b->getPosition(), Vec2(5, 2));
}

TEST_F(ActionsTest, BadArgumentsGiveNoAction) {
    EXPECT_EQ(MoveTo::create(-1, {}), nullptr);
    // NaN needs a check of its own, as a comparison like `duration < 0` is false for it.
    EXPECT_EQ(DelayTime::create(std::numeric_limits<float>::quiet_NaN()), nullptr);
    EXPECT_EQ(CallFunc::create(nullptr), nullptr);
    // One null part spoils the whole container, so no action is built that would meet it halfway
    // through a run.
    EXPECT_EQ(Sequence::create({DelayTime::create(1), nullptr}), nullptr);
    EXPECT_EQ(Spawn::create({DelayTime::create(1), nullptr}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(TargetedAction::create(nullptr, DelayTime::create(1)), nullptr);
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
}

TEST_F(ActionsTest, DestroyingANodeMidFrameDropsItsActions) {
    // The first node's call removes the second, whose last reference goes with it while its
    // own actions are still queued for this frame.
    Node* killer = addNode();
    Node* victim = addNode();
    frames(1);  // the scene holds the only references now
    int victimCalls = 0;
    // killer is given its action first, so its call comes before victim's in the frame; a single
    // call by victim would mean that a node already removed was still stepped.
    killer->runAction(CallFunc::create([victim] { victim->removeFromParent(false); }));
    victim->runAction(RepeatForever::create(CallFunc::create([&] { ++victimCalls; })));
    frames(3);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
}

// Every curve: exact ends, and the shape it promises at the middle.
TEST(Easing, CurvesHaveExactEndsAndTheirShape) {
    // In-curves start slowly and lie below 0.5 at the middle, out-curves above, and in-out curves
    // cross it there. With exponent 1 powerIn is a straight line, hence Half.
    enum Shape { Below, Above, Half };  // the curve's value at 0.5 against 0.5
    const struct {
        const char* name;
        std::function<float(float)> curve;
        Shape middle;
    } curves[] = {
        {"sineIn", easing::sineIn, Below},
        {"sineOut", easing::sineOut, Above},
        {"sineInOut", easing::sineInOut, Half},
        {"quadraticIn", easing::quadraticIn, Below},
        {"quadraticOut", easing::quadraticOut, Above},
        {"quadraticInOut", easing::quadraticInOut, Half},
        {"exponentialIn", easing::exponentialIn, Below},
        {"exponentialOut", easing::exponentialOut, Above},
        {"exponentialInOut", easing::exponentialInOut, Half},
        {"backIn", easing::backIn, Below},
        {"backOut", easing::backOut, Above},
        {"bounceOut", easing::bounceOut, Above},
        {"powerIn 3", [](float t) { return easing::powerIn(t, 3); }, Below},
        {"powerOut 3", [](float t) { return easing::powerOut(t, 3); }, Above},
        {"powerInOut 3", [](float t) { return easing::powerInOut(t, 3); }, Half},
        {"powerIn 1", [](float t) { return easing::powerIn(t, 1); }, Half},
        {"elasticOut", [](float t) { return easing::elasticOut(t, 0.3f); }, Above},
    };
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        // Exact ends and closeness just beside them catch different mistakes: a curve that stops
        // at 0.999 passes the tolerance of 0.02 but fails here, while one set to 0 only at 0 and
        // starting from 0.1 fails there.
        EXPECT_EQ(c.curve(0), 0.0f);
        EXPECT_EQ(c.curve(1), 1.0f);
        float mid = c.curve(0.5f);
        switch (c.middle) {
            case Below:
                EXPECT_LT(mid, 0.5f);
                break;
            case Above:
                EXPECT_GT(mid, 0.5f);
                break;
            case Half:
                EXPECT_NEAR(mid, 0.5f, 1e-6);
                break;
        }
        // Continuous near the ends: no jump when the ends are pinned.
        EXPECT_NEAR(c.curve(1e-6f), 0, 0.02);
        EXPECT_NEAR(c.curve(1 - 1e-6f), 1, 0.02);
    }
    // These curves leave the range 0 to 1, so a tween that uses them may pass through values
    // outside its two ends.
    EXPECT_LT(easing::backIn(0.2f), 0);   // backs off before going
    EXPECT_GT(easing::backOut(0.8f), 1);  // overshoots before settling
}

}  // namespace
