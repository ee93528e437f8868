/*
 * Shows a string as textured quads, one batch for each font page. Changes of text, alignment or
 * font go through relayout(), which places the glyphs and updates the content size at once, so
 * draw() just turns the stored layout into vertices. The font and its page textures are switched
 * together, because a glyph's page number is an index into pages_.
 */
#include "engine/nodes/Label.h"

#include "engine/nodes/QuadBatch.h"
#include "engine/nodes/TextureCache.h"

namespace eng {

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment alignment) {
    return createAutoreleased<Label>(fntFile, text, alignment);
}

Label* Label::create() {
    return createAutoreleased<Label>();
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Label::init(const std::string& fntFile, const std::string& text, TextHAlignment alignment) {
    // Text and alignment are stored before the font is set, since setting it runs the first
    // layout.
    init();
    text_ = text;
    alignment_ = alignment;
    return setBMFontFilePath(fntFile);
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    // Loaded before any member changes, so a failure leaves the old font in place.
    std::shared_ptr<const BMFont> font = BMFont::load(fntFile);
    if (!font) return false;
    fntFile_ = fntFile;
    font_ = std::move(font);
    pages_.clear();
    // A picture that fails to load keeps its slot, so later page ids still match.
    for (const std::string& page : font_->getPages())
        pages_.emplace_back(TextureCache::getInstance().addImage(page));
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setAlignment(TextHAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    relayout();
}

void Label::relayout() {
    // Text and alignment set without a font are kept and laid out when one arrives.
    if (!font_) return;
    layout_ = font_->layout(text_, alignment_);
    setContentSize(layout_.size);
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (layout_.glyphs.empty() || renderer.isNull()) return;
    const Color4B color = vertexColor(getDisplayedColor(), getDisplayedOpacity());
    for (size_t page = 0; page < pages_.size(); ++page) {
        Texture2D* texture = pages_[page].get();
        if (!texture) continue;
        const float tw = static_cast<float>(texture->getPixelsWide()),
                    th = static_cast<float>(texture->getPixelsHigh());
        vertices_.clear();
        for (const PlacedGlyph& g : layout_.glyphs) {
            // Glyphs without area, such as a typical space, need no quad.
            if (g.page != static_cast<int>(page) || g.quad.size.width <= 0 || g.quad.size.height <= 0)
                continue;
            // Pixels become fractions of the page: x 64 to 96 on a page 256 wide gives 0.25 to
            // 0.375.
            const float l = g.source.getMinX() / tw, r = g.source.getMaxX() / tw;
            const float t = g.source.getMinY() / th, b = g.source.getMaxY() / th;
            const Rect& q = g.quad;
            // Page rows count down while the quad's y goes up, so the lower corners take the
            // source's bottom edge.
            vertices_.push_back({{q.getMinX(), q.getMinY()}, {l, b}, color});
            vertices_.push_back({{q.getMaxX(), q.getMinY()}, {r, b}, color});
            vertices_.push_back({{q.getMinX(), q.getMaxY()}, {l, t}, color});
            vertices_.push_back({{q.getMaxX(), q.getMaxY()}, {r, t}, color});
        }
        drawQuads(renderer, texture, nullptr, blend_, vertices_, transform);
    }
}

}  // namespace eng
