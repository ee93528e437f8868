#include "engine/render/gl/GLRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/Framebuffer.h"

namespace eng {
namespace {
constexpr size_t kMaxBatchVertices = 65535;  // 16-bit indices
constexpr unsigned kStencilLevels = 8;
}  // namespace

GLRenderer::GLRenderer() {
    Image white(1, 1);
    white.setPixel(0, 0, {255, 255, 255, 255});
    white_ = Texture2D::createWithImage(white);
    standard_ = GLProgramState::create(GLProgram::getStandard());
    alphaTest_ = GLProgramState::create(GLProgram::getAlphaTest());
    const Size& frame = Director::getInstance()->getFrameSize();
    targets_.push_back(makeTarget(0, static_cast<int>(frame.width), static_cast<int>(frame.height),
                                  Director::getInstance()->getWinSize()));
    vertices_.reserve(4096);
    indices_.reserve(6144);
    if (GLContext::getInstance().isCurrent()) restoreGL();
}

GLRenderer::~GLRenderer() {
    if (GLContext::getInstance().isCurrent()) releaseGL();
}

void GLRenderer::restoreGL() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, r)));
    glBindVertexArray(0);
    // Nothing here is 3D; the window's context starts with these off and nothing turns them on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void GLRenderer::releaseGL() {
    vertices_.clear();
    indices_.clear();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
}

GLRenderer::Target GLRenderer::makeTarget(unsigned framebuffer, int pixelsWide, int pixelsHigh, const Size& points) {
    Target t;
    t.framebuffer = framebuffer;
    t.pixelsWide = pixelsWide;
    t.pixelsHigh = pixelsHigh;
    const float w = points.width > 0 ? points.width : 1, h = points.height > 0 ? points.height : 1;
    t.projection = {2 / w, 0, 0, 2 / h, -1, -1};
    return t;
}

// ---------------------------------------------------------------- frames and batches

void GLRenderer::beginFrame(const Size& designSize, const Color4F& clearColor) {
    flush();
    const Size& frame = Director::getInstance()->getFrameSize();
    targets_.clear();
    targets_.push_back(makeTarget(0, static_cast<int>(frame.width), static_cast<int>(frame.height), designSize));
    override_ = nullptr;
    if (!vao_) return;
    bindTarget();
    clear(clearColor, true);
}

void GLRenderer::endFrame() {
    flush();
    last_ = frame_;
    frame_ = {};
}

GLProgramState* GLRenderer::programFor(const TrianglesCommand& command) const {
    if (override_) return override_;
    return command.program ? command.program : standard_.get();
}

void GLRenderer::drawTriangles(const TrianglesCommand& command) {
    if (!vao_ || command.vertexCount == 0 || command.indexCount == 0 || command.vertexCount > kMaxBatchVertices)
        return;
    Texture2D* texture = command.texture ? command.texture : white_.get();
    if (!texture->getName()) return;
    GLProgramState* program = programFor(command);
    if (texture != batchTexture_.get() || program != batchProgram_.get() || program->getVersion() != batchVersion_ ||
        !(command.blend == batchBlend_) || vertices_.size() + command.vertexCount > kMaxBatchVertices)
        flush();
    if (indices_.empty()) {
        batchTexture_ = texture;
        batchProgram_ = program;
        batchVersion_ = program->getVersion();
        batchBlend_ = command.blend;
    }
    const AffineTransform m = targets_.back().projection * command.transform;
    const auto base = static_cast<uint16_t>(vertices_.size());
    for (size_t i = 0; i < command.vertexCount; ++i) {
        const Vertex& v = command.vertices[i];
        const Vec2 p = m.apply(v.position);
        vertices_.push_back({p.x, p.y, v.texCoord.x, v.texCoord.y, v.color.r, v.color.g, v.color.b, v.color.a});
    }
    for (size_t i = 0; i < command.indexCount; ++i)
        indices_.push_back(static_cast<uint16_t>(base + std::min<size_t>(command.indices[i], command.vertexCount - 1)));
}

void GLRenderer::flush() {
    if (indices_.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(GpuVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)),
                 indices_.data(), GL_STREAM_DRAW);
    batchProgram_->apply();
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchTexture_->getName());
    glBlendFunc(batchBlend_.src, batchBlend_.dst);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    ++frame_.drawCalls;
    frame_.vertices += static_cast<unsigned>(vertices_.size());
    vertices_.clear();
    indices_.clear();
    batchTexture_.reset();
    batchProgram_.reset();
}

void GLRenderer::addCustomCommand(const std::function<void()>& command) {
    flush();
    if (vao_ && command) command();
}

void GLRenderer::clear(const Color4F& color, bool depthAndStencil) {
    flush();
    if (!vao_) return;
    glClearColor(color.r, color.g, color.b, color.a);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depthAndStencil) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearDepthf(1);
        glClearStencil(0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    applyStencil();
}

// ---------------------------------------------------------------- targets

void GLRenderer::bindTarget() {
    const Target& t = targets_.back();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(0, 0, t.pixelsWide, t.pixelsHigh);
    applyStencil();
    applyScissor();
}

void GLRenderer::pushRenderTarget(Framebuffer* target) {
    if (!target) return;
    flush();
    const Size points(static_cast<float>(target->getPixelsWide()), static_cast<float>(target->getPixelsHigh()));
    targets_.push_back(makeTarget(target->getName(), target->getPixelsWide(), target->getPixelsHigh(), points));
    if (vao_) bindTarget();
}

void GLRenderer::popRenderTarget() {
    if (targets_.size() < 2) return;
    flush();
    targets_.pop_back();
    if (vao_) bindTarget();
}

// ---------------------------------------------------------------- clipping

void GLRenderer::applyStencil() {
    if (!vao_) return;
    const Target& t = targets_.back();
    override_ = nullptr;
    if (t.clips.empty()) {
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    const ClipLevel& top = t.clips.back();
    const GLuint bit = 1u << (t.clips.size() - 1);
    if (top.writingMask) {
        // Every fragment fails the test and so writes its reference into this level's bit.
        glStencilMask(bit);
        glStencilFunc(GL_NEVER, top.inverted ? 0 : bit, bit);
        glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        if (top.alphaThreshold < 1) {
            alphaTest_->setUniformFloat("u_alphaThreshold", top.alphaThreshold);
            override_ = alphaTest_.get();
        }
    } else {
        // Visible only where this level and every enclosing one are set.
        const GLuint all = (bit << 1) - 1;
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, static_cast<GLint>(all), all);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

void GLRenderer::beginClipMask(bool inverted, float alphaThreshold) {
    flush();
    Target& t = targets_.back();
    if (t.clips.size() >= kStencilLevels || t.clipOverflow > 0) {
        if (t.clipOverflow++ == 0) LOG_WARN("render: clipping nested deeper than %u levels is not clipped", kStencilLevels);
        return;
    }
    t.clips.push_back({inverted, alphaThreshold, true});
    if (!vao_) return;
    // Start this level's bit as "outside the mask"; the mask's fragments flip it.
    glStencilMask(1u << (t.clips.size() - 1));
    glClearStencil(inverted ? 0xFF : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    applyStencil();
}

void GLRenderer::beginClipContent() {
    flush();
    Target& t = targets_.back();
    if (t.clipOverflow > 0 || t.clips.empty()) return;
    t.clips.back().writingMask = false;
    applyStencil();
}

void GLRenderer::endClip() {
    flush();
    Target& t = targets_.back();
    if (t.clipOverflow > 0) {
        --t.clipOverflow;
        return;
    }
    if (t.clips.empty()) return;
    t.clips.pop_back();
    applyStencil();
}

void GLRenderer::applyScissor() {
    if (!vao_) return;
    const Target& t = targets_.back();
    if (t.scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const PixelRect& r = t.scissors.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.w, r.h);
}

void GLRenderer::pushScissor(const Rect& world) {
    flush();
    Target& t = targets_.back();
    // Design points to pixels through the projection; clip space runs -1..1 over the target.
    auto toPixels = [&t](const Vec2& p) {
        Vec2 clip = t.projection.apply(p);
        return Vec2((clip.x + 1) / 2 * t.pixelsWide, (clip.y + 1) / 2 * t.pixelsHigh);
    };
    Vec2 a = toPixels(world.origin), b = toPixels({world.getMaxX(), world.getMaxY()});
    int x0 = static_cast<int>(std::lround(std::min(a.x, b.x))), y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
    int x1 = static_cast<int>(std::lround(std::max(a.x, b.x))), y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    if (!t.scissors.empty()) {
        const PixelRect& outer = t.scissors.back();
        x0 = std::max(x0, outer.x);
        y0 = std::max(y0, outer.y);
        x1 = std::min(x1, outer.x + outer.w);
        y1 = std::min(y1, outer.y + outer.h);
    }
    t.scissors.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    applyScissor();
}

void GLRenderer::popScissor() {
    flush();
    Target& t = targets_.back();
    if (t.scissors.empty()) return;
    t.scissors.pop_back();
    applyScissor();
}

}  // namespace eng
