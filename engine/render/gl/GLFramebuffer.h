#pragma once
#include "engine/render/Framebuffer.h"
#include "engine/render/gl/GLContext.h"

namespace eng {

// The GL side of a render target: its framebuffer object and depth-stencil buffer, made again with
// the context.
class GLFramebuffer : public Framebuffer, public GLResource {
  public:
    explicit GLFramebuffer(Texture2D* texture);
    ~GLFramebuffer() override;
    // Every render target is the GL one while GL draws.
    static const GLFramebuffer& of(const Framebuffer& target) {
        return static_cast<const GLFramebuffer&>(target);
    }

    unsigned getName() const { return fbo_; }
    Image readPixels() const override;
    void useStencil() override;

    void releaseGL() override;
    void restoreGL() override;

  private:
    // Makes the depth and stencil buffer and attaches it to the bound framebuffer.
    void attachStencil();

    unsigned fbo_ = 0;
    unsigned depthStencil_ = 0;
};

}  // namespace eng
