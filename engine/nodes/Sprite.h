#pragma once
#include <string>

#include "engine/core/Node.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Program.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

// A textured quad: a whole picture, a rectangle of it or a sprite frame. Its content size is the
// frame's untrimmed size. A name starting with '#' is a frame name in the SpriteFrameCache. A
// picture or frame that cannot be found still gives a sprite: empty, drawing nothing (the
// cache logs it once). With no texture, a sprite given a texture rectangle draws it in plain colour.
class Sprite : public Node {
  public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    using Node::init;
    bool init(const std::string& file);
    bool init(const std::string& file, const Rect& rect);
    bool init(Texture2D* texture, const Rect& rect, bool rotated);
    bool init(SpriteFrame* frame);

    Texture2D* getTexture() const { return texture_.get(); }
    // Keeps the texture rectangle (takes the whole picture when there was none).
    void setTexture(Texture2D* texture);
    // Shows the whole picture.
    void setTexture(const std::string& file);
    // The part of the texture shown; the content size becomes `untrimmedSize` (the rect's size
    // when omitted) with the part centred in it.
    void setTextureRect(const Rect& rect, bool rotated = false);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setSpriteFrame(SpriteFrame* frame);
    // A frame name from the SpriteFrameCache; an unknown name changes nothing.
    void setSpriteFrame(const std::string& name);
    // A new frame describing what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // Draw with another program (null or the standard program: the standard one again).
    void setProgram(Program* program);
    void setProgramState(ProgramState* state);
    // Null while the standard program draws.
    ProgramState* getProgramState() const { return programState_.get(); }
    // Uniforms of the program in use; ignored while the standard program draws.
    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, const Vec2& v);

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // The quad in node space as drawn (bottom-left, bottom-right, top-left, top-right).
    void buildQuad(Vertex (&quad)[4]) const;

  private:
    void showFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                   const Size& untrimmed);

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 frameOffset_;  // from the untrimmed centre to the rect's centre, y up
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
    RefPtr<ProgramState> programState_;
    RefPtr<SpriteFrame> frame_;  // the frame last set, for isFrameDisplayed
};

}  // namespace eng
