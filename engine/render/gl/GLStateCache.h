#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/Types.h"

namespace eng {

// What the GL renderer last set in the context, so that a call is made only when a value changes.
// Anything else that touches these states must put them back as it found them; invalidate() forgets
// everything (at the start of a frame, after the context was rebuilt). Counts the calls it makes.
class GLStateCache {
  public:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };
    // Stencil test, function and write mask; failing fragments replace or keep, passing ones keep.
    struct Stencil {
        bool test = false;
        unsigned func = 0, funcMask = 0, writeMask = 0;
        int ref = 0;
        bool replaceOnFail = false;
        bool operator==(const Stencil& o) const {
            return test == o.test && func == o.func && funcMask == o.funcMask && writeMask == o.writeMask &&
                   ref == o.ref && replaceOnFail == o.replaceOnFail;
        }
    };

    void invalidate() { *this = GLStateCache(calls_); }
    unsigned calls() const { return calls_; }

    void bindFramebuffer(unsigned framebuffer);
    void viewport(int width, int height);
    void useProgram(unsigned program);
    void bindTexture(unsigned texture);
    void blend(uint32_t src, uint32_t dst);
    void colorMask(bool write);
    void stencil(const Stencil& s);
    // The scissor test, off when `box` is null.
    void scissor(const Rect* box);
    void bindVertexArray(unsigned vao);
    void clearColor(const Color4F& color);
    void clearStencil(int value);

    GLStateCache() = default;

  private:
    explicit GLStateCache(unsigned calls) : calls_(calls) {}
    // True (and `known` updated) when `wanted` differs from what the context is known to hold.
    template <class T>
    bool change(std::optional<T>& known, const T& wanted) {
        if (known && *known == wanted) return false;
        known = wanted;
        ++calls_;
        return true;
    }

    unsigned calls_ = 0;
    std::optional<unsigned> framebuffer_, program_, texture_, vao_, stencilWriteMask_;
    std::optional<Rect> viewport_, scissorBox_;
    std::optional<std::array<uint32_t, 2>> blend_;
    std::optional<std::array<unsigned, 3>> stencilFunc_;
    std::optional<bool> blendOn_, colorMask_, scissorTest_, stencilTest_, stencilReplace_;
    std::optional<std::array<float, 4>> clearColor_;
    std::optional<int> clearStencil_;
};

}  // namespace eng
