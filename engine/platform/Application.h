#pragma once
#include <optional>
#include <string>

#include "engine/core/Types.h"

namespace eng {

// How the process was asked to run, set once by the launcher before the application starts. The
// game, the desktop host and the engine's services read it; nothing changes it afterwards.
struct RunConfig {
    enum class RenderMode {
        Window,    // a desktop window in real time
        Headless,  // offscreen drawing in virtual time
        NoRender,  // logic only, no GL at all, virtual time
    };
    // How the desktop host's ad cards answer.
    enum class Ads { Reward, NoReward, Off };

    RenderMode renderMode = RenderMode::Window;
    std::optional<Ads> ads;     // unset: the cards wait for the player
    bool mute = false;          // no sound device is opened
    bool banner = false;        // the host shows its placeholder banner strip
    std::string scene;          // a scene file to show alone instead of the game ("" = the game)
    Size frameSize{640, 1388};  // window or offscreen frame, pixels
    std::string dataDir;        // the writable folder
    std::string resourcesDir;   // the resources root

    bool isVirtualTime() const { return renderMode != RenderMode::Window; }

    static RunConfig& getInstance();
};

// The exit status of a run whose application could not start (see Director::end).
inline constexpr int kExitCannotStart = 1;

// The sizes, in bits, the application asks of its view's drawing buffers; samples 0 means no
// multisampling.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int samples = 0;
};

// The application the engine runs: the launcher calls it when it has started and when it leaves or
// re-enters the foreground. The handlers do the engine's part themselves (stopping and restarting
// the animation), in the order the application needs.
class AppDelegate {
  public:
    virtual ~AppDelegate() = default;
    // Asked once, before the view is made.
    virtual ContextAttributes contextAttributes() const { return {}; }
    // False when the application cannot start; the launcher then exits.
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
};

}  // namespace eng
