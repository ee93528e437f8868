#include "engine/core/Director.h"

#include "engine/core/Scene.h"
#include "engine/platform/Settings.h"

#include <algorithm>

namespace eng {
namespace {
Director* g_director = nullptr;
// Still points at the director after teardown, so leak checkers see its memory as reachable.
Director* volatile g_retired = nullptr;

// Destroys the director at exit while its managers are still whole.
struct DirectorHolder {
    ~DirectorHolder() {
        Director* d = g_director;
        if (!d) return;
        d->reset();
        g_retired = d;
        g_director = nullptr;
        // The director's memory is left to the process exit: nodes freed later may still ask for it.
    }
} g_holder;

}  // namespace

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<NullRenderer>()) {}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::peekInstance() {
    return g_director;
}

void Director::reset() {
    if (runningScene_) {
        Scene* scene = runningScene_.get();
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
    runningScene_.reset();
    nextScene_.reset();
    arranged_.reset();
    setOverlay(nullptr);
    AutoreleasePool::getInstance().clear();
    taskQueue_.drain();
    scheduler_ = std::make_unique<Scheduler>();
    actionManager_ = std::make_unique<ActionManager>();
    eventDispatcher_ = std::make_unique<EventDispatcher>();
    AutoreleasePool::getInstance().clear();
    endStatus_.reset();
    animating_ = true;
    totalTime_ = 0;
    totalFrames_ = 0;
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    runningScene_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (scene) nextScene_ = scene;
}

void Director::setOverlay(Node* overlay) {
    if (overlay == overlay_.get()) return;
    RefPtr<Node> old = overlay_;
    overlay_ = overlay;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (overlay_) overlay_->onEnter();
}

void Director::tick(float dt) {
    runFrame(dt, true);
}

void Director::tickUndrawn(float dt) {
    runFrame(dt, false);
}

void Director::runFrame(float dt, bool drawn) {
    taskQueue_.drain();
    if (animating_) {
        totalTime_ += dt;
        ++totalFrames_;
        scheduler_->update(dt);
        actionManager_->update(dt);
    }
    if (RefPtr<Node> overlay = overlay_) overlay->update(dt);
    if (nextScene_) {
        RefPtr<Scene> old = runningScene_;
        runningScene_ = nextScene_;
        nextScene_.reset();
        if (old) {
            old->onExit();
            old->cleanup();
        }
        runningScene_->onEnter();
    }
    if (animating_ || overlay_) {
        if (drawn)
            drawScene();
        else
            keepDrawOrder();
    }
    AutoreleasePool::getInstance().clear();
    // What the frame changed in the settings is handed to their writer once.
    Settings::getInstance().writeIfChanged();
}

void Director::drawScene() {
    // Nothing is drawn without a renderer or while no one sees the window: the walk of transforms
    // and draws is skipped.
    if (!renderer_->isWindowSeen()) {
        keepDrawOrder();
        return;
    }
    renderer_->beginFrame(frameRect_, clearColor_);
    if (runningScene_) runningScene_->visit(*renderer_, AffineTransform::identity());
    if (overlay_) overlay_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
}

void Director::keepDrawOrder() {
    // Every shown node's children in draw order, which lookups of the topmost button rely on. Only
    // a change since the last sort can leave them out of order.
    const Arranged now{runningScene_.get(), overlay_.get(), Node::treeChanges()};
    if (arranged_ == now) return;
    Node::sortShownChildren(runningScene_.get(), overlay_.get());
    arranged_ = now;
}

void Director::setFrameSize(const Size& pixels) {
    frameSize_ = pixels;
    applyResolution();
}

void Director::setDesignResolutionSize(float width, float height) {
    designSize_ = {width, height};
    applyResolution();
}

void Director::applyResolution() {
    if (frameSize_.width <= 0 || frameSize_.height <= 0 || designSize_.width <= 0 || designSize_.height <= 0)
        return;
    const float scale =
        std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
    const Size points{frameSize_.width / scale, frameSize_.height / scale};
    const Rect frame{(designSize_.width - points.width) / 2, (designSize_.height - points.height) / 2,
                     points.width, points.height};
    if (scale == scale_ && frame == frameRect_) return;
    scale_ = scale;
    frameRect_ = frame;
    eventDispatcher_->dispatchCustomEvent(kEventFrameResized);
}

Rect Director::getVisibleRect() const {
    const float x0 = std::max(0.0f, frameRect_.getMinX()), y0 = std::max(0.0f, frameRect_.getMinY());
    const float x1 = std::min(designSize_.width, frameRect_.getMaxX());
    const float y1 = std::min(designSize_.height, frameRect_.getMaxY());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vec2 Director::convertToDesign(const Vec2& framePixel) const {
    return {frameRect_.getMinX() + framePixel.x / scale_,
            frameRect_.getMinY() + (frameSize_.height - framePixel.y) / scale_};
}

bool Director::isInsideDesign(const Vec2& point) const {
    return Rect(0, 0, designSize_.width, designSize_.height).containsPoint(point);
}

}  // namespace eng
