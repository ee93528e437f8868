/*
 * Builds immutable-looking texture regions: both shorter factories end in the five-argument
 * createWithTexture, which runs init, and a picture named as a file is first resolved through
 * SpriteFrameCache.
 */
#include "engine/nodes/SpriteFrame.h"

#include "engine/nodes/SpriteFrameCache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    // The picture may sit in an atlas: the rectangle is within the picture.
    const SpriteFrame* picture = SpriteFrameCache::getInstance().getFrameForPicture(textureFile);
    // Null here means neither an atlas nor a loose file gave the picture.
    if (!picture) return nullptr;
    const Rect& at = picture->getRect();
    // A picture at (100, 40) in its atlas and a rect of (8, 4, 16, 16) give (108, 44, 16, 16) in
    // the atlas texture.
    return createWithTexture(
        picture->getTexture(),
        Rect(at.origin.x + rect.origin.x, at.origin.y + rect.origin.y, rect.size.width, rect.size.height));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, {}, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    // Refusing a null texture means an initialised frame holds one.
    if (!texture) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

}  // namespace eng
