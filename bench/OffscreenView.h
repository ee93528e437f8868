#pragma once
#include <memory>

#include "engine/core/Director.h"
#include "engine/platform/Window.h"
#include "engine/render/gl/GLRenderer.h"

// Offscreen GL drawing for a benchmark (headless EGL on Mesa): the window with its context current and
// the Director drawing through the GL renderer. At the end the scene and the renderer go first, while
// the context they use is still alive.
class OffscreenView {
  public:
    explicit OffscreenView(eng::Window::Config config = {}) {
        config.offscreen = true;
        window_ = eng::Window::create(config);
        if (window_) eng::Director::getInstance()->setRenderer(std::make_unique<eng::GLRenderer>());
    }
    ~OffscreenView() {
        if (!window_) return;
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        director->setRenderer(nullptr);
    }
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    // False when no GL context could be made.
    bool ok() const { return static_cast<bool>(window_); }

  private:
    std::unique_ptr<eng::Window> window_;
};
