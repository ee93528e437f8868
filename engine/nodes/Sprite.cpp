/*
 * Shows a rectangle of a texture as one quad. Files, frame names, frames and bare textures end up
 * in showFrame(), which sets texture, rectangle, rotation, trim offset and content size together.
 * Drawing rebuilds the quad from that state each time, so flips, colour and size changes need no
 * update step. A custom program is optional, and without one the program state stays null.
 */
#include "engine/nodes/Sprite.h"

#include <utility>

#include "engine/nodes/SpriteFrameCache.h"

namespace eng {
namespace {
Rect wholeOf(const Texture2D* texture) {
    return texture ? Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height) : Rect();
}
}  // namespace

Sprite::Sprite() {
    anchorPoint_ = {0.5f, 0.5f};
}

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}
Sprite* Sprite::create(const std::string& file) {
    return createAutoreleased<Sprite>(file);
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleased<Sprite>(file, rect);
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleased<Sprite>(texture, wholeOf(texture), false);
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createAutoreleased<Sprite>(texture, rect, rotated);
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleased<Sprite>(frame);
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return create("#" + name);
}

bool Sprite::init(const std::string& file) {
    // "#coin" looks up the frame "coin". An unknown name still gives a valid sprite, one with an
    // empty rectangle that draws nothing.
    if (!file.empty() && file[0] == '#') {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(file.substr(1)))
            setSpriteFrame(frame);
        return true;
    }
    setSpriteFrame(SpriteFrameCache::getInstance().getFrameForPicture(file));
    return true;
}

bool Sprite::init(const std::string& file, const Rect& rect) {
    setSpriteFrame(SpriteFrame::create(file, rect));
    return true;
}

bool Sprite::init(Texture2D* texture, const Rect& rect, bool rotated) {
    texture_ = texture;
    setTextureRect(rect, rotated);
    return true;
}

bool Sprite::init(SpriteFrame* frame) {
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    // A rectangle already chosen survives a change of texture; the whole texture is taken only
    // when there is none yet.
    if (rect_.size.width <= 0 || rect_.size.height <= 0) setTextureRect(wholeOf(texture));
}

// On failure the old picture is cleared, unlike setSpriteFrame(), where a null frame leaves it in
// place.
void Sprite::setTexture(const std::string& file) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance().getFrameForPicture(file))
        setSpriteFrame(frame);
    else
        showFrame(nullptr, Rect(), false, {}, Size());
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    setTextureRect(rect, rotated, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    showFrame(texture_.get(), rect, rotated, {}, untrimmedSize);
}

void Sprite::showFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& untrimmed) {
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    frameOffset_ = offset;
    // The content size is the untrimmed one, so trimming a picture in its sheet does not shift
    // anchors or layout.
    setContentSize(untrimmed);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    showFrame(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
              frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

// Built from the present state rather than from frame_, which goes stale once a texture or
// rectangle is set directly.
SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rotated_, frameOffset_, contentSize_);
}

// Trim offset and untrimmed size are not compared: frames with the same texture, region and
// rotation count as the same.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame || frame->getTexture() != texture_.get()) return false;
    const Rect& r = frame->getRect();
    return r.origin == rect_.origin && r.size == rect_.size && frame->isRotated() == rotated_;
}

void Sprite::setProgram(Program* program) {
    // The standard program is stored as no state at all, the same as passing null.
    if (!program || program == Program::getStandard())
        programState_.reset();
    else
        programState_ = ProgramState::create(program);
}

void Sprite::setProgramState(ProgramState* state) {
    programState_ = state;
}

void Sprite::setUniformFloat(const std::string& name, float v) {
    // Without a custom program the value is dropped, so setProgram() has to come first.
    if (programState_) programState_->setUniformFloat(name, v);
}

void Sprite::setUniformVec2(const std::string& name, const Vec2& v) {
    if (programState_) programState_->setUniformVec2(name, v);
}

void Sprite::buildQuad(Vertex (&quad)[4]) const {
    // For a 60 x 40 rectangle in 100 x 100 content with offset (5, 0), x0 is 5 + 20 = 25 and y0 is
    // 30. Flipped in x, x0 becomes -5 + 20 = 15, which was the right margin before.
    const float w = rect_.size.width, h = rect_.size.height;
    // Where the trimmed rectangle sits inside the untrimmed content; a flip mirrors the offset.
    const float x0 = (flippedX_ ? -frameOffset_.x : frameOffset_.x) + (contentSize_.width - w) / 2;
    const float y0 = (flippedY_ ? -frameOffset_.y : frameOffset_.y) + (contentSize_.height - h) / 2;
    quad[0].position = {x0, y0};
    quad[1].position = {x0 + w, y0};
    quad[2].position = {x0, y0 + h};
    quad[3].position = {x0 + w, y0 + h};

    float left = 0, right = 1, top = 0, bottom = 1;
    if (texture_) {
        const float tw = static_cast<float>(texture_->getPixelsWide()),
                    th = static_cast<float>(texture_->getPixelsHigh());
        // A rotated frame covers h x w texels.
        const float regionW = rotated_ ? h : w, regionH = rotated_ ? w : h;
        // Texture rows count from the top, so top is the smaller coordinate and goes to the upper
        // vertices.
        left = rect_.origin.x / tw;
        right = (rect_.origin.x + regionW) / tw;
        top = rect_.origin.y / th;
        bottom = (rect_.origin.y + regionH) / th;
    }
    if (!rotated_) {
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        quad[0].texCoord = {left, bottom};
        quad[1].texCoord = {right, bottom};
        quad[2].texCoord = {left, top};
        quad[3].texCoord = {right, top};
    } else {
        // Turned clockwise in the sheet: the picture's left edge runs along the region's top.
        if (flippedX_) std::swap(top, bottom);
        // The picture's axes are swapped in the sheet, so a horizontal flip exchanges top and
        // bottom and a vertical one left and right. Swapping as in the unrotated case would mirror
        // the wrong axis.
        if (flippedY_) std::swap(left, right);
        quad[0].texCoord = {left, top};
        quad[1].texCoord = {left, bottom};
        quad[2].texCoord = {right, top};
        quad[3].texCoord = {right, bottom};
    }
    // One colour for all four corners, taken from the displayed values at draw time.
    const Color4B color = vertexColor(displayedColor_, displayedOpacity_);
    for (Vertex& v : quad) v.color = color;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    // An empty rectangle is how a sprite without a picture is recognised; a null texture with a
    // real rectangle is still passed on to the renderer.
    if (rect_.size.width <= 0 || rect_.size.height <= 0) return;
    Vertex quad[4];
    buildQuad(quad);
    renderer.drawQuad(texture_.get(), programState_.get(), blend_, quad, transform);
}

}  // namespace eng
