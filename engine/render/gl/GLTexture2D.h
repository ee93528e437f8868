#pragma once
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLContext.h"

namespace eng {

// The GL side of a texture: its GL name, made and rebuilt with the context.
class GLTexture2D : public Texture2D, public GLResource {
  public:
    ~GLTexture2D() override;
    bool init(const Image& image);
    bool init(int pixelsWide, int pixelsHigh);
    bool init(const std::string& fullPath, int pixelsWide, int pixelsHigh);

    // The GL name, 0 without a context.
    unsigned getName() const { return name_; }
    // Every texture is the GL one while GL draws.
    static unsigned nameOf(const Texture2D& texture) {
        return static_cast<const GLTexture2D&>(texture).getName();
    }
    bool prepareToDraw() override;

    void releaseGL() override;
    void restoreGL() override;

  private:
    void upload(const unsigned char* pixels);
    // Uploads what the file holds now; false (with a log line) when it no longer gives this size.
    bool uploadFile();
    void setLinear(bool linear) override;

    unsigned name_ = 0;
    bool linear_ = true;
    bool unread_ = false;               // made for a file not read yet
    std::vector<unsigned char> saved_;  // pixels kept while no context holds them
};

}  // namespace eng
