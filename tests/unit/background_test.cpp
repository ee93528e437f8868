/*
 * Checks the order in which background work happens when it runs on the main thread, where
 * frames(n) decides how far it gets. A job runs on one frame and its result arrives on the next,
 * so tests step frame by frame and look at the answers and the task queue's in-flight count
 * between steps. File writes are the exception: they are done before the call returns.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/Background.h"
#include "engine/platform/BackgroundJobs.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileWriter.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/render/Image.h"
#include "support/EngineTest.h"

namespace {

// Background work run inline, as the web build runs it: every job waits in the main-thread queue, so
// what a frame delivers no longer depends on how fast a worker was.
class InlineWorkTest : public EngineTest {
  protected:
    void SetUp() override {
        // Set before the base SetUp and cleared after its TearDown, so no part of a test's life
        // uses worker threads. The flag is global and would otherwise carry over into other tests.
        eng::background::setInline(true);
        EngineTest::SetUp();
    }
    void TearDown() override {
        eng::AudioEngine::end();
        eng::TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
        eng::background::setInline(false);
    }
};

TEST_F(InlineWorkTest, JobsRunOnTheNextFrameAndTheirResultsArriveOnTheOneAfterInRequestOrder) {
    // The picture is 4 pixels wide, which is where the 4 in the answer "a.png 4" comes from.
    ASSERT_TRUE(eng::FileUtils::getInstance().writeDataToFile(eng::Image(4, 2).encodePNG(), "a.png"));
    ASSERT_TRUE(eng::FileUtils::getInstance().writeStringToFile("x", "a.mp3"));
    eng::AudioEngine::init(true);
    std::vector<std::string> answers;
    eng::TextureCache::getInstance().addImageAsync("a.png", [&](eng::Texture2D* texture) {
        answers.push_back(texture ? "a.png " + std::to_string(texture->getPixelsWide()) : "a.png none");
    });
    eng::AudioEngine::preload("a.mp3", [&](bool ok) { answers.push_back(ok ? "a.mp3" : "a.mp3 none"); });
    eng::TextureCache::getInstance().addImageAsync("gone.png", [&](eng::Texture2D* texture) {
        answers.push_back(texture ? "gone.png" : "gone.png none");
    });
    eng::TaskQueue& queue = eng::Director::getInstance()->getTaskQueue();
    // Three requests but two jobs: the missing picture is never queued.
    EXPECT_EQ(queue.inFlight(), 2);
    frames(1);  // the jobs run, and post what they made
    EXPECT_EQ(answers, std::vector<std::string>{"gone.png none"}) << "a missing picture answers at once";
    // Results posted during a frame wait for the following one, hence the second step.
    frames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"gone.png none", "a.png 4", "a.mp3"}));
    EXPECT_EQ(queue.inFlight(), 0);
}

TEST_F(InlineWorkTest, AStoppedRunnerDropsTheJobsStillWaitingAndRunsTheNextOnes) {
    eng::BackgroundJobs jobs;
    std::vector<std::string> ran;
    // stop() must drop the job along with its completion, so neither string may show up.
    jobs.run([&] { ran.push_back("dropped"); }, [&] { ran.push_back("dropped done"); });
    jobs.stop();
    jobs.run([&] { ran.push_back("later"); }, [&] { ran.push_back("later done"); });
    // One frame for the job and one for its completion.
    frames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"later", "later done"}));
    EXPECT_EQ(eng::Director::getInstance()->getTaskQueue().inFlight(), 0);
}

TEST_F(InlineWorkTest, AFileIsWrittenBeforeTheHandOverReturns) {
    const std::string path = dataDir() + "file.txt";
    // With an hour given here and no frame run below, the text can be in the file only if write()
    // put it there itself.
    eng::FileWriter writer{std::chrono::hours(1)};
    for (const char* text : {"first", "second"}) {
        writer.write(path, text, false);
        std::ostringstream read;
        read << std::ifstream(path).rdbuf();
        EXPECT_EQ(read.str(), text);
    }
    EXPECT_FALSE(writer.hasWaiting());
    // Both writes go to the same path, and each is carried out rather than merged into one.
    EXPECT_EQ(writer.writes(), 2u);
}

}  // namespace
