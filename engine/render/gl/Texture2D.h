#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"
#include "engine/render/gl/GLContext.h"

namespace eng {

// A picture on the GPU (RGBA, premultiplied alpha, linear filtering, clamped edges). One texel is
// one design point. Without a GL context the texture knows its size, draws nothing, and keeps the
// pixels it was made from until a context appears. When the context is rebuilt, a texture loaded
// from a file reads the file again; any other (a render target's) keeps its pixels across it.
// A texture made for a file with only its size known reads the file when it is first drawn, and
// holds neither pixels nor a GL object before that.
class Texture2D : public Ref, public GLResource {
  public:
    static Texture2D* createWithImage(const Image& image);
    // Transparent; what render targets draw into.
    static Texture2D* createEmpty(int pixelsWide, int pixelsHigh);
    // Of that size; the pixels are read from `fullPath` when it is first drawn.
    static Texture2D* createForFile(const std::string& fullPath, int pixelsWide, int pixelsHigh);
    ~Texture2D() override;
    bool init(const Image& image);
    bool init(int pixelsWide, int pixelsHigh);
    bool init(const std::string& fullPath, int pixelsWide, int pixelsHigh);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    bool hasPremultipliedAlpha() const { return true; }
    // The GL name, 0 without a context.
    unsigned getName() const { return name_; }
    // Before a draw: a texture whose file is still unread reads and uploads it now (a file that
    // no longer decodes leaves it blank). False when it cannot be drawn (no context).
    bool prepareToDraw();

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

    void releaseGL() override;
    void restoreGL() override;

  private:
    void upload(const unsigned char* pixels);
    // Uploads what the file holds now; false (with a log line) when it no longer gives this size.
    bool uploadFile();
    void setLinear(bool linear);

    int width_ = 0, height_ = 0;
    unsigned name_ = 0;
    bool linear_ = true;
    std::string path_;
    bool unread_ = false;               // made for a file not read yet
    bool opaque_ = false;
    std::vector<unsigned char> saved_;  // pixels kept while no context holds them
};

}  // namespace eng
