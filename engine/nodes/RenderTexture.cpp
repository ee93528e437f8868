/*
 * Pairs a framebuffer with a flipped sprite that shares its texture, so what is drawn offscreen
 * can be shown as a node or read back as pixels. Drawing is redirected by pushing the framebuffer
 * on the renderer's target stack, and begun_ keeps each push matched by one pop.
 */
#include "engine/nodes/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"

namespace eng {
namespace {
Renderer& renderer() {
    return Director::getInstance()->getRenderer();
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    return createAutoreleased<RenderTexture>(width, height);
}

bool RenderTexture::init(int width, int height) {
    Texture2D* texture = Texture2D::createEmpty(width, height);
    if (!texture) return false;
    framebuffer_ = Framebuffer::create(texture);
    sprite_ = Sprite::createWithTexture(texture);
    sprite_->setFlippedY(true);
    sprite_->setAnchorPoint({0, 0});
    setContentSize(texture->getContentSize());
    return true;
}

void RenderTexture::begin() {
    // A second begin() pushes nothing, so a single end() restores the previous target.
    if (begun_) return;
    begun_ = true;
    renderer().pushRenderTarget(framebuffer_.get());
}

void RenderTexture::beginWithClear(const Color4F& color) {
    begin();
    renderer().clear(color, true);
}

void RenderTexture::end() {
    if (!begun_) return;
    begun_ = false;
    renderer().popRenderTarget();
}

void RenderTexture::clear(const Color4F& color) {
    if (begun_) {
        renderer().clear(color, true);
        return;
    }
    // Outside begin/end the target is pushed just for this clear, leaving later draws where they
    // were going.
    begin();
    renderer().clear(color, true);
    end();
}

Image RenderTexture::newImage() const {
    // Draws still queued in the renderer must reach the framebuffer before its pixels are read.
    renderer().flush();
    return framebuffer_->readPixels();
}

bool RenderTexture::saveToFile(const std::string& name) const {
    Image image = newImage();
    image.straighten();
    return image.saveToFile(name);
}

void RenderTexture::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    // Its own picture first, under its children; drawing it into itself is skipped.
    if (!begun_) sprite_->visit(renderer, parentTransform * getNodeToParentTransform());
    Node::visit(renderer, parentTransform);
}

}  // namespace eng
