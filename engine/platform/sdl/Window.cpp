#include "engine/platform/Window.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace eng {
namespace {

SDL_Window* sdl(void* window) {
    return static_cast<SDL_Window*>(window);
}

bool fail(std::string* error, const std::string& what) {
    std::string text = what + ": " + SDL_GetError();
    LOG_ERROR("window: %s", text.c_str());
    if (error) *error = text;
    return false;
}

// The attributes the application asks for its view.
void requestContextAttributes(const ContextAttributes& a) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// The placement lies on a display: its title bar can be reached.
bool onSomeDisplay(const Window::Placement& p) {
    const SDL_Rect wanted{p.x, p.y, p.width, p.height};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect usable, common;
        if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && SDL_IntersectRect(&wanted, &usable, &common) &&
            common.w >= 64 && common.h >= 32)
            return true;
    }
    return false;
}

void setIcon(SDL_Window* window, const std::string& file) {
    if (file.empty()) return;
    std::string why = "cannot be read";
    std::optional<Image> icon;
    if (auto bytes = FileUtils::getInstance().getDataFromFile(file)) icon = Image::decode(*bytes, &why);
    if (!icon) {
        LOG_WARN("window: the icon %s %s; the system's own shows", file.c_str(), why.c_str());
        return;
    }
    Image straight = icon->straightened();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), straight.width(), straight.height(), 32,
                                           straight.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LOG_WARN("window: no icon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// The window's place and size into `p`, unless it is fullscreen, maximised or minimised. The window
// manager puts a new window's frame where it is asked to, while the position read back is the
// client area's: the place kept is the frame's, so the next run opens where this one was instead
// of a title bar lower.
void readPlacement(SDL_Window* window, Window::Placement& p) {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.width, &p.height);
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
        p.x -= left;
        p.y -= top;
    }
}

// The key as the game names it: shift+'/' is '?', the keypad's Enter is Return.
std::optional<KeyPress> keyOf(const SDL_KeyboardEvent& key) {
    SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_SLASH && (key.keysym.mod & KMOD_SHIFT)) code = SDLK_QUESTION;
    if (code == SDLK_KP_ENTER) code = SDLK_RETURN;
    const char* name = SDL_GetKeyName(code);
    // Keys the engine has no name for (shift, the keypad's signs) are not the game's.
    std::optional<KeyPress> press = KeyPress::parse(name ? name : "");
    if (!press || press->ctrl || press->alt) return std::nullopt;
    press->ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    press->alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Shift is kept only where the game tells it apart; a shifted letter is the same key.
    press->shift = code == SDLK_TAB && (key.keysym.mod & KMOD_SHIFT) != 0;
    return press;
}

bool isArrow(SDL_Keycode key) {
    return key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN;
}

// The largest size of that shape whose height is 90 % of the first display's usable area.
Size defaultSize(const Size& shape) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return shape;
    float height = usable.h * 0.9f, width = height * shape.width / shape.height;
    if (width > usable.w * 0.9f) {
        width = usable.w * 0.9f;
        height = width * shape.height / shape.width;
    }
    return {std::floor(width), std::floor(height)};
}

// `word` is one of the space-separated words of `list`.
bool listsWord(const char* list, const char* word) {
    const size_t length = std::strlen(word);
    for (const char* at = list; at && (at = std::strstr(at, word)); at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

// On X11 through GLX, where the driver copies part of the back buffer to the window
// (GLX_MESA_copy_sub_buffer, as Mesa's do): a frame that changed a little is shown by copying
// only that, and the back buffer keeps the frame for the next one to draw over. Empty elsewhere
// (EGL, Wayland, other drivers): frames are swapped whole. GLX is looked up in the library SDL
// has loaded for it, so nothing is called that the process has not already got.
std::function<void(int, int, int, int)> findPartialCopy() {
    void* glx = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!glx) return {};
    using Getter = void* (*)();
    using Drawable = unsigned long (*)();
    using QueryContext = int (*)(void*, void*, int, int*);
    using Extensions = const char* (*)(void*, int);
    using CopySub = void (*)(void*, unsigned long, int, int, int, int);
    auto currentContext = reinterpret_cast<Getter>(dlsym(glx, "glXGetCurrentContext"));
    auto currentDisplay = reinterpret_cast<Getter>(dlsym(glx, "glXGetCurrentDisplay"));
    auto currentDrawable = reinterpret_cast<Drawable>(dlsym(glx, "glXGetCurrentDrawable"));
    auto queryContext = reinterpret_cast<QueryContext>(dlsym(glx, "glXQueryContext"));
    auto extensions = reinterpret_cast<Extensions>(dlsym(glx, "glXQueryExtensionsString"));
    dlclose(glx);  // SDL holds the library for as long as the context lives
    if (!currentContext || !currentDisplay || !currentDrawable || !queryContext || !extensions) return {};
    void* context = currentContext();
    void* display = currentDisplay();
    if (!context || !display) return {};
    constexpr int kGlxScreen = 0x800C;
    int screen = 0;
    if (queryContext(display, context, kGlxScreen, &screen) != 0) return {};
    if (!listsWord(extensions(display, screen), "GLX_MESA_copy_sub_buffer")) return {};
    auto copy = reinterpret_cast<CopySub>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    const unsigned long drawable = currentDrawable();
    if (!copy || !drawable) return {};
    return [copy, display, drawable](int x, int y, int width, int height) {
        copy(display, drawable, x, y, width, height);
    };
}

}  // namespace

std::unique_ptr<Window> Window::create(const Config& config, std::string* error) {
    std::unique_ptr<Window> window(new Window(config));
    if (config.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fail(error, "cannot start SDL video");
        return nullptr;
    }
    window->videoStarted_ = true;
    requestContextAttributes(config.attributes);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.offscreen) flags |= SDL_WINDOW_HIDDEN;
    Size size = config.size.width > 0 && config.size.height > 0 ? config.size : defaultSize(config.shape);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    const bool placed = config.placement && !config.offscreen && onSomeDisplay(*config.placement);
    if (placed) {
        x = config.placement->x;
        y = config.placement->y;
        size = {static_cast<float>(config.placement->width), static_cast<float>(config.placement->height)};
    } else if (config.placement) {
        LOG_INFO("window: the last placement lies on no display; centred instead");
    }
    window->window_ = SDL_CreateWindow(config.title.c_str(), x, y, static_cast<int>(size.width),
                                       static_cast<int>(size.height), flags);
    if (!sdl(window->window_)) {
        fail(error, "cannot open a window");
        return nullptr;
    }
    setIcon(sdl(window->window_), config.iconFile);
    if (config.minimumSize.width > 0 && config.minimumSize.height > 0)
        SDL_SetWindowMinimumSize(sdl(window->window_), static_cast<int>(config.minimumSize.width),
                                 static_cast<int>(config.minimumSize.height));
    window->rememberRestored();
    if (placed && config.placement->fullscreen) window->setFullscreen(true);
    if (!window->createContext(error)) return nullptr;
    Director::getInstance()->setFrameSize(window->getFrameSize());
    return window;
}

Window::~Window() {
    input_->cancel();
    destroyContext();
    if (sdl(window_)) SDL_DestroyWindow(sdl(window_));
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::openContext(std::string* error) {
    requestContextAttributes(config_.attributes);
    context_ = SDL_GL_CreateContext(sdl(window_));
    if (!context_) return fail(error, "cannot create a GLES 3.0 context");
    if (SDL_GL_MakeCurrent(sdl(window_), context_) != 0) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return fail(error, "cannot make the GL context current");
    }
    SDL_GL_SetSwapInterval(config_.vsync && !config_.offscreen ? 1 : 0);
    if (!config_.offscreen) showPart_ = findPartialCopy();
    return true;
}

void Window::closeContext() {
    showPart_ = nullptr;
    SDL_GL_MakeCurrent(sdl(window_), nullptr);
    SDL_GL_DeleteContext(context_);
}

void Window::swapBuffers() {
    if (!context_) return;
    Renderer& renderer = Director::getInstance()->getRenderer();
    const std::optional<PixelArea> change = renderer.takeWindowChange();
    if (!showPart_) {
        SDL_GL_SwapWindow(sdl(window_));
        renderer.windowShown(false);
        return;
    }
    // Whole frames are copied too: after a swap the next frame would have to be drawn whole again.
    const Size frame = getFrameSize();
    const PixelArea area =
        change.value_or(PixelArea{0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height)});
    if (area.width > 0 && area.height > 0) showPart_(area.x, area.y, area.width, area.height);
    renderer.windowShown(true);
}

Size Window::getFrameSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl(window_), &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(sdl(window_), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::toDesign(float windowX, float windowY) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl(window_), &ww, &wh);
    const Size frame = getFrameSize();
    const float sx = ww > 0 ? frame.width / ww : 1, sy = wh > 0 ? frame.height / wh : 1;
    return Director::getInstance()->convertToDesign({windowX * sx, windowY * sy});
}

void Window::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(&event);
}

void Window::waitEvents(int milliseconds) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds)) handleEvent(&event);
    pollEvents();
}

void Window::setFullscreen(bool on) {
    if (on == isFullscreen()) return;
    if (SDL_SetWindowFullscreen(sdl(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LOG_WARN("window: cannot %s fullscreen: %s", on ? "enter" : "leave", SDL_GetError());
    // The frame changes size; the resize event follows.
}

bool Window::isFullscreen() const {
    return (SDL_GetWindowFlags(sdl(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

Window::Placement Window::getPlacement() const {
    Placement p = restored_;
    // Read again: the window manager may have framed the window after it last moved.
    readPlacement(sdl(window_), p);
    p.fullscreen = isFullscreen();
    return p;
}

void Window::rememberRestored() {
    readPlacement(sdl(window_), restored_);
}

void Window::handleEvent(const void* native) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(native);
    switch (event.type) {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_KEYDOWN:
            // A held arrow walks the cursor; any other key acts once a press.
            if (event.key.repeat && !isArrow(event.key.keysym.sym)) break;
            if (std::optional<KeyPress> press = keyOf(event.key); press && callbacks_.keyPressed)
                callbacks_.keyPressed(*press);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Director::getInstance()->setFrameSize(getFrameSize());
                    Director::getInstance()->getRenderer().redrawWindow();
                    rememberRestored();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    rememberRestored();
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    Director::getInstance()->getRenderer().redrawWindow();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // Uncovered: what the last frame put there is gone.
                    Director::getInstance()->getRenderer().redrawWindow();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // Also sent when a maximised window returns to its size: only a restore from
                    // the task bar brings the app back.
                    Director::getInstance()->getRenderer().redrawWindow();
                    if (minimized_) {
                        minimized_ = false;
                        enterForeground();
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    mouseDown_ = false;
                    finger_ = -1;
                    input_->cancel();
                    break;
                default:
                    break;
            }
            break;
        // Touches arrive as finger events; the mouse events SDL also makes from them are dropped.
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                finger_ >= 0)
                break;
            const Vec2 at = toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            // The bands beside the design hold nothing to touch.
            if (!Director::getInstance()->isInsideDesign(at)) break;
            mouseDown_ = true;
            input_->down(at);
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            input_->move(toDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            input_->up(toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (event.type == SDL_FINGERDOWN ? finger_ >= 0 || mouseDown_ : f.fingerId != finger_) break;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(sdl(window_), &ww, &wh);
            const Vec2 at = toDesign(f.x * ww, f.y * wh);  // finger positions are fractions of the window
            if (event.type == SDL_FINGERDOWN) {
                if (!Director::getInstance()->isInsideDesign(at)) break;
                finger_ = f.fingerId;
                input_->down(at);
            } else if (event.type == SDL_FINGERMOTION) {
                input_->move(at);
            } else {
                finger_ = -1;
                input_->up(at);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace eng
