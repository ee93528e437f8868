#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/BackgroundJobs.h"
#include "engine/render/Texture2D.h"

namespace eng {

// Textures by file, each read once. Names resolve through FileUtils (search paths); the key is
// the full path. A file that is missing or not a PNG gives null and one log line per name.
class TextureCache {
  public:
    using Callback = std::function<void(Texture2D*)>;

    static TextureCache& getInstance();
    // Null once destroyed (during static teardown).
    static TextureCache* peekInstance();
    ~TextureCache();

    Texture2D* addImage(const std::string& name);
    // Reads and decodes on the loader thread; the texture is made and `callback` runs on the main
    // thread during a later frame (through the Director's task queue), with null on failure.
    // Also when the texture is cached already, the callback waits for the next frame.
    void addImageAsync(const std::string& name, Callback callback);
    // The texture of a name or full path when it is loaded, else null.
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    // Drops the textures only the cache still holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

    // Where little or nothing is drawn (--no-render, a headless run's screenshots) pictures read
    // from then on have their PNG header read for their size; each texture reads its file's pixels
    // when it is first drawn, if ever.
    void setSizesOnly(bool sizesOnly) { sizesOnly_ = sizesOnly; }

    // What a file gave: its pixels (none when only the size was read) and its size.
    struct Picture {
        Image pixels;
        int width = 0, height = 0;
    };

  private:
    TextureCache();
    std::string keyFor(const std::string& name) const;
    Texture2D* insert(const std::string& fullPath, const Picture& picture);
    void warnOnce(const std::string& name, const std::string& why);

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::set<std::string> warned_;
    bool sizesOnly_ = false;
    BackgroundJobs decoder_;  // reads and decodes the files of addImageAsync, in request order
};

}  // namespace eng
