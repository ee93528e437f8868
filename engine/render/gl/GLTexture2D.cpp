/*
 * Keeps one GL texture in step with a context that can come and go. Pixels come from an image or
 * from a file on first draw, or the storage starts without any; upload() creates the name if
 * needed and defines that storage. releaseGL() drops the name, first reading the pixels back when
 * there is no path, and restoreGL() rebuilds from the file or saved_. Code that changes a binding
 * here puts the previous one back.
 */
#include "engine/render/gl/GLTexture2D.h"

#include <GLES3/gl3.h>

#include <optional>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace eng {

// The backend's textures are the GL ones.
Texture2D* Texture2D::createWithImage(const Image& image) {
    return createAutoreleased<GLTexture2D>(image);
}

Texture2D* Texture2D::createEmpty(int pixelsWide, int pixelsHigh) {
    return createAutoreleased<GLTexture2D>(pixelsWide, pixelsHigh);
}

Texture2D* Texture2D::createForFile(const std::string& fullPath, int pixelsWide, int pixelsHigh) {
    return createAutoreleased<GLTexture2D>(fullPath, pixelsWide, pixelsHigh);
}

GLTexture2D::~GLTexture2D() {
    if (name_ && GLContext::getInstance().isCurrent()) glDeleteTextures(1, &name_);
}

bool GLTexture2D::init(const Image& image) {
    if (image.empty()) return false;
    width_ = image.width();
    height_ = image.height();
    // Decoded pictures come premultiplied: a copy is made only to premultiply another.
    std::optional<Image> converted;
    if (!image.isPremultiplied()) {
        converted = image;
        converted->premultiply();
    }
    // Points into `converted` when a copy was made, so that copy must outlive the upload or assign
    // below.
    const unsigned char* pixels = converted ? converted->data() : image.data();
    if (GLContext::getInstance().isCurrent())
        upload(pixels);
    else  // kept for the context to come
        saved_.assign(pixels, pixels + static_cast<size_t>(width_) * height_ * 4);
    return true;
}

bool GLTexture2D::init(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    width_ = pixelsWide;
    height_ = pixelsHigh;
    upload(nullptr);
    return true;
}

// Only records the request: prepareToDraw() does the reading, and name_ stays 0 until then.
bool GLTexture2D::init(const std::string& fullPath, int pixelsWide, int pixelsHigh) {
    if (fullPath.empty() || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    width_ = pixelsWide;
    height_ = pixelsHigh;
    path_ = fullPath;
    unread_ = true;
    return true;
}

bool GLTexture2D::prepareToDraw() {
    if (unread_ && GLContext::getInstance().isCurrent()) {
        // Cleared before the read, so a bad file is tried once and not on every draw.
        unread_ = false;
        if (!uploadFile()) upload(nullptr);
    }
    return name_ != 0;
}

void GLTexture2D::upload(const unsigned char* pixels) {
    if (!GLContext::getInstance().isCurrent()) return;
    if (!name_) glGenTextures(1, &name_);
    GLint previous = 0;
    // GLStateCache skips a bind it believes is in place, so the binding found here must be back at
    // the end.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
    // Only level 0 is defined, so a minifying filter that uses mipmaps would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void GLTexture2D::setLinear(bool linear) {
    linear_ = linear;
    // Without a name the flag is enough, as upload() applies it.
    if (!name_) return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name_);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void GLTexture2D::releaseGL() {
    if (!name_) return;
    if (path_.empty()) {
        // Nothing to read it back from later: keep the pixels (rows come back in upload order).
        saved_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        // GL ES cannot read a texture directly, so it is attached to a temporary framebuffer.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // When incomplete, saved_ keeps its zeros at full size, and those are what restoreGL() can
        // upload.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, saved_.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fbo);
    }
    glDeleteTextures(1, &name_);
    name_ = 0;
}

bool GLTexture2D::uploadFile() {
    // The picture goes up in bands of rows, so that a decoded copy of it never sits beside GL's.
    constexpr int kBandRows = 64;
    std::optional<std::vector<unsigned char>> bytes = FileUtils::getInstance().getDataFromFile(path_);
    std::optional<Size> size = bytes ? Image::readSize(*bytes) : std::nullopt;
    // The storage and the bands rely on width_ and height_, so a file of another size is refused,
    // like an unreadable one.
    if (size && size->width == width_ && size->height == height_) {
        upload(nullptr);
        GLint previous = 0;
        // upload() has put the old binding back. The texture must stay bound until decoding ends,
        // because the callback writes to whatever is bound.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool decoded =
            Image::decodeInBands(*bytes, kBandRows, [this](const unsigned char* rows, int first, int count) {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, width_, count, GL_RGBA, GL_UNSIGNED_BYTE, rows);
            });
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        if (decoded) return true;
    }
    LOG_WARN("texture: cannot read %s; it stays blank", path_.c_str());
    return false;
}

void GLTexture2D::restoreGL() {
    if (unread_) return;  // read when first drawn
    if (!path_.empty() && uploadFile()) return;
    // saved_ counts only at full size: 100 x 50 needs 20000 bytes. When empty, null is passed and
    // only the storage is defined.
    upload(saved_.size() == static_cast<size_t>(width_) * height_ * 4 ? saved_.data() : nullptr);
    saved_.clear();
    saved_.shrink_to_fit();
}

}  // namespace eng
