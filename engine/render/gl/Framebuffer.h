#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLContext.h"

namespace eng {

// An offscreen surface: an RGBA texture, and a 24-bit depth and 8-bit stencil buffer from the first
// clip drawn into it on (most targets never clip, and the buffer is as large as the picture). Its
// size in points equals its size in pixels. Without a GL context it has its texture's size and
// nothing else.
class Framebuffer : public GLResource {
public:
    explicit Framebuffer(Texture2D* texture);
    ~Framebuffer() override;

    Texture2D* getTexture() const { return texture_.get(); }
    int getPixelsWide() const { return texture_->getPixelsWide(); }
    int getPixelsHigh() const { return texture_->getPixelsHigh(); }
    unsigned getName() const { return fbo_; }
    // The pixels, rows from the top of the picture drawn (so upright, unlike the texture).
    // Transparent without a context.
    Image readPixels() const;
    // Gives it its depth and stencil buffer, if it has none yet (a clip is about to be drawn).
    void useStencil();
    bool hasStencil() const { return wantsStencil_; }

    void releaseGL() override;
    void restoreGL() override;

private:
    // Makes the depth and stencil buffer and attaches it to the bound framebuffer.
    void attachStencil();

    RefPtr<Texture2D> texture_;
    unsigned fbo_ = 0;
    unsigned depthStencil_ = 0;
    bool wantsStencil_ = false;  // kept across a context rebuild
};

}  // namespace eng
