/*
 * Keeps the framebuffer object that lets a texture be drawn into, with a depth-stencil buffer that
 * is made once a clip first needs it. The constructor builds the GL objects if a context is
 * current; otherwise restoreGL does it when GLContext reports one. The methods that bind the
 * framebuffer read the earlier binding first and put it back, so they can be called in the middle
 * of other drawing.
 */
#include "engine/render/gl/GLFramebuffer.h"

#include <GLES3/gl3.h>

#include "engine/platform/Log.h"
#include "engine/render/gl/GLTexture2D.h"

namespace eng {

std::unique_ptr<Framebuffer> Framebuffer::create(Texture2D* texture) {
    return std::make_unique<GLFramebuffer>(texture);
}

GLFramebuffer::GLFramebuffer(Texture2D* texture) : Framebuffer(texture) {
    if (GLContext::getInstance().isCurrent()) restoreGL();
}

GLFramebuffer::~GLFramebuffer() {
    if (GLContext::getInstance().isCurrent()) releaseGL();
}

void GLFramebuffer::restoreGL() {
    // Without a GL texture there is nothing to attach, and fbo_ stays 0, which the other methods
    // take as having no GL side.
    if (!GLTexture2D::nameOf(*texture_)) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           GLTexture2D::nameOf(*texture_), 0);
    if (wantsStencil_) attachStencil();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LOG_WARN("render target %dx%d is incomplete; drawing into it shows nothing", getPixelsWide(),
                 getPixelsHigh());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void GLFramebuffer::attachStencil() {
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, getPixelsWide(), getPixelsHigh());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
}

void GLFramebuffer::useStencil() {
    if (wantsStencil_) return;
    // Set before fbo_ is looked at, so a target without GL objects gets its stencil buffer later,
    // from restoreGL.
    wantsStencil_ = true;
    if (!fbo_) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // No clear needed: each clip level clears its own bit before its mask is drawn.
    attachStencil();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void GLFramebuffer::releaseGL() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    // Zeroed, so a second call deletes nothing and readPixels returns its untouched image.
    fbo_ = depthStencil_ = 0;
}

Image GLFramebuffer::readPixels() const {
    Image image(getPixelsWide(), getPixelsHigh());
    if (!fbo_) return image;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL rows run from the bottom of what was drawn.
    image.flipVertically();
    return image;
}

}  // namespace eng
