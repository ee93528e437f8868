#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"

namespace eng {

// A picture the renderer draws from (RGBA, premultiplied alpha, linear filtering, clamped edges).
// One texel is one design point. The renderer's backend makes it (the GL one: gl/GLTexture2D.h);
// nodes know it only by this face. Without a device the texture knows its size, draws nothing, and
// keeps the pixels it was made from until a device appears. When the device is rebuilt, a texture
// loaded from a file reads the file again; any other (a render target's) keeps its pixels across
// it. A texture made for a file with only its size known reads the file when it is first drawn.
class Texture2D : public Ref {
  public:
    static Texture2D* createWithImage(const Image& image);
    // Transparent; what render targets draw into.
    static Texture2D* createEmpty(int pixelsWide, int pixelsHigh);
    // Of that size; the pixels are read from `fullPath` when it is first drawn.
    static Texture2D* createForFile(const std::string& fullPath, int pixelsWide, int pixelsHigh);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    bool hasPremultipliedAlpha() const { return true; }
    // Before a draw: a texture whose file is still unread reads and uploads it now (a file that
    // no longer decodes leaves it blank). False when it cannot be drawn (no device).
    virtual bool prepareToDraw() = 0;

    // Every texel has full alpha: what covers a target with it hides all beneath. The renderer
    // tells it of the render targets it fills so; other pictures are not looked at.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // Linear (the default) or nearest filtering.
    void setAntiAliasTexParameters() { setLinear(true); }
    void setAliasTexParameters() { setLinear(false); }

    // The full path it was read from (set by the texture cache), so it can be read again.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& fullPath) { path_ = fullPath; }

  protected:
    Texture2D() = default;
    virtual void setLinear(bool linear) = 0;

    int width_ = 0, height_ = 0;
    std::string path_;

  private:
    bool opaque_ = false;
};

}  // namespace eng
