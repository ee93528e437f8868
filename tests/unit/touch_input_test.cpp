/*
 * Checks how single-finger touches become listener calls, and that the test kit itself can be
 * relied on. The touch tests send touches either through a TouchInput of their own or through the
 * kit's helpers, and a listener in the fixture writes each call to a log that is compared as text.
 * Two more tests check that the kit gives a fresh engine with a clock driven by frames. The last
 * two run the driver's wait for background work, which depends on the queue's count of work in
 * flight.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Settings.h"
#include "support/EngineTest.h"

namespace {

class TouchInputTest : public EngineTest {
  protected:
    // Returning true from onTouchBegan takes the touch, so its later moves and its end come to
    // this listener too. Tests may replace a single handler afterwards; the others go on logging.
    void SetUp() override {
        EngineTest::SetUp();
        listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            log.push_back("began " + where(t));
            return true;
        };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event*) { log.push_back("moved " + where(t)); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { log.push_back("ended " + where(t)); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event*) {
            log.push_back("cancelled " + where(t));
        };
        eng::Director::getInstance()->getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    }
    // Coordinates are cut to whole numbers, so the tests use points without fractions.
    static std::string where(eng::Touch* t) {
        return std::to_string(static_cast<int>(t->getLocation().x)) + "," +
               std::to_string(static_cast<int>(t->getLocation().y));
    }
    eng::EventListenerTouchOneByOne* listener = nullptr;
    std::vector<std::string> log;
};

TEST_F(TouchInputTest, OneFingerAtATime) {
    eng::TouchInput input;
    // Without a finger down, these three return false and leave no entry in the log.
    EXPECT_FALSE(input.move({1, 1}));
    EXPECT_FALSE(input.up({1, 1}));
    EXPECT_FALSE(input.cancel());
    EXPECT_TRUE(input.down({10, 20}));
    EXPECT_FALSE(input.down({30, 40})) << "a second finger is ignored";
    EXPECT_TRUE(input.move({11, 21}));
    EXPECT_TRUE(input.up({12, 22}));
    EXPECT_FALSE(input.isDown());
    // The last point is still known after the finger is up. cancel() takes no point either, and
    // reports the last one, 5,5.
    EXPECT_EQ(input.location(), eng::Vec2(12, 22));
    EXPECT_TRUE(input.down({5, 5}));
    EXPECT_TRUE(input.cancel());
    EXPECT_EQ(log, (std::vector<std::string>{"began 10,20", "moved 11,21", "ended 12,22", "began 5,5",
                                             "cancelled 5,5"}));
}

TEST_F(TouchInputTest, TouchCarriesItsHistory) {
    eng::Vec2 start, previous;
    listener->onTouchEnded = [&](eng::Touch* t, eng::Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
    };
    touchDown({1, 2});
    touchMove({3, 4});
    touchUp({5, 6});
    EXPECT_EQ(start, eng::Vec2(1, 2));
    // At the end the previous point is that of the last move, not the start.
    EXPECT_EQ(previous, eng::Vec2(3, 4));
}

TEST_F(TouchInputTest, HandlerMayStartTheNextTouchWhenOneEnds) {
    eng::TouchInput input;
    bool again = true;
    listener->onTouchEnded = [&](eng::Touch*, eng::Event*) {
        // Lets only the first end start another touch. For down() to succeed in here, up() must
        // have let go of the old touch before it calls the handler, and it must not clear the new
        // one afterwards.
        if (again) {
            again = false;
            EXPECT_TRUE(input.down({7, 7}));
        }
    };
    input.down({1, 1});
    input.up({2, 2});
    EXPECT_TRUE(input.isDown());
    input.cancel();
}

TEST_F(TouchInputTest, FinishingTheTouchInsideItsMoveIsSafe) {
    eng::TouchInput input;
    listener->onTouchMoved = [&](eng::Touch*, eng::Event*) { input.cancel(); };
    input.down({1, 1});
    input.move({2, 2});
    EXPECT_FALSE(input.isDown());
    // The new point is stored before the handler runs, so the cancel inside the move reports 2,2
    // and not 1,1.
    EXPECT_EQ(log.back(), "cancelled 2,2");
}

TEST_F(TouchInputTest, KitTapsAndDrags) {
    tap({50, 60});
    // At 60 frames a second 0.05 s is 3 frames, so each moves the finger 30 / 3 = 10. The tap runs
    // no frame, which leaves the total at 3.
    drag({0, 0}, {30, 0}, 0.05);  // 3 frames
    EXPECT_EQ(log, (std::vector<std::string>{"began 50,60", "ended 50,60", "began 0,0", "moved 10,0",
                                             "moved 20,0", "moved 30,0", "ended 30,0"}));
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 3u);
}

TEST_F(EngineTest, KitGivesAFreshEngine) {
    eng::Director* director = eng::Director::getInstance();
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(director->getRunningScene(), scene());
    EXPECT_TRUE(director->getRenderer().isNull());
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(dataDir()));
    EXPECT_EQ(eng::Settings::getInstance().getIntegerForKey("left-by-another-test", -1), -1);
    // Left behind on purpose for the next test, which must read the default -1 again.
    eng::Settings::getInstance().setIntegerForKey("left-by-another-test", 1);

    EXPECT_EQ(eng::WallClock::get().nowSeconds(), kStartTime);
    advance(0.2);
    EXPECT_EQ(director->getTotalFrames(), 12u);
    // Less than half a frame runs none, and the next step of just over half a frame runs the
    // thirteenth.
    advance(1.0 / 120 - 1e-4);  // just under half a frame
    EXPECT_EQ(director->getTotalFrames(), 12u);
    advance(1.0 / 120 + 1e-4);
    EXPECT_EQ(director->getTotalFrames(), 13u);
    // 12 + 1 + 47 = 60 frames, exactly one second on the clock.
    frames(47);
    EXPECT_EQ(eng::WallClock::get().nowSeconds(), kStartTime + 1) << "the clock follows game time";

    bool heard = false;
    std::string text;
    director->getEventDispatcher().addCustomEventListener("ping", [&](eng::EventCustom* e) {
        heard = true;
        text = e->getText();
    });
    dispatch("ping", "42");
    EXPECT_TRUE(heard);
    EXPECT_EQ(text, "42");
}

// Run after the one above in the same process: nothing it changed is left.
TEST_F(EngineTest, KitGivesAFreshEngineAgain) {
    EXPECT_EQ(eng::Settings::getInstance().getIntegerForKey("left-by-another-test", -1), -1);
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 0u);
    EXPECT_EQ(eng::WallClock::get().nowSeconds(), kStartTime);
}

// Adds nothing to EngineTest; it only gives the driver tests a suite name of their own.
class DriverTest : public EngineTest {};

TEST_F(DriverTest, DeliversWorkerResultsOnTheMainThread) {
    eng::TaskQueue& queue = eng::Director::getInstance()->getTaskQueue();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    // The worker posts its result only once the driver has drained a first task, so the driver is
    // surely waiting for it.
    std::promise<void> driverWaits;
    std::future<void> drained = driverWaits.get_future();
    queue.beginWork();
    queue.post([&] { driverWaits.set_value(); });
    std::thread worker([&] {
        drained.wait();
        queue.post([&] {
            ranOn = std::this_thread::get_id();
            // A delivered result that starts more work is waited for as well.
            queue.beginWork();
            // The inner work ends only in this second task, so the count stays above zero until it
            // has run. A driver that stopped after the first result would leave inFlight() at 1.
            queue.post([&] { queue.endWork(); });
        });
        // Called after the post, so the count cannot drop to zero before the result is in the
        // queue.
        queue.endWork();
    });
    dj::Driver driver;
    EXPECT_TRUE(driver.deliverBackgroundWork(std::chrono::seconds(5)));
    // The join has to follow the delivery: the worker waits for a task that only the driver runs,
    // so joining first would hang.
    worker.join();
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(queue.inFlight(), 0);
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 0u) << "delivering runs no frame";
}

TEST_F(DriverTest, GivesUpOnWorkThatNeverEnds) {
    eng::TaskQueue& queue = eng::Director::getInstance()->getTaskQueue();
    queue.beginWork();
    dj::Driver driver;
    EXPECT_FALSE(driver.deliverBackgroundWork(std::chrono::milliseconds(20)));
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 0u);
    // Balances beginWork(), since the queue belongs to the Director and not to this test.
    queue.endWork();
}

}  // namespace
