/*
 * Compares each requested value with the last one set and calls GL only on a difference. A value
 * not yet known always counts as different, so the first request after invalidate() reaches the
 * context. GLRenderer sends its binds and masks through here while replaying, and reads the call
 * count for its statistics.
 */
#include "engine/render/gl/GLStateCache.h"

#include <GLES3/gl3.h>

namespace eng {

void GLStateCache::bindFramebuffer(unsigned framebuffer) {
    if (change(framebuffer_, framebuffer)) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GLStateCache::viewport(int width, int height) {
    if (change(viewport_, Rect{0, 0, width, height})) glViewport(0, 0, width, height);
}

void GLStateCache::useProgram(unsigned program) {
    if (change(program_, program)) glUseProgram(program);
}

void GLStateCache::bindTexture(unsigned texture) {
    // Unit 0 is the only one the renderer uses and stays the active one.
    if (change(texture_, texture)) glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::blend(uint32_t src, uint32_t dst) {
    // Blending is switched on at first use and stays on; only the factors vary between batches.
    if (change(blendOn_, true)) glEnable(GL_BLEND);
    if (change(blend_, {src, dst})) glBlendFunc(src, dst);
}

void GLStateCache::colorMask(bool write) {
    if (change(colorMask_, write)) glColorMask(write, write, write, write);
}

void GLStateCache::stencil(const Stencil& s) {
    // Set even when the test is off, because stencil clears obey it too.
    if (change(stencilWriteMask_, s.writeMask)) glStencilMask(s.writeMask);
    if (change(stencilTest_, s.test)) s.test ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
    // With the test off, function and operation have no effect, so their last values stay both in
    // GL and in the cache, ready for the next clip.
    if (!s.test) return;
    if (change(stencilFunc_, {s.func, static_cast<unsigned>(s.ref), s.funcMask}))
        glStencilFunc(s.func, s.ref, s.funcMask);
    if (change(stencilReplace_, s.replaceOnFail))
        glStencilOp(s.replaceOnFail ? GL_REPLACE : GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLStateCache::scissor(const Rect* box) {
    if (change(scissorTest_, box != nullptr)) box ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    // The box is remembered while the test is off, so returning to the same box costs only the
    // enable.
    if (box && change(scissorBox_, *box)) glScissor(box->x, box->y, box->w, box->h);
}

void GLStateCache::bindVertexArray(unsigned vao) {
    if (change(vao_, vao)) glBindVertexArray(vao);
}

void GLStateCache::clearColor(const Color4F& c) {
    if (change(clearColor_, {c.r, c.g, c.b, c.a})) glClearColor(c.r, c.g, c.b, c.a);
}

void GLStateCache::clearStencil(int value) {
    if (change(clearStencil_, value)) glClearStencil(value);
}

}  // namespace eng
