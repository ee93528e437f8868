#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/nodes/GLProgram.h"
#include "engine/nodes/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLContext.h"

namespace eng {

// The GLES 3 backend. Vertices are moved to clip space on the CPU (node transform, then the
// projection of the current target), gathered while texture, program state and blend stay the
// same, and drawn with one glDrawElements per batch. It draws into the context current on the
// main thread; the window (or a test) makes that context.
class GLRenderer : public Renderer, public GLResource {
public:
    GLRenderer();
    ~GLRenderer() override;

    bool isNull() const override { return false; }
    void beginFrame(const Size& designSize, const Color4F& clear) override;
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

    Stats lastFrameStats() const override { return last_; }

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
    struct PixelRect {
        int x, y, w, h;
    };
    // The window or an offscreen surface, with its own clipping state.
    struct Target {
        unsigned framebuffer = 0;
        int pixelsWide = 0, pixelsHigh = 0;
        AffineTransform projection;  // design points to clip space
        std::vector<ClipLevel> clips;
        unsigned clipOverflow = 0;  // levels beyond the stencil's 8 bits, not clipping
        std::vector<PixelRect> scissors;
    };

    static Target makeTarget(unsigned framebuffer, int pixelsWide, int pixelsHigh, const Size& points);
    void bindTarget();
    void applyStencil();
    void applyScissor();
    GLProgramState* programFor(const TrianglesCommand& command) const;

    std::vector<Target> targets_;  // [0] is the window
    std::vector<GpuVertex> vertices_;
    std::vector<uint16_t> indices_;
    RefPtr<Texture2D> batchTexture_;
    RefPtr<GLProgramState> batchProgram_;
    unsigned batchVersion_ = 0;
    BlendFunc batchBlend_;

    RefPtr<Texture2D> white_;
    RefPtr<GLProgramState> standard_;
    RefPtr<GLProgramState> alphaTest_;
    GLProgramState* override_ = nullptr;  // while a clip mask is written with an alpha threshold
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    Stats frame_, last_;
};

}  // namespace eng
