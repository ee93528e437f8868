#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

enum class TextHAlignment { Left, Center, Right };

// One glyph of a bitmap font: where it sits on its page (pixels, origin top-left) and how it is
// placed relative to the pen (offsets down from the line's top, advance to the next pen position).
struct BMFontGlyph {
    Rect rect;
    float xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

// A glyph placed by a layout: its quad in the text's space (origin bottom-left of the text box,
// y up) and its source rectangle on its page.
struct PlacedGlyph {
    Rect quad;
    Rect source;
    int page = 0;
};

struct TextLayout {
    Size size;  // the text box: widest line by the number of lines times the line height
    std::vector<PlacedGlyph> glyphs;
};

// A bitmap font in the text ".fnt" format (lines of `tag key=value ...`: info, common, page, chars,
// char, kernings, kerning). Page pictures are named relative to the font file and must stay inside
// its folder.
class BMFont {
  public:
    // Parses the text of a font file found at `fullPath` (used to resolve its pages). nullopt, with
    // one log line naming the file and the fault, when the text is malformed.
    static std::optional<BMFont> parse(const std::string& text, const std::string& fullPath);
    // Loads through the search paths, once per file; later calls share the parsed font. Null (and
    // one log line) when the file is missing or malformed.
    static std::shared_ptr<const BMFont> load(const std::string& name);
    static void purgeCache();

    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    Size getPageSize() const { return pageSize_; }
    // Full paths of the page pictures, by page id.
    const std::vector<std::string>& getPages() const { return pages_; }
    const BMFontGlyph* findGlyph(char32_t code) const;
    float getKerning(char32_t first, char32_t second) const;

    // Lays out UTF-8 text: lines split at '\n', each line aligned within the widest one. Characters
    // the font lacks are skipped (and logged once per font and character).
    TextLayout layout(const std::string& utf8, TextHAlignment alignment) const;

  private:
    float lineHeight_ = 0;
    float base_ = 0;
    Size pageSize_;
    std::vector<std::string> pages_;
    std::unordered_map<char32_t, BMFontGlyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kernings_;
    std::string path_;
    mutable std::set<char32_t> missingLogged_;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string utf8ToUtf32(const std::string& utf8);

}  // namespace eng
