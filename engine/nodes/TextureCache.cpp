/*
 * Turns a picture name into one shared texture. A name is resolved to a full path, looked up in
 * the map and, on a miss, read, decoded and inserted under that path. addImage does all of this on
 * the calling thread; addImageAsync leaves just the reading and decoding to decoder_ and inserts
 * from the job's done step, so the loader thread does not touch the map or the warned names.
 * sizesOnly_ is copied when a request is made and picks whether pixels are decoded or just the
 * size is read.
 */
#include "engine/nodes/TextureCache.h"

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace eng {
namespace {
TextureCache* g_instance = nullptr;

// The size of a picture from the first chunks of its file, or from the whole file when more stands
// before its pixels; on failure the reason goes to `error`.
std::optional<Size> readPictureSize(const std::string& fullPath, std::string& error) {
    constexpr size_t kHead = 64 * 1024;
    FileUtils& files = FileUtils::getInstance();
    std::optional<std::vector<unsigned char>> bytes = files.getDataFromFile(fullPath, kHead);
    std::optional<Size> size = bytes ? Image::readSize(*bytes, &error) : std::nullopt;
    // A read that filled the 65536-byte limit may have been cut short, so the whole file gets a
    // second try. A 40000-byte file came back complete, and reading it again would give the same
    // failure.
    if (!size && bytes && bytes->size() == kHead) {
        bytes = files.getDataFromFile(fullPath);
        size = bytes ? Image::readSize(*bytes, &error) : std::nullopt;
    }
    if (!bytes) error = "cannot be read";
    return size;
}

// Reads and decodes a file (only its size when `sizeOnly`: the picture then has no pixels); on
// failure the reason goes to `error`.
std::optional<TextureCache::Picture> readPicture(const std::string& fullPath, bool sizeOnly,
                                                 std::string& error) {
    LOG_DEBUG("texture: reading %s", fullPath.c_str());
    if (sizeOnly) {
        std::optional<Size> size = readPictureSize(fullPath, error);
        if (!size) return std::nullopt;
        return TextureCache::Picture{{}, static_cast<int>(size->width), static_cast<int>(size->height)};
    }
    std::optional<std::vector<unsigned char>> bytes = FileUtils::getInstance().getDataFromFile(fullPath);
    if (!bytes) {
        error = "cannot be read";
        return std::nullopt;
    }
    std::optional<Image> image = Image::decode(*bytes, &error);
    if (!image) return std::nullopt;
    // The size is taken before the move below, which may leave the image empty.
    const int w = image->width(), h = image->height();
    return TextureCache::Picture{std::move(*image), w, h};
}
}  // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() {
    g_instance = this;
}

TextureCache* TextureCache::peekInstance() {
    return g_instance;
}

TextureCache::~TextureCache() {
    // Requests never started are not delivered; they no longer count as work in flight.
    decoder_.stop();
    g_instance = nullptr;
}

void TextureCache::warnOnce(const std::string& name, const std::string& why) {
    if (warned_.insert(name).second) LOG_WARN("texture: %s %s", name.c_str(), why.c_str());
}

// Empty when the name does not resolve. addImage and addImageAsync stop on that, so no texture is
// stored under an empty key.
std::string TextureCache::keyFor(const std::string& name) const {
    return name.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(name);
}

// An entry already in the map wins: two async requests for one file made before either finishes
// both read it, and the second gets the first one's texture while its own pixels are dropped.
Texture2D* TextureCache::insert(const std::string& fullPath, const Picture& picture) {
    auto it = textures_.find(fullPath);
    if (it != textures_.end()) return it->second.get();
    // A picture without pixels still has its size; its file is read when it is first drawn.
    Texture2D* texture = picture.pixels.empty()
                             ? Texture2D::createForFile(fullPath, picture.width, picture.height)
                             : Texture2D::createWithImage(picture.pixels);
    if (!texture) return nullptr;
    texture->setPath(fullPath);
    textures_.emplace(fullPath, texture);
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    const std::string key = keyFor(name);
    if (key.empty()) {
        warnOnce(name, "not found");
        return nullptr;
    }
    if (Texture2D* cached = getTextureForKey(key)) return cached;
    std::string error;
    std::optional<Picture> picture = readPicture(key, sizesOnly_, error);
    if (!picture) {
        warnOnce(name, error);
        return nullptr;
    }
    return insert(key, *picture);
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    TaskQueue& queue = Director::getInstance()->getTaskQueue();
    const std::string key = keyFor(name);
    if (key.empty()) {
        warnOnce(name, "not found");
        // Posted rather than called, so the callback does not run before addImageAsync returns.
        queue.post([callback] {
            if (callback) callback(nullptr);
        });
        return;
    }
    if (Texture2D* cached = getTextureForKey(key)) {
        // The task holds its own reference, so the texture outlives a removal from the cache
        // before the callback runs.
        RefPtr<Texture2D> texture = cached;
        queue.post([texture, callback] {
            if (callback) callback(texture.get());
        });
        return;
    }
    // Shared by both steps of the job: work fills it on the loader thread, and done reads it after
    // work has ended, so it needs no lock.
    struct Read {
        std::optional<Picture> picture;
        std::string error;
    };
    auto read = std::make_shared<Read>();
    decoder_.run(
        [read, key, sizeOnly = sizesOnly_] { read->picture = readPicture(key, sizeOnly, read->error); },
        [read, key, callback = std::move(callback)] {
            // The cache is looked up anew instead of capturing this, since done may still wait in
            // the task queue when the cache is destroyed.
            TextureCache* cache = peekInstance();
            if (!cache) return;
            Texture2D* texture = nullptr;
            if (read->picture)
                texture = cache->insert(key, *read->picture);
            else
                cache->warnOnce(key, read->error);
            if (callback) callback(texture);
        });
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    if (it == textures_.end()) it = textures_.find(keyFor(name));
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    if (textures_.erase(name) == 0) textures_.erase(keyFor(name));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the map's own reference; a texture that something else also holds has 2
        // or more and stays.
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace eng
