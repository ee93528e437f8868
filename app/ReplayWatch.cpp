/*
 * Lets a person or a script follow a running replay: keys pause, step and change the speed, a mark
 * with a progress bar lies over the scene, and without a window the script's commands run between
 * its waits. The driver calls afterFrame() after each frame, where pacing, pauses and waits are
 * handled. The player reports its steps through stepPlayed(), and ended_ marks the end of the
 * watch.
 */
#include "app/ReplayWatch.h"

#include <thread>

#include "app/App.h"
#include "app/Driver.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/KeyPress.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"

namespace dj {
namespace {

constexpr int kMaxSpeed = 8;
constexpr int kMarkZ = 1 << 20;  // over every screen and popup
constexpr float kBarHeight = 6, kMarkInset = 16;
const eng::Color4F kBarBack(0, 0, 0, 0.35f), kBarFill(1, 0.85f, 0.2f, 0.9f);
constexpr auto kPausedPoll = std::chrono::milliseconds(16);

}  // namespace

bool ReplayWatch::isWatchCommand(const std::string& name) {
    return name == "wait" || name == "screenshot" || name == "dump" || name == "quit";
}

// At least one step is assumed, as showMark() divides by the count. The hooks capture `this`, so
// the destructor has to take them out again. Without a window the commands up to the first wait
// run right here, before the replay's first step, and an empty script ends the watch at once.
ReplayWatch::ReplayWatch(App& app, const CommandTable& table, std::vector<ScriptLine> script, size_t steps)
    : app_(app), table_(table), script_(std::move(script)), steps_(std::max<size_t>(steps, 1)) {
    app_.takeAwayTouches();
    app_.setKeyFilter([this](const eng::KeyPress& press) { return key(press); });
    app_.driver().setAfterFrame([this] { afterFrame(); });
    due_ = std::chrono::steady_clock::now();
    if (!app_.hasWindow()) runScriptUntilWait();
}

ReplayWatch::~ReplayWatch() {
    app_.driver().setAfterFrame(nullptr);
    app_.setKeyFilter(nullptr);
    if (mark_) mark_->removeFromParent();
}

void ReplayWatch::stepPlayed(size_t done) {
    done_ = std::min(done, steps_);
    showMark();
    // Right lets the replay run to the end of one step; the pause takes hold in the next
    // afterFrame().
    if (stepping_) {
        stepping_ = false;
        paused_ = true;
    }
}

bool ReplayWatch::key(const eng::KeyPress& press) {
    const std::string& name = press.name;
    if (name == "Space") {
        paused_ = !paused_;
        stepping_ = false;
    } else if (name == "Right") {
        paused_ = false;
        stepping_ = true;
    } else if (name == "+" || name == "=" || name == "Keypad +") {
        // Doubling and halving within the limits gives the speeds 1, 2, 4 and 8.
        speed_ = std::min(speed_ * 2, kMaxSpeed);
    } else if (name == "-" || name == "Keypad -") {
        speed_ = std::max(speed_ / 2, 1);
    } else if (name == "Escape") {
        ended_ = true;
    }
    // Every key is the replay's: none goes to the game.
    return true;
}

void ReplayWatch::afterFrame() {
    ++frames_;
    if (!mark_ || eng::Director::getInstance()->getRunningScene() != markedScene_) showMark();
    if (!app_.hasWindow()) {
        if (waitFrames_ > 0 && --waitFrames_ == 0) runScriptUntilWait();
        return;
    }
    // At k times the speed, k frames are played for every one shown.
    if (frames_ % static_cast<unsigned long>(speed_) == 0) {
        // At speed 4 frames 4, 8 and 12 are shown, one frame's length apart, so the game runs four
        // times as fast.
        app_.presentFrame();
        due_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kFrameSeconds));
        const auto now = std::chrono::steady_clock::now();
        if (due_ > now)
            std::this_thread::sleep_for(due_ - now);
        else
            due_ = now;  // behind: catch up no further
    }
    // Staying in this loop holds up the driver, so no game frame is played during a pause.
    // Resetting due_ keeps the pause from counting as lateness.
    while (paused_ && !ended_ && !app_.isQuitRequested()) {
        app_.presentFrame();
        std::this_thread::sleep_for(kPausedPoll);
        due_ = std::chrono::steady_clock::now();
    }
    if (app_.isQuitRequested()) ended_ = true;
}

void ReplayWatch::runScriptUntilWait() {
    while (!ended_ && next_ < script_.size()) {
        const ScriptLine& line = script_[next_++];
        if (line.name == "wait") {
            waitFrames_ = Driver::framesFor(std::stod(line.args[0]));
            if (waitFrames_ > 0) return;
            continue;
        }
        const ScriptCommand* command = table_.find(line.name);
        if (line.name == "quit" || !command) {
            ended_ = true;
            return;
        }
        if (std::string error = command->run(line.args, app_); !error.empty()) {
            scriptError_ = ScriptError{line.number, line.name + ": " + error}.text();
            ended_ = true;
            return;
        }
    }
    // A last wait returns above, so the watch ends when that wait has passed, not when its line is
    // read.
    if (next_ >= script_.size()) ended_ = true;
}

void ReplayWatch::finish() {
    // The end screen stays in the window until Esc; a script's last waits still pass.
    while (!ended_ && (app_.hasWindow() || waitFrames_ > 0)) app_.driver().frames(1);
}

void ReplayWatch::showMark() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (!scene) return;
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size size = director->getVisibleSize();
    if (!mark_) {
        mark_ = eng::Node::create();
        if (eng::Label* label = eng::Label::createWithBMFont("Font15.fnt", "REPLAY")) {
            label->setName("replayMark");
            // Bottom left, over the banner strip, where no part of the game is.
            label->setAnchorPoint({0, 0});
            label->setPosition(origin + eng::Vec2(kMarkInset, kBarHeight + kMarkInset));
            mark_->addChild(label);
        }
        bar_ = eng::DrawNode::create();
        mark_->addChild(bar_.get());
    }
    // mark_ keeps the node while scenes change, and the node has to leave its old parent before it
    // can join the new scene.
    if (scene != markedScene_) {
        mark_->removeFromParent();
        scene->addChild(mark_.get(), kMarkZ);
        markedScene_ = scene;
    }
    bar_->clear();
    bar_->drawSolidRect(origin, origin + eng::Vec2(size.width, kBarHeight), kBarBack);
    // After 5 of 20 steps a view 640 wide has 160 filled.
    const float played = size.width * static_cast<float>(done_) / static_cast<float>(steps_);
    bar_->drawSolidRect(origin, origin + eng::Vec2(played, kBarHeight), kBarFill);
}

}  // namespace dj
