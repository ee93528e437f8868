/*
 * Records draws and clears as a list of Ops and replays them in order at flush(). The top of
 * targets_ supplies the projection, clip levels and scissor in force, and currentPass() copies
 * these into each Op, so later pushes and pops don't disturb what is already recorded. Ops refer
 * to ranges of the shared index array, which is why vertices_, indices_ and ops_ are emptied
 * together. A clip runs as beginClipMask(), mask draws, beginClipContent(), content draws,
 * endClip(), all on the same target.
 */
#include "engine/render/gl/GLRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/Framebuffer.h"

namespace eng {
namespace {
// A command with more vertices than this is dropped whole, not split.
constexpr size_t kMaxCommandVertices = 65535;
constexpr unsigned kStencilLevels = 8;
}  // namespace

// The window's target is pushed here because the other methods take targets_.back() without
// checking for an empty stack. If no context is current yet, GLContext::attached() calls
// restoreGL() later.
GLRenderer::GLRenderer() {
    Image white(1, 1);
    white.setPixel(0, 0, {255, 255, 255, 255});
    white_ = Texture2D::createWithImage(white);
    standard_ = GLProgramState::create(GLProgram::getStandard());
    alphaTest_ = GLProgramState::create(GLProgram::getAlphaTest());
    const Size& frame = Director::getInstance()->getFrameSize();
    targets_.push_back(makeTarget(0, static_cast<int>(frame.width), static_cast<int>(frame.height),
                                  Director::getInstance()->getFrameRect()));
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
    // The vertex array remembers the attribute layout, the buffer each attribute reads and the
    // element buffer. It does not remember the GL_ARRAY_BUFFER binding itself, so flush() binds
    // vbo_ again before uploading.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, r)));
    glBindVertexArray(0);
    // Nothing here is 3D; the window's context starts with these off and nothing turns them on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // The raw GL calls above bypassed the cache, and a new context holds none of the old values,
    // so both records of applied state are forgotten.
    state_.invalidate();
    appliedProgram_.reset();
}

// Recorded work is discarded, not drawn: its Ops carry framebuffer names that belong to the
// context going away.
void GLRenderer::releaseGL() {
    vertices_.clear();
    indices_.clear();
    ops_.clear();
    appliedProgram_.reset();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
}

GLRenderer::Target GLRenderer::makeTarget(unsigned framebuffer, int pixelsWide, int pixelsHigh,
                                          const Rect& points) {
    Target t;
    t.framebuffer = framebuffer;
    t.pixelsWide = pixelsWide;
    t.pixelsHigh = pixelsHigh;
    // A zero or negative size becomes 1, so the projection never divides by zero.
    const float w = points.size.width > 0 ? points.size.width : 1;
    const float h = points.size.height > 0 ? points.size.height : 1;
    // Maps the rectangle's edges to -1 and 1. With origin.x = -100 and width 1000, x becomes
    // 0.002x - 0.8, so -100 gives -1 and 900 gives 1.
    t.projection = {2 / w, 0, 0, 2 / h, -1 - 2 * points.origin.x / w, -1 - 2 * points.origin.y / h};
    return t;
}

// ---------------------------------------------------------------- frames

void GLRenderer::beginFrame(const Rect& frameRect, const Color4F& clearColor) {
    // Work recorded since the last frame runs first, then the target stack is rebuilt, which also
    // drops clips, scissors and targets left open.
    flush();
    const Size& frame = Director::getInstance()->getFrameSize();
    targets_.clear();
    targets_.push_back(
        makeTarget(0, static_cast<int>(frame.width), static_cast<int>(frame.height), frameRect));
    // Whatever ran between frames (a screenshot, a texture upload) may have moved the context on.
    state_.invalidate();
    appliedProgram_.reset();
    // The cache's call counter survives invalidate(), so endFrame() can take the difference from
    // this baseline.
    callsAtFrameStart_ = state_.calls();
    clear(clearColor, true);
}

void GLRenderer::endFrame() {
    flush();
    // Added to rather than assigned, because flush() and applyProgram() have already counted calls
    // here that the cache doesn't see.
    frame_.stateCalls += state_.calls() - callsAtFrameStart_;
    last_ = frame_;
    frame_ = {};
    callsAtFrameStart_ = state_.calls();
}

// ---------------------------------------------------------------- recording

GLRenderer::Pass GLRenderer::currentPass() const {
    const Target& t = targets_.back();
    Pass pass;
    pass.framebuffer = t.framebuffer;
    pass.pixelsWide = t.pixelsWide;
    pass.pixelsHigh = t.pixelsHigh;
    if (!t.clips.empty()) {
        const ClipLevel& top = t.clips.back();
        // Each nesting level owns one stencil bit: level 1 uses 1, level 2 uses 2, level 3 uses 4.
        const unsigned bit = 1u << (t.clips.size() - 1);
        pass.stencil.test = true;
        if (top.writingMask) {
            // Every fragment fails the test and so writes its reference into this level's bit.
            pass.stencil.writeMask = bit;
            pass.stencil.func = GL_NEVER;
            pass.stencil.ref = static_cast<int>(top.inverted ? 0 : bit);
            pass.stencil.funcMask = bit;
            pass.stencil.replaceOnFail = true;
            pass.colorWrite = false;
        } else {
            // Visible only where this level and every enclosing one are set.
            const unsigned all = (bit << 1) - 1;
            // With two levels open, all is 3, so a pixel shows only if bits 1 and 2 are both set.
            // Bits of deeper levels used earlier are masked out. This is also why a mask may be
            // drawn without testing the outer levels: its content tests them anyway.
            pass.stencil.func = GL_EQUAL;
            pass.stencil.ref = static_cast<int>(all);
            pass.stencil.funcMask = all;
        }
    }
    if (!t.scissors.empty()) {
        pass.scissored = true;
        pass.scissor = t.scissors.back();
    }
    return pass;
}

bool GLRenderer::isDrawingClipMask() const {
    const Target& t = targets_.back();
    return t.clipOverflow == 0 && !t.clips.empty() && t.clips.back().writingMask;
}

GLProgramState* GLRenderer::programFor(const TrianglesCommand& command) const {
    // A threshold below 1 replaces even the command's own program, since the mask's shape then
    // depends on the alpha test.
    if (isDrawingClipMask() && targets_.back().clips.back().alphaThreshold < 1) return alphaTest_.get();
    return command.program ? command.program : standard_.get();
}

void GLRenderer::drawTriangles(const TrianglesCommand& command) {
    if (!vao_ || command.vertexCount == 0 || command.indexCount == 0 ||
        command.vertexCount > kMaxCommandVertices || intoUnseenWindow())
        return;
    Texture2D* texture = command.texture ? command.texture : white_.get();
    // Checked before anything is appended, so a texture that isn't ready leaves no vertices
    // behind.
    if (!texture->prepareToDraw()) return;

    // Positions are final after this step, which lets commands with different transforms share a
    // batch.
    const AffineTransform m = targets_.back().projection * command.transform;
    const size_t base = vertices_.size();
    // Beyond one edge of clip space for every vertex: nothing of it would show.
    unsigned beyond = 0xF;
    for (size_t i = 0; i < command.vertexCount; ++i) {
        const Vertex& v = command.vertices[i];
        const Vec2 p = m.apply(v.position);
        // One bit per edge, kept only if every vertex is past that edge. Vertices at x = 1.2, 1.5
        // and 3 leave bit 2 set and are dropped; x = -1.5 and 1.5 leave nothing set, so a shape
        // spanning the target is kept.
        beyond &= (p.x < -1 ? 1u : 0u) | (p.x > 1 ? 2u : 0u) | (p.y < -1 ? 4u : 0u) | (p.y > 1 ? 8u : 0u);
        vertices_.push_back(
            {p.x, p.y, v.texCoord.x, v.texCoord.y, v.color.r, v.color.g, v.color.b, v.color.a});
    }
    if (beyond) {
        vertices_.resize(base);
        return;
    }

    GLProgramState* program = programFor(command);
    const unsigned version = program->getVersion();
    const Pass pass = currentPass();
    Op* batch = ops_.empty() ? nullptr : &ops_.back();
    // Only the last Op may grow, which preserves draw order and keeps its index range contiguous.
    // A clear is never extended: draws after it start a new batch.
    if (!batch || batch->clearBits || batch->texture.get() != texture || batch->program.get() != program ||
        batch->programVersion != version || !(batch->blend == command.blend) || !(batch->pass == pass)) {
        Op op;
        op.pass = pass;
        op.texture = texture;
        op.program = program;
        op.programVersion = version;
        op.uniforms = program->getUniforms();  // drawn later with the values it has now
        op.blend = command.blend;
        op.firstIndex = indices_.size();
        ops_.push_back(std::move(op));
        batch = &ops_.back();
    }
    // Indices are shifted to the command's place in the shared array and clamped to its own
    // vertices. With base 100 and 4 vertices, index 2 becomes 102 and index 9 becomes 103, so a
    // bad index can't reach another command's vertices.
    for (size_t i = 0; i < command.indexCount; ++i)
        indices_.push_back(
            static_cast<uint32_t>(base + std::min<size_t>(command.indices[i], command.vertexCount - 1)));
    batch->indexCount += command.indexCount;
}

void GLRenderer::recordClear(unsigned bits, const Color4F& color, int stencilValue,
                             unsigned stencilWriteMask) {
    if (!vao_ || intoUnseenWindow()) return;
    Op op;
    op.pass = currentPass();
    // Replaces the mask taken from the clip state, because glClear obeys the stencil write mask
    // and the clear must reach exactly the bits asked for.
    op.pass.stencil.writeMask = stencilWriteMask;
    op.clearBits = bits;
    op.clearColor = color;
    op.clearStencil = stencilValue;
    ops_.push_back(std::move(op));
}

void GLRenderer::clear(const Color4F& color, bool depthAndStencil) {
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depthAndStencil) bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    recordClear(bits, color, 0, 0xFF);
}

// ---------------------------------------------------------------- running what was recorded

void GLRenderer::flush() {
    // Without a vertex array there is nothing to draw with, so pending work is dropped instead of
    // piling up.
    if (ops_.empty() || !vao_) {
        vertices_.clear();
        indices_.clear();
        ops_.clear();
        return;
    }
    // Must come before the index upload, as the element buffer binding belongs to the bound vertex
    // array.
    state_.bindVertexArray(vao_);
    if (!indices_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(GpuVertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                     indices_.data(), GL_STREAM_DRAW);
        ++frame_.uploads;
        frame_.stateCalls += 1;  // the buffer's bind
        frame_.vertices += static_cast<unsigned>(vertices_.size());
    }
    for (const Op& op : ops_) run(op);
    // Others may bind element buffers of their own; ours stays with our vertex array.
    state_.bindVertexArray(0);
    vertices_.clear();
    indices_.clear();
    ops_.clear();
}

void GLRenderer::run(const Op& op) {
    const Pass& pass = op.pass;
    // Set for clears as well as draws: glClear is limited by the scissor box, the colour mask and
    // the stencil write mask.
    state_.bindFramebuffer(pass.framebuffer);
    state_.viewport(pass.pixelsWide, pass.pixelsHigh);
    state_.stencil(pass.stencil);
    state_.colorMask(pass.colorWrite);
    state_.scissor(pass.scissored ? &pass.scissor : nullptr);
    if (op.clearBits) {
        state_.clearColor(op.clearColor);
        state_.clearStencil(op.clearStencil);
        if (op.clearBits & GL_DEPTH_BUFFER_BIT) glDepthMask(GL_TRUE);
        glClear(op.clearBits);
        return;
    }
    applyProgram(op);
    const unsigned callsBefore = state_.calls();
    state_.bindTexture(op.texture->getName());
    // The cache's counter moves only if the bind really happened, so repeated textures aren't
    // counted.
    if (state_.calls() != callsBefore) ++frame_.textureBinds;
    state_.blend(op.blend.src, op.blend.dst);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(op.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(op.firstIndex * sizeof(uint32_t)));
    ++frame_.drawCalls;
}

void GLRenderer::applyProgram(const Op& op) {
    const GLProgram& program = *op.program->getProgram();
    // Comes before the uniforms, since GL sets uniforms on the program in use.
    state_.useProgram(program.getName());
    // Compares program states, not GL programs, because two states can share one program and
    // overwrite each other's uniforms. The version catches a state whose values changed between
    // batches.
    if (appliedProgram_.get() == op.program.get() && appliedVersion_ == op.programVersion) return;
    GLProgramState::applyUniforms(program, op.uniforms);
    frame_.stateCalls += 1 + static_cast<unsigned>(op.uniforms.size());
    appliedProgram_ = op.program;
    appliedVersion_ = op.programVersion;
}

void GLRenderer::addCustomCommand(const std::function<void()>& command) {
    // The command runs at once, so everything recorded before it has to be drawn first to stay
    // beneath it.
    flush();
    if (vao_ && command) command();
}

// ---------------------------------------------------------------- targets

void GLRenderer::pushRenderTarget(Framebuffer* target) {
    if (!target) return;
    const Rect points(0, 0, static_cast<float>(target->getPixelsWide()),
                      static_cast<float>(target->getPixelsHigh()));
    targets_.push_back(
        makeTarget(target->getName(), target->getPixelsWide(), target->getPixelsHigh(), points));
}

void GLRenderer::popRenderTarget() {
    // The window's entry is never popped.
    if (targets_.size() < 2) return;
    // What went into the target is drawn now, while its framebuffer surely lives.
    flush();
    targets_.pop_back();
}

// ---------------------------------------------------------------- clipping

void GLRenderer::beginClipMask(bool inverted, float alphaThreshold) {
    Target& t = targets_.back();
    if (t.clips.size() >= kStencilLevels || t.clipOverflow > 0) {
        // Warns when nesting first passes the limit, not for each deeper level. The count lets
        // endClip() match these levels without touching the eight real ones.
        if (t.clipOverflow++ == 0)
            LOG_WARN("render: clipping nested deeper than %u levels is not clipped", kStencilLevels);
        return;
    }
    t.clips.push_back({inverted, alphaThreshold, false});
    // Start this level's bit as "outside the mask"; the mask's fragments flip it.
    recordClear(GL_STENCIL_BUFFER_BIT, {}, inverted ? 0xFF : 0, 1u << (t.clips.size() - 1));
    t.clips.back().writingMask = true;
    // The alpha-test state is shared by all masks, but each Op copied its uniforms when recorded,
    // so earlier masks keep their own threshold.
    if (alphaThreshold < 1) alphaTest_->setUniformFloat("u_alphaThreshold", alphaThreshold);
}

void GLRenderer::beginClipContent() {
    Target& t = targets_.back();
    if (t.clipOverflow > 0 || t.clips.empty()) return;
    // No GL work is needed: the next draw gets a testing pass, which differs from the mask's pass
    // and so starts a new batch.
    t.clips.back().writingMask = false;
}

// Overflowed levels close first, being the innermost. The stencil bit is left as it is, since
// shallower levels don't test it and beginClipMask() clears it before reuse.
void GLRenderer::endClip() {
    Target& t = targets_.back();
    if (t.clipOverflow > 0) {
        --t.clipOverflow;
        return;
    }
    if (!t.clips.empty()) t.clips.pop_back();
}

void GLRenderer::pushScissor(const Rect& world) {
    Target& t = targets_.back();
    // Design points to pixels through the projection; clip space runs -1..1 over the target.
    auto toPixels = [&t](const Vec2& p) {
        Vec2 clip = t.projection.apply(p);
        return Vec2((clip.x + 1) / 2 * t.pixelsWide, (clip.y + 1) / 2 * t.pixelsHigh);
    };
    // The pixels whose centres lie inside, as a triangle over the rectangle would cover them.
    auto edge = [](float x) { return static_cast<int>(std::ceil(x - 0.5f)); };
    Vec2 a = toPixels(world.origin), b = toPixels({world.getMaxX(), world.getMaxY()});
    int x0 = edge(std::min(a.x, b.x)), y0 = edge(std::min(a.y, b.y));
    int x1 = edge(std::max(a.x, b.x)), y1 = edge(std::max(a.y, b.y));
    // Each entry is stored already cut to the one below, so the top alone is enough and popping
    // restores the outer box.
    if (!t.scissors.empty()) {
        const PixelRect& outer = t.scissors.back();
        x0 = std::max(x0, outer.x);
        y0 = std::max(y0, outer.y);
        x1 = std::min(x1, outer.x + outer.w);
        y1 = std::min(y1, outer.y + outer.h);
    }
    // Boxes that don't meet would give a negative size, which glScissor rejects. An outer range of
    // 0 to 100 with an inner one of 120 to 150 gives width 0, so nothing is drawn.
    t.scissors.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
}

void GLRenderer::popScissor() {
    Target& t = targets_.back();
    if (!t.scissors.empty()) t.scissors.pop_back();
}

}  // namespace eng
