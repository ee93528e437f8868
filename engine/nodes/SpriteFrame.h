#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Texture2D.h"

namespace eng {

// A region of a texture drawn as a sprite. `rect` is in texture pixels (origin top-left) with the
// frame's own width and height; a rotated frame is stored turned 90° clockwise in the texture, so
// it covers rect.size.height × rect.size.width there. Trimmed frames keep the size of the
// untrimmed picture (`originalSize`) and where the trimmed part sits in it: `offset` is from the
// original's centre to the trimmed part's centre, y up.
class SpriteFrame : public Ref {
  public:
    // A rectangle of a picture named as a file (which may sit in a picture atlas).
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    SpriteFrame* clone() const;

  private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace eng
