#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"
#include "engine/render/gl/GLContext.h"
#include "engine/render/gl/Texture2D.h"

namespace eng {

// An offscreen surface: an RGBA texture with a 24-bit depth and 8-bit stencil buffer. Its size in
// points equals its size in pixels. Without a GL context it has its texture's size and nothing else.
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

    void releaseGL() override;
    void restoreGL() override;

private:
    RefPtr<Texture2D> texture_;
    unsigned fbo_ = 0;
    unsigned depthStencil_ = 0;
};

}  // namespace eng
