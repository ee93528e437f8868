#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLContext.h"
#include "engine/render/gl/GLProgram.h"
#include "engine/render/gl/GLStateCache.h"

namespace eng {

// The GLES 3 backend. Vertices are moved to clip space on the CPU (node transform, then the
// projection of the current target); triangles wholly outside the target are dropped. Draws are
// gathered while texture, program state (and its uniform values), blend and clipping stay the same,
// and a frame's batches and clears are recorded with the target and masks they go through and run
// at flush(): all their vertices go to the GPU in one upload, then each batch is one glDrawElements,
// with a GL call only where a state changes. flush() runs at the end of a frame, before a custom
// command and before pixels are read back. It draws into the context current on the main thread;
// the window (or a test) makes that context.
class GLRenderer : public Renderer, public GLResource {
  public:
    GLRenderer();
    ~GLRenderer() override;

    bool isNull() const override { return false; }
    void beginFrame(const Rect& frame, const Color4F& clear) override;
    void endFrame() override;
    void drawTriangles(const TrianglesCommand& command) override;
    void addCustomCommand(const std::function<void()>& command) override;
    void flush() override;

    void beginClipMask(bool inverted, float alphaThreshold) override;
    void beginClipContent() override;
    void endClip() override;
    void pushScissor(const Rect& world) override;
    void popScissor() override;
    void pushRenderTarget(Framebuffer* target) override;
    void popRenderTarget() override;
    void clear(const Color4F& color, bool depthAndStencil) override;

    bool isDrawingClipMask() const override;
    void redrawWindow() override { redraw_ = true; }
    unsigned long windowFramesDrawn() const override { return windowFrames_; }
    std::optional<PixelArea> takeWindowChange() override;
    void windowShown(bool backBufferKept) override { windowKeepsFrames_ = backBufferKept; }
    Stats lastFrameStats() const override { return last_; }

    // When nothing ever shows or reads the window (an offscreen run), frames are not drawn, and draws
    // and clears into it are dropped; offscreen targets (screenshots, render textures) are drawn as always.
    void setWindowUnseen(bool unseen) { windowUnseen_ = unseen; }
    bool isWindowSeen() const override { return !windowUnseen_; }

    void releaseGL() override;
    void restoreGL() override;

  private:
    struct GpuVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct ClipLevel {
        bool inverted;
        float alphaThreshold;
        bool writingMask;
    };
    using PixelRect = GLStateCache::Rect;
    // The window or an offscreen surface, with its own clipping state.
    struct Target {
        unsigned framebuffer = 0;
        int pixelsWide = 0, pixelsHigh = 0;
        AffineTransform projection;  // design points to clip space
        std::vector<ClipLevel> clips;
        unsigned clipOverflow = 0;  // levels beyond the stencil's 8 bits, not clipping
        std::vector<PixelRect> scissors;
        Texture2D* texture = nullptr;      // an offscreen target's picture; null for the window
        Framebuffer* offscreen = nullptr;  // null for the window
        bool opaque = false;               // every pixel has full alpha, as far as the draws so far tell
        size_t firstOp = 0;                // its own ops in ops_ start here
    };
    // Where and through which masks a recorded draw or clear lands.
    struct Pass {
        unsigned framebuffer = 0;
        int pixelsWide = 0, pixelsHigh = 0;
        GLStateCache::Stencil stencil;
        bool colorWrite = true;
        bool scissored = false;
        PixelRect scissor;
        bool operator==(const Pass& o) const {
            return framebuffer == o.framebuffer && pixelsWide == o.pixelsWide && pixelsHigh == o.pixelsHigh &&
                   stencil == o.stencil && colorWrite == o.colorWrite && scissored == o.scissored &&
                   (!scissored || scissor == o.scissor);
        }
    };
    // Where a draw can touch, in clip space.
    struct Area {
        float x0, y0, x1, y1;
        bool meets(const Area& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    };
    // Indices of a batch that lie together in indices_.
    struct IndexRun {
        size_t first, count;
    };
    // A batch of indexed triangles, or (with clearBits) a clear of the pass's target.
    struct Op {
        Pass pass;
        RefPtr<Texture2D> texture;
        RefPtr<ProgramState> program;
        unsigned programVersion = 0;
        std::map<std::string, ProgramState::Value> uniforms;
        BlendFunc blend;
        size_t firstIndex = 0, indexCount = 0;
        size_t firstVertex = 0;
        unsigned clearBits = 0;
        Color4F clearColor;
        int clearStencil = 0;
        // A batch gathers draws from later in the frame that touch nothing drawn in between, so
        // its indices may lie in several runs until pack() puts each batch's together.
        std::vector<Area> areas;
        std::vector<IndexRun> runs;
        bool overlaps(const Area& area) const;
        // The same draw or clear: one program state at one version holds the same uniform values.
        bool operator==(const Op& o) const;
        // The same but for the triangles it draws.
        bool sameBatch(const Op& o) const;
    };

    bool intoUnseenWindow() const { return windowUnseen_ && targets_.size() == 1; }
    // The frame being ended records what the last one drawn did, and nothing since has changed a
    // picture it may show.
    bool repeatsLastFrame() const;
    // The window's pixels where the frame being ended differs from the last one drawn, when both
    // run the same passes and clears; nullopt when the whole frame is to be drawn.
    std::optional<PixelRect> changedPixels() const;
    // Adds what a frame drawn into the window changed (nullopt: anything) to what is not shown yet.
    void addUnshownChange(const std::optional<PixelRect>& change);
    void drop();
    // A draw that hides the whole target under opaque texels: what the target holds so far cannot show.
    bool coversTarget(const TrianglesCommand& command, const AffineTransform& toClip,
                      Texture2D* texture) const;
    // Leaves out the draws recorded into the current target so far (its clears stay).
    void dropHiddenDraws();
    // The batch of the current target a draw with this state and area can join without changing
    // what covers what: the last batch, or an earlier one when no batch since touches the area.
    Op* batchFor(Texture2D* texture, ProgramState* program, unsigned version, const BlendFunc& blend,
                 const Pass& pass, const Area& area);
    // Puts each batch's indices together, in the order the batches run.
    void pack();
    static Target makeTarget(unsigned framebuffer, int pixelsWide, int pixelsHigh, const Rect& points);
    Pass currentPass() const;
    ProgramState* programFor(const TrianglesCommand& command) const;
    void recordClear(unsigned bits, const Color4F& color, int stencilValue, unsigned stencilWriteMask);
    void run(const Op& op);
    void applyProgram(const Op& op);

    std::vector<Target> targets_;  // [0] is the window
    std::vector<GpuVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Op> ops_;
    bool scattered_ = false;        // some batch's indices lie in more than one run
    std::vector<uint32_t> packed_;  // scratch for pack()

    RefPtr<Texture2D> white_;
    RefPtr<ProgramState> standard_;
    RefPtr<ProgramState> alphaTest_;
    GLStateCache state_;
    RefPtr<ProgramState> appliedProgram_;  // whose uniforms the context holds
    unsigned appliedVersion_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    Stats frame_, last_;
    unsigned callsAtFrameStart_ = 0;
    bool windowUnseen_ = false;
    // What the last frame drawn into the window recorded, to know an unchanged frame by.
    std::vector<GpuVertex> lastVertices_;
    std::vector<uint32_t> lastIndices_;
    std::vector<Op> lastOps_;
    // The window's back buffer holds the last frame drawn: a frame may draw only where it changed.
    bool windowKeepsFrames_ = false;
    std::optional<PixelRect> damage_;  // while a frame is run: the only window pixels it draws
    // What the frames drawn since the window last took its change changed.
    PixelRect unshown_{};
    bool unshownAnywhere_ = true;
    bool inFrame_ = false;
    bool flushedInFrame_ =
        false;  // the frame drew part of itself early (into a target, for a custom command)
    bool redraw_ = true;
    unsigned long windowFrames_ = 0;
    unsigned long offscreenRuns_ = 0;  // draws and clears run into offscreen targets
    unsigned long offscreenRunsAtLastFrame_ = 0;
};

}  // namespace eng
