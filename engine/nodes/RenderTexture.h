#pragma once
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Image.h"

namespace eng {

// An offscreen picture to draw nodes into: RGBA (with depth and stencil from its first clip on),
// one pixel per point.
// Between begin() and end() every draw of the Director's renderer goes into it, at once (so a
// node can be captured from a timer or a touch handler). Its texture is upside down, like any
// picture drawn by GL (row 0 is the bottom); the sprite it shows, getSprite(), is flipped back.
class RenderTexture : public Node {
  public:
    static RenderTexture* create(int width, int height);
    using Node::init;
    bool init(int width, int height);

    void begin();
    void beginWithClear(const Color4F& color);
    void end();
    // Clears colour, depth and stencil (may be called outside begin/end).
    void clear(const Color4F& color);

    Texture2D* getTexture() const { return framebuffer_->getTexture(); }
    Sprite* getSprite() const { return sprite_.get(); }
    // The pixels, upright (rows from the top of what was drawn). Transparent without GL.
    Image newImage() const;
    // A PNG in the writable folder (a name relative to it, or an absolute path); false and one
    // log line when it cannot be written.
    bool saveToFile(const std::string& name) const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  private:
    std::unique_ptr<Framebuffer> framebuffer_;
    RefPtr<Sprite> sprite_;
    bool begun_ = false;
};

}  // namespace eng
