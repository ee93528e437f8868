#pragma once
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Renderer.h"

namespace eng {

// A picture cut in nine by its cap insets: the corners keep their size, the edges stretch along
// one axis and the centre along both, to fill the content size. The cap insets are the centre
// part's rectangle in the untrimmed picture, in pixels from its top-left corner; an empty
// rectangle takes the middle third each way. When the content is smaller than the two caps of an
// axis, the caps shrink in proportion and the centre vanishes. The content size starts at the
// picture's size; the anchor at the centre. A picture that cannot be found gives an empty node
// that draws nothing (the caches log it).
class Scale9Sprite : public Node {
  public:
    static Scale9Sprite* create();
    // A picture file, or "#name" for a frame of the SpriteFrameCache.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    bool init() override;
    bool init(SpriteFrame* frame, const Rect& capInsets);

    // Keeps the cap insets; the content size stays unless it was never set.
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The untrimmed picture's size.
    Size getOriginalSize() const;
    void setContentSize(const Size& size) override;
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // Four vertices a piece (bottom-left, bottom-right, top-left, top-right) in the node's space;
    // colours are filled in when drawing.
    const std::vector<Vertex>& getQuads() const { return quads_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    void rebuild();
    Vec2 texCoordAt(float s, float t) const;  // s, t in 0..1 over the frame's trimmed part, t up

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    bool sizeSet_ = false;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
    std::vector<Vertex> quads_;
};

}  // namespace eng
