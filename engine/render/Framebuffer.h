#pragma once
#include <memory>

#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace eng {

// An offscreen surface the renderer draws into: an RGBA texture, and a depth and stencil buffer from
// the first clip drawn into it on (most targets never clip). Its size in points equals its size in
// pixels. The renderer's backend makes it (the GL one: gl/GLFramebuffer.h); nodes know it only by
// this face. Without a device it has its texture's size and nothing else.
class Framebuffer {
  public:
    static std::unique_ptr<Framebuffer> create(Texture2D* texture);
    virtual ~Framebuffer() = default;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    Texture2D* getTexture() const { return texture_.get(); }
    int getPixelsWide() const { return texture_->getPixelsWide(); }
    int getPixelsHigh() const { return texture_->getPixelsHigh(); }
    // The pixels, rows from the top of the picture drawn (so upright, unlike the texture).
    // Transparent without a device.
    virtual Image readPixels() const = 0;
    // Gives it its depth and stencil buffer, if it has none yet (a clip is about to be drawn).
    virtual void useStencil() = 0;
    bool hasStencil() const { return wantsStencil_; }

  protected:
    explicit Framebuffer(Texture2D* texture) : texture_(texture) {}

    RefPtr<Texture2D> texture_;
    bool wantsStencil_ = false;  // kept across a device rebuild
};

}  // namespace eng
