/*
 * Wraps the backend's openContext and closeContext with the notices the GL layer needs, and keeps
 * background_ so that a repeated event does not reach the callbacks twice.
 */
#include "engine/platform/Window.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLContext.h"

// What every window backend does alike: the app's background, foreground and quit, and a new context.
namespace eng {

bool Window::createContext(std::string* error) {
    if (!openContext(error)) return false;
    GLContext::getInstance().attached();
    return true;
}

void Window::destroyContext() {
    if (!context_) return;
    // Queued draws need the context still alive, so the flush precedes detaching() and
    // closeContext().
    Director::getInstance()->getRenderer().flush();
    GLContext::getInstance().detaching();
    closeContext();
    context_ = nullptr;
}

bool Window::recreateContext() {
    destroyContext();
    std::string error;
    if (!createContext(&error)) return false;
    Director::getInstance()->getEventDispatcher().dispatchCustomEvent(kEventRendererRecreated);
    return true;
}

void Window::requestQuit() {
    // When already in the background this does nothing, so closing a minimised window reports
    // didEnterBackground once, then quitRequested.
    enterBackground();
    quit_ = true;
    if (callbacks_.quitRequested) callbacks_.quitRequested();
}

void Window::enterBackground() {
    if (background_) return;
    background_ = true;
    input_->cancel();
    if (callbacks_.didEnterBackground) callbacks_.didEnterBackground();
}

void Window::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (callbacks_.willEnterForeground) callbacks_.willEnterForeground();
}

}  // namespace eng
