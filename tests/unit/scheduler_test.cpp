/*
 * Pins down on which frame each timer and per-frame update runs. frames(n) steps the director by n
 * frames of 1/60 s, and the callbacks note the frame count or add to a counter, so 0.1 s shows up
 * as 6 frames. Most tests schedule through a node, which ties the timers to its pause and to its
 * place in the scene; the last ones call the scheduler directly with a bare address as target.
 */
#include <functional>
#include <string>
#include <vector>

#include "unit/core_fixture.h"

using namespace eng;

namespace {

class SchedulerTest : public CoreTest {
  protected:
    // A callback that records the frame it fired in.
    Scheduler::Callback record(std::vector<unsigned long>& into) {
        // The vector is captured by reference, so it has to live for as long as the timer can
        // still fire.
        return [&into](float) { into.push_back(director()->getTotalFrames()); };
    }
};

struct TimerCase {
    const char* name;
    std::function<void(Node*, Scheduler::Callback)> schedule;
    // A frame is listed once per firing, so it repeats when several fall into it.
    std::vector<unsigned long> firings;  // frames, within the first 60
};

TEST_F(SchedulerTest, TimersFireOnTheFramesTheirDelayIntervalAndRepeatGive) {
    const unsigned kForever = Scheduler::kRepeatForever;
    // The repeat count comes on top of the first firing, so 2 gives three. A delay replaces the
    // first interval: 0.6 s is frame 36, 0.25 s more is frame 51, and the next, 66, lies beyond
    // the run. At 0.005 s, 15 ms are due by the end of frame 1, 30 ms by frame 2 and 50 ms by
    // frame 3, which makes 3, 3 and 4 firings.
    const TimerCase cases[] = {
        {"every 0.1 s",
         [&](Node* n, auto cb) { n->schedule(cb, 0.1f, "k"); },
         {6, 12, 18, 24, 30, 36, 42, 48, 54, 60}},
        {"repeat 2 = three firings",
         [&](Node* n, auto cb) { n->schedule(cb, 0.1f, 2, 0, "k"); },
         {6, 12, 18}},
        {"first delay", [&](Node* n, auto cb) { n->schedule(cb, 0.1f, 1, 0.5f, "k"); }, {30, 36}},
        {"delay then forever",
         [&](Node* n, auto cb) { n->schedule(cb, 0.25f, kForever, 0.6f, "k"); },
         {36, 51}},
        {"once", [&](Node* n, auto cb) { n->scheduleOnce(cb, 0.2f, "k"); }, {12}},
        {"interval 0: once a frame", [&](Node* n, auto cb) { n->schedule(cb, 0, 3, 0, "k"); }, {1, 2, 3, 4}},
        {"shorter than a frame: several a frame",
         [&](Node* n, auto cb) { n->schedule(cb, 0.005f, 9, 0, "k"); },
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the frame count back to 0 for each case, as the expected frames count from the
        // start.
        director()->reset();
        director()->runWithScene(Scene::create());
        Node* node = Node::create();
        director()->getRunningScene()->addChild(node);
        std::vector<unsigned long> fired;
        c.schedule(node, record(fired));
        frames(60);
        EXPECT_EQ(fired, c.firings);
    }
}

TEST_F(SchedulerTest, ALongRunningTimerKeepsItsBeat) {
    int firings = 0;
    addNode()->schedule(
        [&](float dt) {
            // The callback gets its interval, not the length of the frame.
            EXPECT_FLOAT_EQ(dt, 0.2f);
            ++firings;
        },
        0.2f, "beat");
    frames(36000);  // ten minutes
    // 36000 frames / 12 frames a firing. Rounding errors that piled up over the run would lose or
    // add a beat.
    EXPECT_EQ(firings, 3000);
}

TEST_F(SchedulerTest, KeysNameSeparateTimersOfANode) {
    std::vector<unsigned long> a, b;
    Node* node = addNode();
    node->schedule(record(a), 0.1f, "a");
    node->schedule(record(b), 0.15f, "b");
    EXPECT_TRUE(node->isScheduled("a"));
    EXPECT_TRUE(node->isScheduled("b"));
    EXPECT_FALSE(node->isScheduled("c"));
    // Keys belong to their node, so "a" on one says nothing about another.
    EXPECT_FALSE(addNode()->isScheduled("a"));
    frames(18);
    node->unschedule("a");
    EXPECT_FALSE(node->isScheduled("a"));
    frames(18);
    EXPECT_EQ(a, (std::vector<unsigned long>{6, 12, 18}));
    EXPECT_EQ(b, (std::vector<unsigned long>{9, 18, 27, 36}));
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesItsTimer) {
    std::vector<unsigned long> first, second;
    Node* node = addNode();
    node->schedule(record(first), 0.1f, "k");
    frames(3);
    // The new timer counts from frame 3: 0.3 s is 18 frames, hence 21. The old one was due at
    // frame 6 and must not fire any more.
    node->schedule(record(second), 0.3f, 0, 0, "k");
    frames(60);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<unsigned long>{21}));
}

TEST_F(SchedulerTest, AOneShotThatReschedulesItselfCountsFromItsFiring) {
    std::vector<unsigned long> fired;
    Node* node = addNode();
    std::function<void(float)> again = [&](float) {
        fired.push_back(director()->getTotalFrames());
        // Schedules under the key of the timer that is firing, so finishing the old one-shot must
        // not remove the new one. The size check ends the chain after three.
        if (fired.size() < 3) node->scheduleOnce(again, 0.1f, "k");
    };
    node->scheduleOnce(again, 0.1f, "k");
    frames(60);
    EXPECT_EQ(fired, (std::vector<unsigned long>{6, 12, 18}));
}

TEST_F(SchedulerTest, CancellingFromInsideACallbackTakesEffectAtOnce) {
    int self = 0, victim = 0;
    Node* node = addNode();
    // Several firings are due in one frame; the second one cancels its own timer.
    node->schedule(
        [&](float) {
            // About 16 firings are due in each frame at 0.001 s, so the rest of the burst has to
            // stop as soon as the timer is gone.
            if (++self == 2) node->unschedule("self");
        },
        0.001f, "self");
    // Both are due in frame 6; the first cancels the second before it fires.
    node->scheduleOnce([&](float) { node->unschedule("victim"); }, 0.1f, "killer");
    // Scheduled after the killer for the same frame, so the killer's turn comes first.
    node->scheduleOnce([&](float) { ++victim; }, 0.1f, "victim");
    frames(30);
    EXPECT_EQ(self, 2);
    EXPECT_EQ(victim, 0);
    EXPECT_FALSE(node->isScheduled("self"));
}

TEST_F(SchedulerTest, ATimerHoldingTheLastReferenceOfAnotherTimedNodeCanBeCancelled) {
    // The cancelled timer's callback owns the only reference to a node that has timers of its own:
    // destroying the callback destroys that node, which unschedules its timers while the first one
    // is being dropped.
    Node* holder = addNode();
    RefPtr<Node> held(Node::create());
    scene()->addChild(held.get());
    int heldFired = 0;
    held->schedule([&](float) { ++heldFired; }, 0.1f, "own");
    std::vector<unsigned long> fired;
    // The callback holds a copy of the reference. Once the scene and the local pointer let go
    // below, it is the last one.
    holder->scheduleOnce([keep = held](float) {}, 5, "keep");
    holder->schedule(record(fired), 0.1f, "next");
    frames(1);  // the autorelease pool lets go of both nodes
    held->removeFromParent();
    held.reset();
    holder->unschedule("keep");
    frames(11);
    // The timer next to the cancelled one must be unharmed by the nested removal: 1 + 11 frames
    // reach its firings at 6 and 12. The held node's own timer would have been due at 6 as well.
    EXPECT_EQ(fired, (std::vector<unsigned long>{6, 12}));
    EXPECT_EQ(heldFired, 0);
}

TEST_F(SchedulerTest, TimersStopWithTheNodeAndInTheBackground) {
    std::vector<unsigned long> fired;
    Node* node = addNode();
    node->schedule(record(fired), 0.1f, "k");
    frames(3);
    node->pause();
    frames(30);
    node->resume();  // resumes halfway into its interval: due 3 frames later
    frames(3);
    director()->stopAnimation();
    frames(30);
    director()->startAnimation();
    frames(6);
    // Frames counted only while animating: the background frames do not exist for the game.
    EXPECT_EQ(fired, (std::vector<unsigned long>{36, 42}));
    EXPECT_EQ(director()->getTotalFrames(), 42u);
}

TEST_F(SchedulerTest, TimersOfANodeOutsideTheSceneWaitForItToEnter) {
    std::vector<unsigned long> fired;
    Node* node = Node::create();
    // The autorelease pool would free a node without a parent during the first frames; this
    // reference is given back once the scene holds the node.
    node->retain();
    node->scheduleOnce(record(fired), 0.1f, "k");
    frames(10);
    EXPECT_TRUE(fired.empty());
    scene()->addChild(node);
    node->release();
    frames(10);
    // The wait does not count towards the delay: the node enters after frame 10 and fires 6 frames
    // later.
    EXPECT_EQ(fired, (std::vector<unsigned long>{16}));
}

class Counter : public Node {
  public:
    static Counter* create() { return createAutoreleased<Counter>(); }
    void update(float dt) override {
        ++calls;
        total += dt;
    }
    int calls = 0;
    double total = 0;
};

TEST_F(SchedulerTest, PerFrameUpdateRunsEveryFrameWithItsDt) {
    Counter* counter = Counter::create();
    scene()->addChild(counter);
    counter->scheduleUpdate();
    frames(30);
    counter->unscheduleUpdate();
    frames(30);
    EXPECT_EQ(counter->calls, 30);
    // 30 frames of 1/60 s, with a small tolerance for the rounding of each dt.
    EXPECT_NEAR(counter->total, 0.5, 1e-6);
}

// A per-frame update follows its target's pause whether the pause came before or after it, and a
// target forgotten while paused leaves no pause behind for what is scheduled later at its address.
TEST_F(SchedulerTest, PerFrameUpdatesAndTimersKeepTheirTargetsPause) {
    Scheduler& scheduler = director()->getScheduler();
    // The address of target serves as a mere identity, since an int is no node.
    int target = 0, calls = 0, firings = 0;
    // Paused before anything is scheduled for it, so both the update and the timer have to pick up
    // a pause that already exists.
    scheduler.pauseTarget(&target);
    scheduler.scheduleUpdate(&target, 0, [&](float) { ++calls; });
    // Interval 0 fires once a frame, so firings must keep step with calls.
    scheduler.schedule([&](float) { ++firings; }, &target, 0, Scheduler::kRepeatForever, 0, "k");
    frames(3);
    scheduler.resumeTarget(&target);
    frames(2);
    scheduler.pauseTarget(&target);
    frames(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(firings, 2);

    // Forgotten while paused. The same address then starts afresh, and both counts move from 2 to
    // 3 in one frame.
    scheduler.forgetTarget(&target);
    scheduler.scheduleUpdate(&target, 0, [&](float) { ++calls; });
    scheduler.schedule([&](float) { ++firings; }, &target, 0, Scheduler::kRepeatForever, 0, "k");
    frames(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(firings, 3);
    // The callbacks refer to locals of this test, so they have to go before the test returns.
    scheduler.forgetTarget(&target);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityThenArrival) {
    std::vector<int> order;
    Scheduler& scheduler = director()->getScheduler();
    int targets[4];
    // The lowest priority runs first: -1, then the two at 0 in the order they were scheduled, then
    // 5, although that one was scheduled first.
    scheduler.scheduleUpdate(&targets[0], 5, [&](float) { order.push_back(0); });
    scheduler.scheduleUpdate(&targets[1], -1, [&](float) { order.push_back(1); });
    scheduler.scheduleUpdate(&targets[2], 0, [&](float) { order.push_back(2); });
    scheduler.scheduleUpdate(&targets[3], 0, [&](float) { order.push_back(3); });
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
    // The scheduler would otherwise keep callbacks that write to the local order vector.
    for (int& t : targets) scheduler.unscheduleUpdate(&t);
}

}  // namespace
