#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/Types.h"

namespace eng {

class Framebuffer;
class ProgramState;
class Texture2D;

// Sent through the Director's event dispatcher after the graphics context was rebuilt and every
// texture and program was reloaded.
inline constexpr const char* kEventRendererRecreated = "event_renderer_recreated";

// Blend factors are GL enum numbers, as scene and particle files write them.
struct BlendFunc {
    static constexpr uint32_t kZero = 0, kOne = 1, kSrcColor = 0x0300, kOneMinusSrcColor = 0x0301,
                              kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303, kDstAlpha = 0x0304,
                              kOneMinusDstAlpha = 0x0305, kDstColor = 0x0306, kOneMinusDstColor = 0x0307;
    uint32_t src = kOne;
    uint32_t dst = kOneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    // Textures hold premultiplied alpha, so this is the normal "over".
    static constexpr BlendFunc alphaPremultiplied() { return {kOne, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc alphaNonPremultiplied() { return {kSrcAlpha, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {kOne, kOne}; }
    static constexpr BlendFunc disable() { return {kOne, kZero}; }
};

// One vertex as a node hands it over: position in the node's space (design points), texture
// coordinate (0..1, t = 0 at the top row of the picture) and colour.
struct Vertex {
    Vec2 position;
    Vec2 texCoord;
    Color4B color;
};

// The colour a vertex carries for a node's displayed colour and opacity. Textures hold
// premultiplied alpha, so with the default blend the colour is premultiplied too.
inline Color4B vertexColor(const Color3B& color, uint8_t opacity, bool premultiplied = true) {
    if (!premultiplied) return {color.r, color.g, color.b, opacity};
    auto mul = [opacity](uint8_t c) { return static_cast<uint8_t>((c * opacity + 127) / 255); };
    return {mul(color.r), mul(color.g), mul(color.b), opacity};
}

// Indexed triangles from one node. Everything referenced only has to live for the call.
struct TrianglesCommand {
    Texture2D* texture = nullptr;     // null: plain colour (a white texel)
    ProgramState* program = nullptr;  // null: the standard sprite program
    BlendFunc blend = BlendFunc::alphaPremultiplied();
    const Vertex* vertices = nullptr;
    size_t vertexCount = 0;  // at most 65535
    const uint16_t* indices = nullptr;
    size_t indexCount = 0;      // three per triangle, into `vertices`
    AffineTransform transform;  // node space to world (design points)
};

// Whole pixels of the window, counted from its bottom-left corner.
struct PixelArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// What nodes draw through, in draw order. The null backend ignores everything; the GL backend
// batches consecutive draws that share texture, program and blend, and runs every other call at
// once after drawing what came before it. Calls may come outside a frame too (drawing a node into
// a render target from a timer or a touch handler).
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual bool isNull() const { return true; }
    // False while nothing shows the window (an offscreen run): a frame then only keeps the shown
    // nodes in draw order, as without a renderer, while screenshots and render targets draw as always.
    virtual bool isWindowSeen() const { return !isNull(); }
    // Starts a frame on the window: `frame` (the whole frame in design points) fills the viewport.
    virtual void beginFrame(const Rect& frame, const Color4F& clear) {}
    virtual void endFrame() {}

    virtual void drawTriangles(const TrianglesCommand& command) {}
    // Draws a quad: four vertices in the order bottom-left, bottom-right, top-left, top-right.
    void drawQuad(Texture2D* texture, ProgramState* program, const BlendFunc& blend, const Vertex (&quad)[4],
                  const AffineTransform& transform);
    // Runs `command` now, after everything submitted before it has been drawn: the hook for a
    // node that needs its own GL state. The command must leave the GL state as it found it.
    virtual void addCustomCommand(const std::function<void()>& command) {}
    // Draws whatever is batched.
    virtual void flush() {}

    // Stencil clipping, nestable (up to 8 levels per target). Between beginClipMask and
    // beginClipContent draws only mark the mask; with alphaThreshold below 1, only where the
    // texel's alpha is above it. Between beginClipContent and endClip draws show only inside
    // the mask (outside it when inverted) and inside every enclosing mask.
    virtual void beginClipMask(bool inverted, float alphaThreshold) {}
    virtual void beginClipContent() {}
    virtual void endClip() {}
    // True between beginClipMask and beginClipContent: what is drawn then marks the mask, whatever
    // its colour or opacity.
    virtual bool isDrawingClipMask() const { return false; }

    // Rectangular clipping in world design points, nestable (the rectangles intersect).
    virtual void pushScissor(const Rect& world) {}
    virtual void popScissor() {}

    // Offscreen drawing: until the matching pop, draws go into `target`, whose size in points
    // fills it. Clipping and scissor state belong to each target.
    virtual void pushRenderTarget(Framebuffer* target) {}
    virtual void popRenderTarget() {}
    // Clears the current target (colour, and depth and stencil when asked).
    virtual void clear(const Color4F& color, bool depthAndStencil) {}

    // A frame that would put on the window exactly what the last one drawn there did is not drawn
    // again. After the window's pixels were lost (uncovered, shown again, resized, its context
    // rebuilt) the next frame is drawn whatever it holds.
    virtual void redrawWindow() {}
    // Frames drawn into the window so far: unchanged when a frame was left out, so there is
    // nothing new to show.
    virtual unsigned long windowFramesDrawn() const { return 0; }
    // Where the frames drawn into the window since the last call may differ from what it showed
    // before them; nullopt when that may be anywhere.
    virtual std::optional<PixelArea> takeWindowChange() { return std::nullopt; }
    // The window has shown the frames drawn so far. `backBufferKept`: by copying its back buffer,
    // which still holds the last frame, so a frame that changes only some of its pixels is drawn
    // only there; else by a swap (or the browser's), after which the back buffer holds what it
    // may and every frame is drawn whole.
    virtual void windowShown(bool backBufferKept) {}

    // Counters of the last frame drawn into the window (for tests and benchmarks).
    struct Stats {
        unsigned drawCalls = 0;
        unsigned vertices = 0;
        unsigned stateCalls = 0;    // GL calls that set state (binds, blend, masks, uniforms)
        unsigned uploads = 0;       // vertex buffer uploads
        unsigned textureBinds = 0;  // draws that bound another texture than the draw before
    };
    virtual Stats lastFrameStats() const { return {}; }
};

class NullRenderer : public Renderer {};

}  // namespace eng
