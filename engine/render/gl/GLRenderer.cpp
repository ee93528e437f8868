/*
 * Records draws and clears as ops over shared vertex and index lists, and runs them through GL on
 * flush. drawTriangles moves vertices into clip space, leaves out what cannot show and joins a
 * draw to an earlier batch where the order allows. endFrame compares the window's ops with the
 * last frame's, to skip a repeat or to draw only the changed pixels when the back buffer is kept.
 * targets_ is a stack with the window at the bottom, each entry with its own clips and scissors.
 * While vao_ is 0 there are no GL objects and nothing is recorded.
 */
#include "engine/render/gl/GLRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/GLFramebuffer.h"
#include "engine/render/gl/GLTexture2D.h"

namespace eng {
namespace {
// A command's own indices are 16 bits wide; the recorded ones are 32, because a flush gathers the
// vertices of many commands.
constexpr size_t kMaxCommandVertices = 65535;
// One stencil bit per level, and the stencil buffer has 8 bits.
constexpr unsigned kStencilLevels = 8;

// Over a pixel of full alpha, the result has full alpha too, whatever the source's alpha.
bool keepsFullAlpha(const BlendFunc& blend) {
    // With kOne and kOneMinusSrcAlpha, a source alpha of 0.3 over 1 gives 0.3 + 0.7 × 1 = 1. With
    // kSrcAlpha as source factor it would be 0.09 + 0.7 = 0.79, so that blend does not count. A
    // destination factor of kOne never goes below what was there.
    return blend.dst == BlendFunc::kOne ||
           (blend.src == BlendFunc::kOne && blend.dst == BlendFunc::kOneMinusSrcAlpha);
}

bool sameValue(const ProgramState::Value& a, const ProgramState::Value& b) {
    // Types must agree before the visit, since std::get<T>(b) throws when `b` holds another one.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, Color4F>)
                return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
            else
                return x == y;
        },
        a);
}

// Two program states that set the same program to the same values draw alike.
bool sameUniforms(const std::map<std::string, ProgramState::Value>& a,
                  const std::map<std::string, ProgramState::Value>& b) {
    // The size check comes first because std::equal reads as many entries from `b` as `a` has.
    // Maps are sorted by name, so equal sets line up pair by pair.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && sameValue(x.second, y.second);
           });
}
}  // namespace

GLRenderer::GLRenderer() {
    Image white(1, 1);
    // Draws without a texture sample this texel; white times the vertex colour is the vertex
    // colour.
    white.setPixel(0, 0, {255, 255, 255, 255});
    white_ = Texture2D::createWithImage(white);
    standard_ = ProgramState::create(Program::getStandard());
    alphaTest_ = ProgramState::create(Program::getAlphaTest());
    const Size& frame = Director::getInstance()->getFrameSize();
    // The window's target is in place from the start and popRenderTarget leaves it there, so
    // targets_.back() can be used before the first beginFrame.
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
    // The vertex array remembers the attribute layout and the index buffer, so flush only has to
    // bind it. The GL_ARRAY_BUFFER binding is not part of it, which is why flush binds vbo_
    // itself.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    // Two floats feed a vec4 input; GL fills in z = 0 and w = 1.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, r)));
    glBindVertexArray(0);
    // Nothing here is 3D; the window's context starts with these off and nothing turns them on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // A new context has none of the state that state_ remembers setting, so everything must be set
    // again.
    state_.invalidate();
    appliedProgram_.reset();
    redraw_ = true;
}

void GLRenderer::releaseGL() {
    drop();
    // Emptied with the context, as a frame recorded for the next one has nothing on the window to
    // be compared with.
    lastOps_.clear();
    windowKeepsFrames_ = false;
    redraw_ = true;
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
    // An empty frame gets a size of 1, so the divisions below stay finite.
    const float w = points.size.width > 0 ? points.size.width : 1;
    const float h = points.size.height > 0 ? points.size.height : 1;
    // Scales and shifts points onto -1..1. With origin 0 and w = 800, x = 0 gives -1, x = 400
    // gives 0 and x = 800 gives 1.
    t.projection = {2 / w, 0, 0, 2 / h, -1 - 2 * points.origin.x / w, -1 - 2 * points.origin.y / h};
    return t;
}

// ---------------------------------------------------------------- frames

void GLRenderer::beginFrame(const Rect& frameRect, const Color4F& clearColor) {
    // Runs what was recorded between frames before the targets and counters start anew.
    flush();
    const Size& frame = Director::getInstance()->getFrameSize();
    // Built again each frame: the frame's size may have changed, and a clip or scissor left open
    // must not carry over.
    targets_.clear();
    targets_.push_back(
        makeTarget(0, static_cast<int>(frame.width), static_cast<int>(frame.height), frameRect));
    // Whatever ran between frames (a screenshot, a texture upload) may have moved the context on.
    state_.invalidate();
    appliedProgram_.reset();
    callsAtFrameStart_ = state_.calls();
    inFrame_ = true;
    flushedInFrame_ = false;
    // Only colour: nothing tests depth, and each clip level clears its own stencil bit first.
    clear(clearColor, false);
}

// Uniform values need no compare of their own: the same state object at the same version holds the
// same values.
bool GLRenderer::Op::sameBatch(const Op& o) const {
    return pass == o.pass && texture.get() == o.texture.get() && program.get() == o.program.get() &&
           programVersion == o.programVersion && blend == o.blend && clearBits == o.clearBits &&
           clearColor.r == o.clearColor.r && clearColor.g == o.clearColor.g &&
           clearColor.b == o.clearColor.b && clearColor.a == o.clearColor.a && clearStencil == o.clearStencil;
}

bool GLRenderer::Op::operator==(const Op& o) const {
    return sameBatch(o) && firstIndex == o.firstIndex && indexCount == o.indexCount;
}

// Compares what was recorded, not pixels, with the dear byte compare of the vertices last. A flush
// inside the frame rules a repeat out, because the ops it ran have already left the lists.
bool GLRenderer::repeatsLastFrame() const {
    // Ops hold their textures and program states, so a pointer seen last frame is the same object;
    // a target drawn into since may show other pixels through the same texture.
    return !redraw_ && !flushedInFrame_ && offscreenRuns_ == offscreenRunsAtLastFrame_ && ops_ == lastOps_ &&
           indices_ == lastIndices_ && vertices_.size() == lastVertices_.size() &&
           (vertices_.empty() ||  // an empty vector's data may be null, which memcmp must not see
            std::memcmp(vertices_.data(), lastVertices_.data(), vertices_.size() * sizeof(GpuVertex)) == 0);
}

// Gives the window pixels this frame may change: nullopt for anywhere, an empty rectangle when no
// triangle differs. A partial answer is possible only if the back buffer still holds the last
// frame.
std::optional<GLRenderer::PixelRect> GLRenderer::changedPixels() const {
    if (!windowKeepsFrames_ || redraw_ || flushedInFrame_ || offscreenRuns_ != offscreenRunsAtLastFrame_ ||
        ops_.size() != lastOps_.size())
        return std::nullopt;
    const Target& window = targets_.front();
    // Starts inside out, so x0 > x1 at the end means that no corner was covered.
    float x0 = 2, y0 = 2, x1 = -2, y1 = -2;  // clip space
    auto cover = [&](const GpuVertex& v) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    };
    // Each batch against the same batch of the last frame: where a triangle differs, both places it
    // was and is; where the batch gained or lost triangles, or draws them with another picture or
    // program, all it covered and covers.
    for (size_t i = 0; i < ops_.size(); ++i) {
        const Op& now = ops_[i];
        const Op& was = lastOps_[i];
        // With another target, clip or scissor, pixels can change although every triangle stayed
        // the same, which the corner compare below would not notice.
        if (!(now.pass == was.pass) || now.clearBits != was.clearBits) return std::nullopt;
        if (now.clearBits) {
            if (!now.sameBatch(was)) return std::nullopt;
            continue;
        }
        const uint32_t* nowCorners = indices_.data() + now.firstIndex;
        const uint32_t* wasCorners = lastIndices_.data() + was.firstIndex;
        const bool whole = now.indexCount != was.indexCount || !now.sameBatch(was);
        // Runs to the longer of the two batches; the checks on `c` below keep each side within its
        // own indices.
        for (size_t k = 0; k + 2 < std::max(now.indexCount, was.indexCount); k += 3) {
            bool changed = whole;
            // Does not run when `whole` is set, so with unequal counts the shorter batch is not
            // read past its end.
            for (size_t c = k; c < k + 3 && !changed; ++c)
                changed = std::memcmp(&vertices_[nowCorners[c]], &lastVertices_[wasCorners[c]],
                                      sizeof(GpuVertex)) != 0;
            if (!changed) continue;
            for (size_t c = k; c < k + 3; ++c) {
                if (c < now.indexCount) cover(vertices_[nowCorners[c]]);
                if (c < was.indexCount) cover(lastVertices_[wasCorners[c]]);
            }
        }
    }
    if (x0 > x1) return PixelRect{0, 0, 0, 0};
    // Whole pixels around it, with one to spare for rounding.
    const int left = std::max(0, static_cast<int>(std::floor((x0 + 1) / 2 * window.pixelsWide)) - 1);
    // For y0 = -0.5 on a window 600 pixels high: (-0.5 + 1) / 2 × 600 = 150, and one to spare
    // makes 149.
    const int bottom = std::max(0, static_cast<int>(std::floor((y0 + 1) / 2 * window.pixelsHigh)) - 1);
    const int right =
        std::min(window.pixelsWide, static_cast<int>(std::ceil((x1 + 1) / 2 * window.pixelsWide)) + 1);
    const int top =
        std::min(window.pixelsHigh, static_cast<int>(std::ceil((y1 + 1) / 2 * window.pixelsHigh)) + 1);
    // A change wholly outside the window would give a negative size; it becomes 0, which means
    // nothing to draw.
    return PixelRect{left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

// Gathers the changes of the frames drawn since the last takeWindowChange into one rectangle. Once
// a change may be anywhere, it stays so until that call.
void GLRenderer::addUnshownChange(const std::optional<PixelRect>& change) {
    if (!change || unshownAnywhere_) {
        unshownAnywhere_ = true;
        return;
    }
    // An empty rectangle must not join the union: one at 0,0 would stretch it to the window's
    // corner.
    if (change->w <= 0 || change->h <= 0) return;
    if (unshown_.w <= 0 || unshown_.h <= 0) {
        unshown_ = *change;
        return;
    }
    // The box around both: {10, 10, 20, 20} and {50, 0, 10, 10} give {10, 0, 50, 30}.
    const int x0 = std::min(unshown_.x, change->x), y0 = std::min(unshown_.y, change->y);
    const int x1 = std::max(unshown_.x + unshown_.w, change->x + change->w);
    const int y1 = std::max(unshown_.y + unshown_.h, change->y + change->h);
    unshown_ = {x0, y0, x1 - x0, y1 - y0};
}

std::optional<PixelArea> GLRenderer::takeWindowChange() {
    std::optional<PixelArea> change;
    if (!unshownAnywhere_) change = PixelArea{unshown_.x, unshown_.y, unshown_.w, unshown_.h};
    unshown_ = {};
    unshownAnywhere_ = false;
    return change;
}

void GLRenderer::endFrame() {
    inFrame_ = false;
    // lastIndices_ was stored packed, so this frame's indices must be packed as well before the
    // two are compared.
    pack();
    if (repeatsLastFrame()) {
        drop();  // the counters stay those of the frame the window shows
        frame_ = {};
        return;
    }
    // Order matters here: the change is worked out while the last frame's lists still stand, and
    // this frame's lists are copied before flush empties them.
    damage_ = changedPixels();
    lastVertices_ = vertices_;
    lastIndices_ = indices_;
    lastOps_ = ops_;
    flush();
    addUnshownChange(damage_);
    // Cleared once the frame has run, or run would cut later window draws to this frame's
    // rectangle.
    damage_.reset();
    redraw_ = false;
    ++windowFrames_;
    // Read after the flush, so only offscreen draws from here on make the next frame count as
    // different.
    offscreenRunsAtLastFrame_ = offscreenRuns_;
    // state_ counts the calls made through it; buffer binds and uniforms were added to the frame
    // by hand.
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
        // The third nested clip has size 3, so its bit is 1 << 2 = 4, and `all` below is 7.
        const unsigned bit = 1u << (t.clips.size() - 1);
        pass.stencil.test = true;
        if (top.writingMask) {
            // Every fragment fails the test and so writes its reference into this level's bit.
            pass.stencil.writeMask = bit;
            pass.stencil.func = GL_NEVER;
            // beginClipMask cleared the bit to the opposite value, so after the mask a set bit
            // means visible in both the plain and the inverted case.
            pass.stencil.ref = static_cast<int>(top.inverted ? 0 : bit);
            pass.stencil.funcMask = bit;
            pass.stencil.replaceOnFail = true;
            pass.colorWrite = false;
        } else {
            // Visible only where this level and every enclosing one are set.
            const unsigned all = (bit << 1) - 1;
            // Since the enclosing levels are tested here, drawing a mask need not look at them.
            pass.stencil.func = GL_EQUAL;
            pass.stencil.ref = static_cast<int>(all);
            pass.stencil.funcMask = all;
        }
    }
    if (!t.scissors.empty()) {
        pass.scissored = true;
        // pushScissor has already cut it to the ones around it, so the top one is enough.
        pass.scissor = t.scissors.back();
    }
    return pass;
}

bool GLRenderer::isDrawingClipMask() const {
    const Target& t = targets_.back();
    return t.clipOverflow == 0 && !t.clips.empty() && t.clips.back().writingMask;
}

ProgramState* GLRenderer::programFor(const TrianglesCommand& command) const {
    // With a threshold below 1 the mask's shape comes from alpha, so the alpha test takes the
    // place of even the node's own program.
    if (isDrawingClipMask() && targets_.back().clips.back().alphaThreshold < 1) return alphaTest_.get();
    return command.program ? command.program : standard_.get();
}

void GLRenderer::drawTriangles(const TrianglesCommand& command) {
    if (!vao_ || command.vertexCount == 0 || command.indexCount == 0 ||
        command.vertexCount > kMaxCommandVertices || intoUnseenWindow())
        return;
    Texture2D* texture = command.texture ? command.texture : white_.get();
    if (!texture->prepareToDraw()) return;

    // Goes from node space straight to clip space, so draws with different transforms can share
    // one batch.
    const AffineTransform m = targets_.back().projection * command.transform;
    size_t base = vertices_.size();
    // Beyond one edge of clip space for every vertex: nothing of it would show.
    unsigned beyond = 0xF;
    constexpr float kFar = std::numeric_limits<float>::max();
    Area area{kFar, kFar, -kFar, -kFar};
    for (size_t i = 0; i < command.vertexCount; ++i) {
        const Vertex& v = command.vertices[i];
        const Vec2 p = m.apply(v.position);
        // A bit survives only if every vertex lies past that same edge. Vertices at x = -3 and x =
        // 3 give 1 & 2 = 0, so a shape that spans the whole view is kept.
        beyond &= (p.x < -1 ? 1u : 0u) | (p.x > 1 ? 2u : 0u) | (p.y < -1 ? 4u : 0u) | (p.y > 1 ? 8u : 0u);
        area = {std::min(area.x0, p.x), std::min(area.y0, p.y), std::max(area.x1, p.x),
                std::max(area.y1, p.y)};
        vertices_.push_back(
            {p.x, p.y, v.texCoord.x, v.texCoord.y, v.color.r, v.color.g, v.color.b, v.color.a});
    }
    if (beyond) {
        vertices_.resize(base);
        return;
    }

    ProgramState* program = programFor(command);
    // Asked only for the standard program, because another fragment shader may put out less than
    // full alpha whatever the texture holds.
    if (!command.program && coversTarget(command, m, texture)) {
        // dropHiddenDraws cuts the vertex list back, this draw's vertices included, so they are
        // set aside and appended again at a new base.
        const std::vector<GpuVertex> own(vertices_.begin() + static_cast<std::ptrdiff_t>(base),
                                         vertices_.end());
        dropHiddenDraws();
        base = vertices_.size();
        vertices_.insert(vertices_.end(), own.begin(), own.end());
    }
    const unsigned version = program->getVersion();
    const Pass pass = currentPass();
    // Errs on the side of not opaque: a kOne and kZero draw clears the flag even when its picture
    // has full alpha.
    if (pass.colorWrite && !keepsFullAlpha(command.blend)) targets_.back().opaque = false;
    Op* batch = batchFor(texture, program, version, command.blend, pass, area);
    if (!batch) {
        Op op;
        op.pass = pass;
        op.texture = texture;
        op.program = program;
        op.programVersion = version;
        op.uniforms = program->getUniforms();  // drawn later with the values it has now
        op.blend = command.blend;
        op.firstIndex = indices_.size();
        op.firstVertex = base;
        ops_.push_back(std::move(op));
        batch = &ops_.back();
    }
    const size_t first = indices_.size();
    // Indices become positions in the shared vertex list. One that is too large is held to the
    // command's last vertex: with 4 vertices and base 100, an index of 9 becomes 103.
    for (size_t i = 0; i < command.indexCount; ++i)
        indices_.push_back(
            static_cast<uint32_t>(base + std::min<size_t>(command.indices[i], command.vertexCount - 1)));
    batch->indexCount += command.indexCount;
    batch->areas.push_back(area);
    // Indices that directly follow the batch's last ones extend its run. If another batch recorded
    // in between, a new run starts: A, B, A with 6 indices each leaves A with runs {0, 6} and {12,
    // 6}, to be gathered by pack.
    if (!batch->runs.empty() && batch->runs.back().first + batch->runs.back().count == first) {
        batch->runs.back().count += command.indexCount;
    } else {
        scattered_ = scattered_ || !batch->runs.empty();
        batch->runs.push_back({first, command.indexCount});
    }
}

// Looks at each draw's box by itself, not at their union, so a draw in a gap between them does not
// overlap.
bool GLRenderer::Op::overlaps(const Area& area) const {
    return std::any_of(areas.begin(), areas.end(), [&area](const Area& a) { return a.meets(area); });
}

// Walks back from the newest op of the current target to find a batch this draw can join, or gives
// null. With texture A on the left, B in the middle and A again on the right, the last draw passes
// over B and joins the first.
GLRenderer::Op* GLRenderer::batchFor(Texture2D* texture, ProgramState* program, unsigned version,
                                     const BlendFunc& blend, const Pass& pass, const Area& area) {
    // Pixels a draw does not touch come out the same whichever draws run before it, so the draw may
    // move ahead of batches that keep clear of its area. Clears end the search.
    for (size_t k = ops_.size(); k-- > targets_.back().firstOp;) {
        Op& op = ops_[k];
        if (op.clearBits) return nullptr;
        // Nodes with a state object each can still share a batch, as long as the program and all
        // the values are equal.
        const bool sameProgram = op.program.get() == program
                                     ? op.programVersion == version
                                     : op.program->getProgram() == program->getProgram() &&
                                           sameUniforms(op.uniforms, program->getUniforms());
        // Checked before the overlap: the draw goes to the end of this batch, so it still comes
        // after the batch's own draws even where it covers them.
        if (op.texture.get() == texture && sameProgram && op.blend == blend && op.pass == pass) return &op;
        if (op.overlaps(area)) return nullptr;
    }
    return nullptr;
}

// Puts each batch's indices in one piece, as its single glDrawElements call needs. A with runs {0,
// 6} and {12, 6} and B with {6, 6} become A at 0..11 and B at 12..17.
void GLRenderer::pack() {
    if (!scattered_) return;
    packed_.clear();
    for (Op& op : ops_) {
        if (op.clearBits) continue;
        const size_t first = packed_.size();
        for (const IndexRun& run : op.runs) {
            const auto from = indices_.begin() + static_cast<std::ptrdiff_t>(run.first);
            packed_.insert(packed_.end(), from, from + static_cast<std::ptrdiff_t>(run.count));
        }
        op.firstIndex = first;
        op.runs.assign(1, {first, op.indexCount});
    }
    // Swapped, not copied, so both lists keep their memory for later frames.
    indices_.swap(packed_);
    scattered_ = false;
}

bool GLRenderer::coversTarget(const TrianglesCommand& command, const AffineTransform& toClip,
                              Texture2D* texture) const {
    const Target& t = targets_.back();
    // Inside a clip or scissor the older draws would still show around the picture, and a blend
    // other than these two lets them shine through even at full alpha.
    if (command.vertexCount != 4 || command.indexCount != 6 || !texture->isOpaque() ||
        !(command.blend == BlendFunc::alphaPremultiplied() || command.blend == BlendFunc::disable()) ||
        !t.clips.empty() || t.clipOverflow > 0 || !t.scissors.empty())
        return false;
    // An upright rectangle (as drawQuad's two triangles make it) over the whole of clip space.
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    if (!std::equal(kQuad, kQuad + 6, command.indices)) return false;
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) {
        // Full vertex alpha times a full texel alpha stays full; anything less would show what is
        // beneath.
        if (command.vertices[i].color.a != 255) return false;
        p[i] = toClip.apply(command.vertices[i].position);
    }
    const bool upright = (p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[2].x && p[1].x == p[3].x);
    // Over every pixel's centre: a picture of the frame placed in points may end a rounding short
    // of the edge. A quarter of a pixel in clip space:
    const float slackX = 0.5f / static_cast<float>(t.pixelsWide),
                slackY = 0.5f / static_cast<float>(t.pixelsHigh);
    // On 800 pixels the slack is 0.5 / 800 = 0.000625, so the left edge may lie at -0.999375,
    // still left of the first pixel's centre at -0.99875.
    return upright && std::min(p[0].x, p[1].x) <= -1 + slackX && std::max(p[0].x, p[1].x) >= 1 - slackX &&
           std::min(p[0].y, p[2].y) <= -1 + slackY && std::max(p[0].y, p[2].y) >= 1 - slackY;
}

// Takes the current target's draws out of the lists and moves its clears together in their old
// order. Clears stay because they may also reset depth or stencil, which a covering picture does
// not.
void GLRenderer::dropHiddenDraws() {
    const size_t from = targets_.back().firstOp;
    size_t kept = from;
    std::optional<size_t> firstIndex, firstVertex;
    for (size_t i = from; i < ops_.size(); ++i) {
        if (ops_[i].clearBits) {
            // The check avoids moving an op onto itself, which could empty it.
            if (kept != i) ops_[kept] = std::move(ops_[i]);
            ++kept;
        } else if (!firstIndex) {
            // The first batch met holds the earliest index and vertex of this target, so cutting
            // there removes the geometry of all its batches.
            firstIndex = ops_[i].firstIndex;
            firstVertex = ops_[i].firstVertex;
        }
    }
    ops_.resize(kept);
    // The target's draws are the last recorded, so their vertices and indices end the lists.
    if (firstIndex) {
        indices_.resize(*firstIndex);
        vertices_.resize(*firstVertex);
    }
}

void GLRenderer::recordClear(unsigned bits, const Color4F& color, int stencilValue,
                             unsigned stencilWriteMask) {
    if (!vao_ || intoUnseenWindow()) return;
    Target& t = targets_.back();
    // Only a colour clear without clip or scissor reaches every pixel, so only such a clear
    // settles whether the target is opaque.
    if ((bits & GL_COLOR_BUFFER_BIT) && t.clips.empty() && t.scissors.empty()) t.opaque = color.a >= 1;
    Op op;
    op.pass = currentPass();
    // glClear ignores the stencil test but obeys the write mask, so the clear brings its own in
    // place of the pass's.
    op.pass.stencil.writeMask = stencilWriteMask;
    op.clearBits = bits;
    op.clearColor = color;
    op.clearStencil = stencilValue;
    ops_.push_back(std::move(op));
}

void GLRenderer::clear(const Color4F& color, bool depthAndStencil) {
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depthAndStencil) bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    // All eight bits, so every clip level is reset.
    recordClear(bits, color, 0, 0xFF);
}

// ---------------------------------------------------------------- running what was recorded

void GLRenderer::drop() {
    scattered_ = false;
    vertices_.clear();
    indices_.clear();
    ops_.clear();
}

void GLRenderer::flush() {
    // The list is emptied in every case below, so a mark into it must not outlive it.
    for (Target& t : targets_) t.firstOp = 0;
    if (ops_.empty() || !vao_) {
        drop();
        return;
    }
    if (inFrame_) flushedInFrame_ = true;
    pack();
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
    drop();
}

void GLRenderer::run(const Op& op) {
    const Pass& pass = op.pass;
    if (pass.framebuffer != 0) ++offscreenRuns_;
    state_.bindFramebuffer(pass.framebuffer);
    state_.viewport(pass.pixelsWide, pass.pixelsHigh);
    state_.stencil(pass.stencil);
    state_.colorMask(pass.colorWrite);
    const PixelRect* scissor = pass.scissored ? &pass.scissor : nullptr;
    // Declared out here because `scissor` may point at it until state_.scissor has read it.
    PixelRect box;
    // In a partial frame, window ops, clears included, touch only the changed rectangle, cut
    // further by their own scissor: {0, 0, 100, 100} with {50, 50, 100, 100} leaves {50, 50, 50,
    // 50}.
    if (damage_ && pass.framebuffer == 0) {
        box = *damage_;
        if (scissor) {
            const int x0 = std::max(box.x, scissor->x), y0 = std::max(box.y, scissor->y);
            const int x1 = std::min(box.x + box.w, scissor->x + scissor->w);
            const int y1 = std::min(box.y + box.h, scissor->y + scissor->h);
            box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        scissor = &box;
    }
    state_.scissor(scissor);
    if (op.clearBits) {
        state_.clearColor(op.clearColor);
        state_.clearStencil(op.clearStencil);
        // glClear leaves the depth buffer alone while depth writes are off.
        if (op.clearBits & GL_DEPTH_BUFFER_BIT) glDepthMask(GL_TRUE);
        glClear(op.clearBits);
        return;
    }
    applyProgram(op);
    // state_ makes no call for a texture that is already bound, so a changed count means a real
    // bind.
    const unsigned callsBefore = state_.calls();
    state_.bindTexture(GLTexture2D::nameOf(*op.texture));
    if (state_.calls() != callsBefore) ++frame_.textureBinds;
    state_.blend(op.blend.src, op.blend.dst);
    // The last argument is a byte offset into the bound index buffer, not an address: firstIndex 6
    // gives 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(op.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(op.firstIndex * sizeof(uint32_t)));
    ++frame_.drawCalls;
}

void GLRenderer::applyProgram(const Op& op) {
    const GLProgram& program = GLProgram::of(*op.program->getProgram());
    state_.useProgram(program.getName());
    // GL keeps uniform values in the program, so the same state at the same version need not be
    // set twice in a row. Only the last one is remembered, as another state of the same program
    // overwrites its values.
    if (appliedProgram_.get() == op.program.get() && appliedVersion_ == op.programVersion) return;
    program.applyUniforms(op.uniforms);
    // The extra one is u_texture.
    frame_.stateCalls += 1 + static_cast<unsigned>(op.uniforms.size());
    appliedProgram_ = op.program;
    appliedVersion_ = op.programVersion;
}

void GLRenderer::addCustomCommand(const std::function<void()>& command) {
    flush();
    if (vao_ && command) command();
}

// ---------------------------------------------------------------- targets

void GLRenderer::pushRenderTarget(Framebuffer* target) {
    if (!target) return;
    const Rect points(0, 0, static_cast<float>(target->getPixelsWide()),
                      static_cast<float>(target->getPixelsHigh()));
    targets_.push_back(makeTarget(GLFramebuffer::of(*target).getName(), target->getPixelsWide(),
                                  target->getPixelsHigh(), points));
    Target& t = targets_.back();
    t.texture = target->getTexture();
    t.offscreen = target;
    // Starts from what the texture already holds; clears and draws adjust it, and popRenderTarget
    // writes it back.
    t.opaque = t.texture->isOpaque();
    // batchFor and dropHiddenDraws do not go below this mark, so draws into this target neither
    // join nor remove those of the target around it.
    t.firstOp = ops_.size();
}

void GLRenderer::popRenderTarget() {
    // The window's entry stays, so a pop without a push does nothing.
    if (targets_.size() < 2) return;
    const Target& t = targets_.back();
    t.texture->setOpaque(t.opaque);
    // What went into the target is drawn now, while its framebuffer surely lives.
    flush();
    targets_.pop_back();
}

// ---------------------------------------------------------------- clipping

void GLRenderer::beginClipMask(bool inverted, float alphaThreshold) {
    Target& t = targets_.back();
    if (t.clips.size() >= kStencilLevels || t.clipOverflow > 0) {
        // Deeper levels are only counted, so that each endClip still meets its own begin. A ninth
        // and a tenth level nested in each other log once.
        if (t.clipOverflow++ == 0)
            LOG_WARN("render: clipping nested deeper than %u levels is not clipped", kStencilLevels);
        return;
    }
    // The target needs its stencil buffer by the time the ops recorded below run.
    if (t.offscreen) t.offscreen->useStencil();
    // Pushed before the clear, so size() - 1 is this level's own bit: the third level clears with
    // write mask 4 and leaves the outer bits 1 and 2 alone.
    t.clips.push_back({inverted, alphaThreshold, false});
    // Start this level's bit as "outside the mask"; the mask's fragments flip it.
    recordClear(GL_STENCIL_BUFFER_BIT, {}, inverted ? 0xFF : 0, 1u << (t.clips.size() - 1));
    t.clips.back().writingMask = true;
    // All masks share this state. Draws already recorded copied the old threshold, and the raised
    // version keeps later ones out of their batches.
    if (alphaThreshold < 1) alphaTest_->setUniformFloat("u_alphaThreshold", alphaThreshold);
}

void GLRenderer::beginClipContent() {
    Target& t = targets_.back();
    if (t.clipOverflow > 0 || t.clips.empty()) return;
    t.clips.back().writingMask = false;
}

void GLRenderer::endClip() {
    Target& t = targets_.back();
    // Levels that were only counted are the innermost, so they end first.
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
        // In a frame 800 points wide on 1600 pixels, x = 200 gives -0.5 in clip space and pixel
        // 400.
        Vec2 clip = t.projection.apply(p);
        return Vec2((clip.x + 1) / 2 * t.pixelsWide, (clip.y + 1) / 2 * t.pixelsHigh);
    };
    // The pixels whose centres lie inside, as a triangle over the rectangle would cover them.
    auto edge = [](float x) { return static_cast<int>(std::ceil(x - 0.5f)); };
    Vec2 a = toPixels(world.origin), b = toPixels({world.getMaxX(), world.getMaxY()});
    // Pixel 10 has its centre at 10.5: a left edge at 10.4 gives ceil(9.9) = 10 and takes it in,
    // one at 10.6 gives ceil(10.1) = 11 and leaves it out. The right edge rounds the same way and
    // is exclusive, so rectangles that touch share no pixel.
    int x0 = edge(std::min(a.x, b.x)), y0 = edge(std::min(a.y, b.y));
    int x1 = edge(std::max(a.x, b.x)), y1 = edge(std::max(a.y, b.y));
    if (!t.scissors.empty()) {
        const PixelRect& outer = t.scissors.back();
        x0 = std::max(x0, outer.x);
        y0 = std::max(y0, outer.y);
        x1 = std::min(x1, outer.x + outer.w);
        y1 = std::min(y1, outer.y + outer.h);
    }
    // One that lies outside the enclosing rectangle gets size 0 and shows nothing; it is pushed
    // all the same, so popScissor stays paired.
    t.scissors.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
}

void GLRenderer::popScissor() {
    Target& t = targets_.back();
    if (!t.scissors.empty()) t.scissors.pop_back();
}

}  // namespace eng
