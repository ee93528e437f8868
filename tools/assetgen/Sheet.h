#pragma once
#include <map>
#include <string>
#include <vector>

#include "Image.h"
#include "Output.h"

namespace ag {

// A sprite sheet: named frames packed into one texture, written as "<folder>/<name>.png" plus a
// format-2 plist "<folder>/<name>.plist". Each frame is trimmed to its visible pixels (the plist's
// offset and sourceSize keep its place in the full picture), and frames with identical pixels
// share one rectangle.
class Sheet {
  public:
    explicit Sheet(std::string name, std::string folder = "res");

    void add(const std::string& frame, Image img);
    // Another name for a frame already added.
    void alias(const std::string& frame, const std::string& existing);
    // Packs and writes both files; a few frames go to the contact page named after the sheet.
    void write(Output& out);
    size_t frameCount() const { return names_.size(); }

  private:
    struct Placed {
        Image image;               // the trimmed part
        int trimX = 0, trimY = 0;  // its top-left inside the full picture
        int fullW = 0, fullH = 0;
        uint64_t hash = 0;
    };
    std::string name_, folder_;
    std::vector<Placed> unique_;
    std::map<std::string, size_t> names_;  // frame name -> index in unique_
    std::vector<std::string> order_;       // frame names in the order they were added
    std::map<std::string, Image> full_;    // untrimmed frames, for the contact page
};

// Shelf packing of rectangles (tallest first) with `pad` empty pixels around each; returns the
// top-left corner of each rectangle and the texture size (multiples of 4).
struct Packing {
    std::vector<std::pair<int, int>> at;
    int width = 0, height = 0;
};
Packing packRects(const std::vector<std::pair<int, int>>& sizes, int pad);
// Draws each image at its packed place into one texture.
Image compose(const std::vector<const Image*>& images, const Packing& packing);

// A frame's entry in a format-2 plist: where it sits in the texture (`frame`), the offset from the
// untrimmed picture's centre to the frame's (y up), and in `source` the frame's top-left inside the
// untrimmed picture with the untrimmed size.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct PixelOffset {
    int x = 0, y = 0;
};
std::string sheetFrameEntry(const std::string& name, const PixelRect& frame, const PixelOffset& offset,
                            const PixelRect& source);
// The whole format-2 plist around the frames' entries, for the texture "<name>.png".
std::string sheetPlist(const std::string& frames, const std::string& name, int width, int height);

// Plist text helpers shared by every plist the generator writes.
std::string plistHeader();
std::string plistFooter();
std::string xmlEscape(const std::string& s);

}  // namespace ag
