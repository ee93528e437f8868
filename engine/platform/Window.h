#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "engine/platform/Application.h"
#include "engine/events/TouchInput.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

// The SDL window with its GLES 3.0 context (the buffers its configuration asks for) current on the
// main thread, and its input. Offscreen, the same GL path runs on
// SDL's offscreen video driver (EGL on Mesa) with no display at all. One window at a time.
//
// Input: the left mouse button, or the first finger on a touch screen, is the game's one finger;
// positions go to the TouchInput in design points. Focus loss cancels the finger. Minimising the
// window sends the app to the background and restoring it brings it back; closing it sends it to
// the background (if it is not there already) and then asks to quit. A resize gives the Director
// the new frame size, which reapplies its design resolution policy.
class Window {
public:
    struct Config {
        std::string title = "block";
        Size size{640, 1388};  // pixels
        bool offscreen = false;
        bool resizable = true;
        bool vsync = true;  // waits for the display on swap (not offscreen)
        ContextAttributes attributes;
    };
    struct Callbacks {
        std::function<void()> didEnterBackground;
        std::function<void()> willEnterForeground;
        std::function<void()> quitRequested;  // after didEnterBackground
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
    // Handles one event (what pollEvents does for each).
    void handleEvent(const SDL_Event& event);
    void swapBuffers();

    bool isQuitRequested() const { return quit_; }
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
    bool createContext(std::string* error);
    void destroyContext();
    void enterBackground();
    void enterForeground();
    // Window coordinates (points of the desktop) to design points.
    Vec2 toDesign(float windowX, float windowY) const;

    Config config_;
    Callbacks callbacks_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    TouchInput ownInput_;
    TouchInput* input_ = &ownInput_;
    bool mouseDown_ = false;
    long long finger_ = -1;  // the finger that is the game's finger, -1 when none
    bool background_ = false;
    bool minimized_ = false;
    bool quit_ = false;
};

}  // namespace eng
