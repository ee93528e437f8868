/*
 * Builds and draws a picture stretched in nine parts. The setters for frame, insets and size each
 * end in rebuild(), which cuts both axes, drops cells that have nothing to show and stores the
 * rest in quads_ with positions and texture coordinates. draw() only adds the current colour and
 * passes the list to drawQuads(). Since rebuild() reads the frame, the insets and the content size
 * together, each has to be stored before it is called.
 */
#include "engine/nodes/Scale9Sprite.h"

#include "engine/nodes/QuadBatch.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace eng {
namespace {

// The four cut lines of one axis, in the source picture and in the node.
struct Cuts {
    float source[4];
    float dest[4];
};

// `low` and `high` are the cap sizes at the axis' start and end.
Cuts cutAxis(float original, float low, float high, float size) {
    // Clamping low first and high to what is left keeps the source cuts in order even when the
    // insets reach outside the picture.
    low = std::clamp(low, 0.f, original);
    high = std::clamp(high, 0.f, original - low);
    // With original 30 and caps of 10, size 100 puts the node's cuts at 0, 10, 90, 100. Size 10
    // gives k = 0.5 and cuts at 0, 5, 5, 10, so the middle has no width and is skipped later.
    float k = low + high > size && low + high > 0 ? size / (low + high) : 1.f;
    return {{0, low, original - high, original}, {0, low * k, size - high * k, size}};
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    return createAutoreleased<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    if (!file.empty() && file[0] == '#') return createWithSpriteFrameName(file.substr(1), capInsets);
    return createAutoreleased<Scale9Sprite>(SpriteFrameCache::getInstance().getFrameForPicture(file),
                                            capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createAutoreleased<Scale9Sprite>(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createAutoreleased<Scale9Sprite>(SpriteFrameCache::getInstance().getSpriteFrameByName(name),
                                            capInsets);
}

bool Scale9Sprite::init() {
    return init(nullptr, Rect());
}

bool Scale9Sprite::init(SpriteFrame* frame, const Rect& capInsets) {
    setAnchorPoint({0.5f, 0.5f});
    // Stored before the frame, because setSpriteFrame() already rebuilds with it.
    capInsets_ = capInsets;
    setSpriteFrame(frame);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    // Calls the base version on purpose: the override would set sizeSet_, and later frames could
    // then no longer bring their own size.
    if (!sizeSet_) Node::setContentSize(getOriginalSize());
    rebuild();
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    rebuild();
}

Size Scale9Sprite::getOriginalSize() const {
    return frame_ ? frame_->getOriginalSize() : Size();
}

void Scale9Sprite::setContentSize(const Size& size) {
    // Nothing clears this flag again, so from here on a new frame is stretched to the chosen size.
    sizeSet_ = true;
    Node::setContentSize(size);
    rebuild();
}

// Texture rows count downwards while t counts upwards, hence 1 - t for an upright frame. The
// rectangle keeps the picture's unturned width and height, so for a rotated frame t runs over the
// height along the texture's x, and s over the width along its y. Needs a frame with a texture,
// which rebuild() checks first.
Vec2 Scale9Sprite::texCoordAt(float s, float t) const {
    const Rect& r = frame_->getRect();
    const Texture2D* texture = frame_->getTexture();
    const float tw = static_cast<float>(texture->getPixelsWide()),
                th = static_cast<float>(texture->getPixelsHigh());
    // A rotated frame lies turned clockwise: the picture's left edge runs along the region's top.
    if (frame_->isRotated())
        return {(r.origin.x + t * r.size.height) / tw, (r.origin.y + s * r.size.width) / th};
    return {(r.origin.x + s * r.size.width) / tw, (r.origin.y + (1 - t) * r.size.height) / th};
}

void Scale9Sprite::rebuild() {
    quads_.clear();
    if (!frame_ || !frame_->getTexture()) return;
    const Size original = frame_->getOriginalSize();
    const Size trimmed = frame_->getRect().size;
    if (original.width <= 0 || original.height <= 0 || trimmed.width <= 0 || trimmed.height <= 0) return;

    Rect centre = capInsets_;
    // One empty side is enough to replace the whole rectangle: a 30 x 60 picture gets (10, 20, 10,
    // 20).
    if (centre.size.width <= 0 || centre.size.height <= 0)
        centre = Rect(original.width / 3, original.height / 3, original.width / 3, original.height / 3);
    const float top = centre.origin.y, bottom = original.height - centre.getMaxY();
    const Cuts xs =
        cutAxis(original.width, centre.origin.x, original.width - centre.getMaxX(), contentSize_.width);
    // The insets are measured from the top but the node's y goes up, so the bottom cap is the low
    // end here.
    const Cuts ys = cutAxis(original.height, bottom, top, contentSize_.height);  // y up

    // The trimmed part's place in the untrimmed picture (y up).
    const Vec2 trimOrigin((original.width - trimmed.width) / 2 + frame_->getOffset().x,
                          (original.height - trimmed.height) / 2 + frame_->getOffset().y);

    // Each cell shows the part of its source span that the trimmed picture covers.
    struct Span {
        float dest0, dest1, tex0, tex1;
    };
    auto span = [](const Cuts& c, int i, float trim0, float trimSize, Span& out) {
        const float s0 = c.source[i], s1 = c.source[i + 1];
        // For source cuts 0, 10, 20, 30 and a trimmed part from 4 to 26, the first cell keeps 4 to
        // 10. Unstretched, it is placed at 4 to 10 in the node and takes 0 to 6/22 of the trimmed
        // part, so the transparent border stays as a gap.
        const float a = std::max(s0, trim0), b = std::min(s1, trim0 + trimSize);
        if (s1 <= s0 || b <= a || c.dest[i + 1] <= c.dest[i]) return false;
        const float k = (c.dest[i + 1] - c.dest[i]) / (s1 - s0);
        // A stretched middle samples from half a texel inside its cuts, so filtering does not
        // pull in the caps' texels along the whole stretch.
        const float inset = i == 1 && k > 1 && b - a > 1 ? 0.5f : 0.f;
        out = {c.dest[i] + (a - s0) * k, c.dest[i] + (b - s0) * k, (a + inset - trim0) / trimSize,
               (b - inset - trim0) / trimSize};
        return true;
    };
    for (int j = 0; j < 3; ++j) {
        Span y;
        if (!span(ys, j, trimOrigin.y, trimmed.height, y)) continue;
        for (int i = 0; i < 3; ++i) {
            Span x;
            if (!span(xs, i, trimOrigin.x, trimmed.width, x)) continue;
            // The corner order is the one drawQuads() expects.
            quads_.push_back({{x.dest0, y.dest0}, texCoordAt(x.tex0, y.tex0), {}});
            quads_.push_back({{x.dest1, y.dest0}, texCoordAt(x.tex1, y.tex0), {}});
            quads_.push_back({{x.dest0, y.dest1}, texCoordAt(x.tex0, y.tex1), {}});
            quads_.push_back({{x.dest1, y.dest1}, texCoordAt(x.tex1, y.tex1), {}});
        }
    }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (quads_.empty() || renderer.isNull()) return;
    const Color4B color = vertexColor(getDisplayedColor(), getDisplayedOpacity());
    // Written on every draw, so a change of colour or opacity needs no rebuild.
    for (Vertex& v : quads_) v.color = color;
    drawQuads(renderer, frame_->getTexture(), nullptr, blend_, quads_, transform);
}

}  // namespace eng
