#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

// An RGBA picture in memory, 8 bits a channel, rows from the top. Pictures decoded for drawing
// hold premultiplied alpha; PNG files hold straight alpha (encoding undoes the premultiplication).
class Image {
  public:
    Image() = default;
    // Transparent black.
    Image(int width, int height, bool premultiplied = true);

    // Any PNG (palette, grey, 16-bit, with or without alpha), whatever the file's name says.
    // nullopt with a reason in `error` when the bytes are not a readable PNG.
    static std::optional<Image> decode(const std::vector<unsigned char>& bytes, std::string* error = nullptr);
    // Decodes as decode() does, but hands the premultiplied rows to `rows` in bands (of about
    // `bandRows` rows, from the top; `first` is the band's first row, the buffer lives for the
    // call), so that the whole picture is never held at once. False with a reason in `error` when
    // the bytes do not decode; bands may have gone out before.
    using RowSink = std::function<void(const unsigned char* rows, int first, int count)>;
    static bool decodeInBands(const std::vector<unsigned char>& bytes, int bandRows, const RowSink& rows,
                              std::string* error = nullptr);
    // Width and height from a PNG's header alone, without decoding its pixels; nullopt with a
    // reason in `error` when the bytes do not start a readable PNG.
    static std::optional<Size> readSize(const std::vector<unsigned char>& bytes,
                                        std::string* error = nullptr);
    // PNG bytes of this picture (straight alpha), or empty when it is empty.
    std::vector<unsigned char> encodePNG() const;
    // Writes a PNG file at `path` (absolute, or relative to the writable folder); false and one log
    // line when it cannot.
    bool saveToFile(const std::string& path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool isPremultiplied() const { return premultiplied_; }
    unsigned char* data() { return pixels_.data(); }
    const unsigned char* data() const { return pixels_.data(); }
    // (x, y) from the top-left corner.
    Color4B pixel(int x, int y) const;
    void setPixel(int x, int y, const Color4B& c);

    void premultiply();
    // A copy with straight alpha (this one itself when it has it), as files and windows want.
    Image straightened() const;
    // The same in place, for a picture only written out after (a screen's worth is 3.5 MB).
    void straighten();
    void flipVertically();

  private:
    int width_ = 0, height_ = 0;
    bool premultiplied_ = true;
    std::vector<unsigned char> pixels_;
};

}  // namespace eng
