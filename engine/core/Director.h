#pragma once
#include <memory>
#include <optional>

#include "engine/actions/ActionManager.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Types.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/TaskQueue.h"
#include "engine/render/Renderer.h"

namespace eng {

class Node;
class Scene;

// Sent through the Director's event dispatcher when the frame's size changed the fit of the design.
inline constexpr const char* kEventFrameResized = "event_frame_resized";

// Owns the clock of the game: each frame drains the main-thread queue, runs timers, then actions,
// switches scene if asked, draws, and empties the autorelease pool.
class Director {
  public:
    static Director* getInstance();
    static Director* peekInstance();  // null once destroyed (during static teardown)
    // Drops the scene and every timer, action and listener; keeps the view settings.
    void reset();

    Scheduler& getScheduler() { return *scheduler_; }
    ActionManager& getActionManager() { return *actionManager_; }
    EventDispatcher& getEventDispatcher() { return *eventDispatcher_; }
    TaskQueue& getTaskQueue() { return taskQueue_; }
    Renderer& getRenderer() { return *renderer_; }
    void setRenderer(std::unique_ptr<Renderer> renderer);
    // A run that will never draw (no window, no screenshot): what is only seen, such as particles,
    // need not be worked out, only how long it lasts.
    void setNeverDrawn(bool never) { neverDrawn_ = never; }
    bool isNeverDrawn() const { return neverDrawn_; }

    void runWithScene(Scene* scene);
    // Takes effect at the end of the current frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The application cannot go on (say, its main scene could not be built): the launcher ends the
    // run with this exit status once the current frame or command is done.
    void end(int exitStatus) { endStatus_ = exitStatus; }
    std::optional<int> getEndStatus() const { return endStatus_; }

    // A tree the launcher shows over every scene (a system layer, not part of the application):
    // drawn after the running scene and asked for touches before any other listener. It draws on
    // every frame, also while the animation is stopped, and keeps its own time: its update(dt)
    // runs every frame; its actions and timers stop with the Director's. Retained; null removes it.
    void setOverlay(Node* overlay);
    Node* getOverlay() const { return overlay_.get(); }

    // One frame of dt seconds. While stopped (in background) no timer or action advances, and the
    // frame is drawn only when there is an overlay to show over the still scene.
    void tick(float dt);
    // One frame that nobody will see drawn (a window catching up after a stall shows only the
    // last): it keeps the shown nodes in draw order, as an unseen window's frame does.
    void tickUndrawn(float dt);
    void drawScene();
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    double getTotalTime() const { return totalTime_; }
    unsigned long getTotalFrames() const { return totalFrames_; }
    void setDepthTest(bool on) { depthTest_ = on; }
    bool isDepthTest() const { return depthTest_; }
    void setClearColor(const Color4F& c) { clearColor_ = c; }
    const Color4F& getClearColor() const { return clearColor_; }

    // View: frame size in pixels, design size in points. The whole design is scaled to fit inside
    // the frame and centred; the frame's space beside or above it shows whatever the scene draws
    // outside the design. Every change of either size fits the design again.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height);
    const Size& getDesignResolutionSize() const { return designSize_; }
    const Size& getWinSize() const { return designSize_; }
    Size getVisibleSize() const { return getVisibleRect().size; }
    Vec2 getVisibleOrigin() const { return getVisibleRect().origin; }
    // The part of the design inside the frame, in design points.
    Rect getVisibleRect() const;
    // The whole frame in design points: the design's rectangle and the margins around it.
    Rect getFrameRect() const { return frameRect_; }
    // Frame pixels per design point.
    float getContentScale() const { return scale_; }
    // Frame pixel (origin top-left, y down) to design point (origin bottom-left, y up).
    Vec2 convertToDesign(const Vec2& framePixel) const;
    bool isInsideDesign(const Vec2& point) const;

  private:
    Director();
    void applyResolution();
    void runFrame(float dt, bool drawn);
    // What a visit leaves behind besides the picture.
    void keepDrawOrder();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> renderer_;
    TaskQueue taskQueue_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    RefPtr<Node> overlay_;
    // What the last logic-only sort covered: the scene, the overlay and the tree as it had changed by then.
    struct Arranged {
        const Node* scene = nullptr;
        const Node* overlay = nullptr;
        unsigned long treeChanges = 0;
        bool operator==(const Arranged&) const = default;
    };
    std::optional<Arranged> arranged_;

    std::optional<int> endStatus_;
    bool animating_ = true;
    bool depthTest_ = true;
    bool neverDrawn_ = false;
    double animationInterval_ = 1.0 / 60;
    double totalTime_ = 0;
    unsigned long totalFrames_ = 0;
    Color4F clearColor_{0, 0, 0, 1};

    Size frameSize_{640, 1388};
    Size designSize_{640, 1388};
    Rect frameRect_{0, 0, 640, 1388};
    float scale_ = 1;
};

}  // namespace eng
