#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/BMFont.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

// Text in a bitmap font. The content size is the laid-out text box (widest line by the number of
// lines times the font's line height); the anchor starts at the centre. The node's displayed
// colour and opacity tint the glyphs.
class Label : public Node {
  public:
    // A label without a font yet (it shows nothing until setBMFontFilePath).
    static Label* create();
    // Null (with a log line) when the font cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::Left);
    bool init() override;
    bool init(const std::string& fntFile, const std::string& text, TextHAlignment alignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return alignment_; }
    // Switches font, keeping the text; false (and no change) when the font cannot be loaded.
    bool setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return fntFile_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The glyphs as placed, in the node's space.
    const TextLayout& getLayout() const { return layout_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    void relayout();

    std::string fntFile_;
    std::shared_ptr<const BMFont> font_;
    std::vector<RefPtr<Texture2D>> pages_;  // by page id; null when the picture is missing
    std::string text_;
    TextHAlignment alignment_ = TextHAlignment::Left;
    TextLayout layout_;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
    std::vector<Vertex> vertices_;  // scratch for drawing
};

}  // namespace eng
