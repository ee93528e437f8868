#include "engine/platform/Window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"

// The page's canvas as the window: a WebGL 2 context on "#canvas", which the page's style makes fill
// the page. The drawable is the canvas's CSS size at the device's pixel ratio; the Director fits the
// design into it with the hall background around it. One finger (the first touch) or the left mouse
// button is the game's finger; the page going hidden (or away) is the app going to the background.
namespace eng {
namespace {

constexpr const char* kCanvas = "#canvas";

// The page has one canvas, so one window: what its going away (pagehide) does to it.
std::function<void()> g_pageHidden;

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handleOf(void* context) {
    return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context));
}

// The key as the engine names it, from the DOM's `key` ("ArrowLeft", "Enter", " ", "m", "?").
std::optional<KeyPress> keyOf(const EmscriptenKeyboardEvent& e) {
    static const struct {
        const char* dom;
        const char* name;
    } kRenamed[] = {{"ArrowLeft", "Left"}, {"ArrowRight", "Right"}, {"ArrowUp", "Up"}, {"ArrowDown", "Down"},
                    {"Enter", "Return"},   {" ", "Space"},          {"Esc", "Escape"}};
    const char* name = e.key;
    for (const auto& r : kRenamed)
        if (!std::strcmp(e.key, r.dom)) name = r.name;
    std::optional<KeyPress> press = KeyPress::parse(name);
    if (!press || press->ctrl || press->alt || press->shift) return std::nullopt;
    press->ctrl = e.ctrlKey;
    press->alt = e.altKey;
    // Shift is kept only where the game tells it apart (Shift+Tab); a shifted letter is the same key.
    press->shift = press->name == "Tab" && e.shiftKey;
    return press;
}

bool isArrow(const std::string& name) {
    return name == "Left" || name == "Right" || name == "Up" || name == "Down";
}

}  // namespace

// The page is going away (a closed tab, a navigation, the back-forward cache): as hidden, the game
// goes to the background, which saves.
extern "C" EMSCRIPTEN_KEEPALIVE void dicejar_pagehide() {
    if (g_pageHidden) g_pageHidden();
}

std::unique_ptr<Window> Window::create(const Config& config, std::string* error) {
    std::unique_ptr<Window> window(new Window(config));
    if (!window->createContext(error)) return nullptr;
    // The page's own events, wired once for this window.
    Window* self = window.get();
    g_pageHidden = [self] {
        self->hidden_ = true;
        self->enterBackground();
    };
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, false,
                                   [](int, const EmscriptenUiEvent*, void* user) -> EM_BOOL {
                                       static_cast<Window*>(user)->handleEvent(nullptr);
                                       return false;
                                   });
    emscripten_set_visibilitychange_callback(
        self, false, [](int, const EmscriptenVisibilityChangeEvent* e, void* user) -> EM_BOOL {
            Window* w = static_cast<Window*>(user);
            w->hidden_ = e->hidden;
            if (e->hidden)
                w->enterBackground();
            else
                w->enterForeground();
            return false;
        });
    // JavaScript, laid out as JavaScript.
    // clang-format off
    EM_ASM(addEventListener('pagehide', function() { Module['_dicejar_pagehide'](); }););
    // clang-format on
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, false,
                                 [](int, const EmscriptenFocusEvent*, void* user) -> EM_BOOL {
                                     Window* w = static_cast<Window*>(user);
                                     w->mouseDown_ = false;
                                     w->finger_ = -1;
                                     w->input_->cancel();
                                     return false;
                                 });
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, false,
                                    [](int, const EmscriptenKeyboardEvent* e, void* user) -> EM_BOOL {
                                        Window* w = static_cast<Window*>(user);
                                        std::optional<KeyPress> press = keyOf(*e);
                                        // A held arrow walks the cursor; any other key acts once a press.
                                        if (!press || (e->repeat && !isArrow(press->name))) return false;
                                        if (w->callbacks_.keyPressed) w->callbacks_.keyPressed(*press);
                                        // The browser keeps its own shortcuts (ctrl+R, alt+Left).
                                        return !press->ctrl && !press->alt;
                                    });
    auto mouse = [](int type, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
        Window* w = static_cast<Window*>(user);
        const Vec2 at = w->toDesign(static_cast<float>(e->targetX), static_cast<float>(e->targetY));
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            // The bands beside the design hold nothing to touch.
            if (e->button != 0 || w->finger_ >= 0 || !Director::getInstance()->isInsideDesign(at))
                return false;
            w->mouseDown_ = true;
            w->input_->down(at);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            if (!w->mouseDown_) return false;
            w->input_->move(at);
        } else {
            if (e->button != 0 || !w->mouseDown_) return false;
            w->mouseDown_ = false;
            w->input_->up(at);
        }
        return true;
    };
    emscripten_set_mousedown_callback(kCanvas, self, false, mouse);
    emscripten_set_mousemove_callback(kCanvas, self, false, mouse);
    emscripten_set_mouseup_callback(kCanvas, self, false, mouse);
    // One finger, as on a phone: the first touch is the game's until it ends; the others are ignored.
    // Touches are taken whole (true: no scrolling, zooming or mouse events made from them).
    auto touch = [](int type, const EmscriptenTouchEvent* e, void* user) -> EM_BOOL {
        Window* w = static_cast<Window*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vec2 at = w->toDesign(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (w->finger_ >= 0 || w->mouseDown_ || !Director::getInstance()->isInsideDesign(at))
                    continue;
                w->finger_ = t.identifier;
                w->input_->down(at);
            } else if (t.identifier != w->finger_) {
                continue;
            } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                w->input_->move(at);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
                w->finger_ = -1;
                w->input_->up(at);
            } else {
                w->finger_ = -1;
                w->input_->cancel();
            }
        }
        return true;
    };
    emscripten_set_touchstart_callback(kCanvas, self, false, touch);
    emscripten_set_touchmove_callback(kCanvas, self, false, touch);
    emscripten_set_touchend_callback(kCanvas, self, false, touch);
    emscripten_set_touchcancel_callback(kCanvas, self, false, touch);
    window->handleEvent(nullptr);  // the first size
    return window;
}

Window::~Window() {
    input_->cancel();
    g_pageHidden = nullptr;
    for (const char* target : {EMSCRIPTEN_EVENT_TARGET_WINDOW, kCanvas}) {
        emscripten_set_keydown_callback(target, nullptr, false, nullptr);
        emscripten_set_mousedown_callback(target, nullptr, false, nullptr);
        emscripten_set_mousemove_callback(target, nullptr, false, nullptr);
        emscripten_set_mouseup_callback(target, nullptr, false, nullptr);
        emscripten_set_touchstart_callback(target, nullptr, false, nullptr);
        emscripten_set_touchmove_callback(target, nullptr, false, nullptr);
        emscripten_set_touchend_callback(target, nullptr, false, nullptr);
        emscripten_set_touchcancel_callback(target, nullptr, false, nullptr);
    }
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
    destroyContext();
}

bool Window::openContext(std::string* error) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = false;  // the game draws every pixel; the page shows through nowhere
    a.depth = config_.attributes.depth > 0;
    a.stencil = config_.attributes.stencil > 0;
    a.antialias = config_.attributes.samples > 0;
    a.premultipliedAlpha = true;
    a.preserveDrawingBuffer = false;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &a);
    if (context <= 0) {
        const std::string text = "this browser gives no WebGL 2 context";
        LOG_ERROR("window: %s", text.c_str());
        if (error) *error = text;
        return false;
    }
    emscripten_webgl_make_context_current(context);
    context_ = reinterpret_cast<void*>(static_cast<intptr_t>(context));
    return true;
}

void Window::closeContext() {
    emscripten_webgl_destroy_context(handleOf(context_));
}

// The browser shows what the animation frame drew when it returns.
void Window::swapBuffers() {}

// Events come by callback between animation frames; there is nothing to poll.
void Window::pollEvents() {}
void Window::waitEvents(int) {}

// A resize: the canvas's drawable follows its CSS size at the device's pixel ratio.
void Window::handleEvent(const void*) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    int oldWidth = 0, oldHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &oldWidth, &oldHeight);
    if (width != oldWidth || height != oldHeight) emscripten_set_canvas_element_size(kCanvas, width, height);
    Director::getInstance()->setFrameSize(getFrameSize());
}

void Window::setFullscreen(bool on) {
    if (on == isFullscreen()) return;
    const EMSCRIPTEN_RESULT result =
        on ? emscripten_request_fullscreen(kCanvas, false) : emscripten_exit_fullscreen();
    if (result != EMSCRIPTEN_RESULT_SUCCESS && result != EMSCRIPTEN_RESULT_DEFERRED)
        LOG_WARN("window: the page cannot %s fullscreen (%d)", on ? "enter" : "leave", result);
}

bool Window::isFullscreen() const {
    EmscriptenFullscreenChangeEvent state;
    return emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen;
}

// A page has no place on the desktop to remember.
Window::Placement Window::getPlacement() const {
    Placement p;
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    p.width = w;
    p.height = h;
    p.fullscreen = isFullscreen();
    return p;
}

Size Window::getFrameSize() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// CSS pixels of the canvas to design points.
Vec2 Window::toDesign(float cssX, float cssY) const {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const Size frame = getFrameSize();
    const float sx = cssWidth > 0 ? frame.width / static_cast<float>(cssWidth) : 1;
    const float sy = cssHeight > 0 ? frame.height / static_cast<float>(cssHeight) : 1;
    return Director::getInstance()->convertToDesign({cssX * sx, cssY * sy});
}

}  // namespace eng
