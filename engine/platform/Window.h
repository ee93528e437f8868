#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Types.h"
#include "engine/events/KeyPress.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Application.h"

namespace eng {

// The window with its GLES 3.0 context (the buffers its configuration asks for) current on the main
// thread, and its input. Each platform has its backend: sdl/ on the desktop (offscreen, the same GL
// path runs on SDL's offscreen video driver, EGL on Mesa, with no display at all), web/ in the
// browser (a WebGL 2 canvas that fills the page). One window at a time.
//
// Input: the left mouse button, or the first finger on a touch screen, is the game's one finger;
// positions go to the TouchInput in design points. Focus loss cancels the finger. Minimising the
// window sends the app to the background and restoring it brings it back; closing it sends it to
// the background (if it is not there already) and then asks to quit. A resize gives the Director
// the new frame size, which fits the design again. Keys go to the keyPressed callback.
class Window {
  public:
    // Where the window is on the desktop and how large, in the desktop's points.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool fullscreen = false;
    };
    struct Config {
        std::string title;
        // A square PNG shown as the window's icon ("" or unreadable: the system's own, logged).
        std::string iconFile;
        // Points; 0 x 0: the largest size of `shape` whose height is 90 % of the usable display's.
        Size size{640, 1388};
        Size shape{640, 1388};
        Size minimumSize{0, 0};
        // Where the last run left the window; used only when it still lies on a display.
        std::optional<Placement> placement;
        bool offscreen = false;
        bool resizable = true;
        bool vsync = true;  // waits for the display on swap (not offscreen)
        ContextAttributes attributes;
    };
    struct Callbacks {
        std::function<void()> didEnterBackground;
        std::function<void()> willEnterForeground;
        std::function<void()> quitRequested;  // after didEnterBackground
        std::function<void(const KeyPress&)> keyPressed;
    };

    // The window with its context current and GLContext attached, or null with the reason in
    // `error` (and one log line) when SDL, the window or the context cannot be made.
    static std::unique_ptr<Window> create(const Config& config, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    // Where the finger goes (the driver's, to share one finger with scripts); null: the window's own.
    void setTouchInput(TouchInput* input) { input_ = input ? input : &ownInput_; }
    TouchInput& touchInput() { return *input_; }

    // Handles every pending event.
    void pollEvents();
    // Sleeps until an event comes, at most `milliseconds`, then handles every pending event.
    void waitEvents(int milliseconds);
    // Shows the frames drawn since the last call: only the pixels they changed where the backend
    // can show part of the back buffer, else the whole back buffer, swapped.
    void swapBuffers();

    bool isQuitRequested() const { return quit_; }
    // As closing the window.
    void requestQuit();
    // Desktop fullscreen: the window covers its display without changing the display's mode.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    // Minimised or hidden: nothing it draws can be seen.
    bool isIdle() const { return minimized_ || hidden_; }
    // Where the window is now; its size is the one it has outside fullscreen.
    Placement getPlacement() const;
    bool isInBackground() const { return background_; }
    bool isOffscreen() const { return config_.offscreen; }
    // The drawable size in pixels.
    Size getFrameSize() const;

    // Destroys the GL context and makes a new one: every texture, program and render target is
    // rebuilt, then kEventRendererRecreated is dispatched. False (logged) when no new context can
    // be made; drawing then stays off.
    bool recreateContext();

  private:
    explicit Window(const Config& config) : config_(config) {}
    // A context made current (the GL layer told), and one let go (what is queued drawn first).
    bool createContext(std::string* error);
    void destroyContext();
    // The backend's own part of either: a context made current in context_, or context_ deleted.
    bool openContext(std::string* error);
    void closeContext();
    void enterBackground();
    void enterForeground();
    // Keeps the window's place and size while it is neither fullscreen, maximised nor minimised.
    void rememberRestored();
    // Window coordinates (points of the desktop) to design points.
    Vec2 toDesign(float windowX, float windowY) const;
    // One event of the backend's own kind (what pollEvents does for each).
    void handleEvent(const void* native);

    Config config_;
    Callbacks callbacks_;
    void* window_ = nullptr;   // the backend's own window (an SDL_Window on the desktop)
    void* context_ = nullptr;  // and its GL context
    // Copies pixels of the back buffer (x, y, width, height from the bottom left) to the screen,
    // keeping the back buffer as it is; empty when the backend has no such copy.
    std::function<void(int, int, int, int)> showPart_;
    bool videoStarted_ = false;
    TouchInput ownInput_;
    TouchInput* input_ = &ownInput_;
    bool mouseDown_ = false;
    long long finger_ = -1;  // the finger that is the game's finger, -1 when none
    bool background_ = false;
    bool minimized_ = false;
    bool hidden_ = false;
    bool quit_ = false;
    Placement restored_;  // outside fullscreen and maximised
};

}  // namespace eng
