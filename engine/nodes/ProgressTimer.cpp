/*
 * Cuts a sprite's picture down to a bar or a sector and draws only that part. Each setter stores
 * its value and rebuilds the outline at once, so shape_ matches the settings whenever draw() or
 * getShape() reads it. The outline is kept in 0..1 of the picture; draw() maps it onto the
 * sprite's own quad and sends it as a triangle fan. The sprite lends its quad, texture, program
 * and blend, while transform and tint come from this node.
 */
#include "engine/nodes/ProgressTimer.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace eng {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

Vec2 clamp01(const Vec2& v) {
    return {std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f)};
}

// Clockwise angle of `p` around `centre`, from straight up, in [0, 2π).
float clockwiseAngle(const Vec2& centre, const Vec2& p) {
    // Passing x before y puts zero straight up and makes angles grow clockwise: a point to the
    // right gives π/2.
    float a = std::atan2(p.x - centre.x, p.y - centre.y);
    return a < 0 ? a + kTwoPi : a;
}

// Where the ray from `from` (inside the unit square) at clockwise angle `angle` leaves the square.
Vec2 exitPoint(const Vec2& from, float angle) {
    const Vec2 dir(std::sin(angle), std::cos(angle));
    float t = std::numeric_limits<float>::max();
    // dir has length 1, so the smallest t is the distance to the first edge hit. A component near
    // zero is skipped, as its edge is practically never reached; the other one then supplies t.
    if (dir.x > 1e-6f) t = std::min(t, (1 - from.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, -from.x / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (1 - from.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, -from.y / dir.y);
    return clamp01(from + dir * t);
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAutoreleased<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is read from the sprite here and not again, so a sprite that changes size later has
    // to be set once more.
    setContentSize(sprite ? sprite->getContentSize() : Size());
    rebuild();
}

void ProgressTimer::setType(Type type) {
    type_ = type;
    rebuild();
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::clamp(percentage, 0.f, 100.f);
    rebuild();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = clamp01(midpoint);
    rebuild();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = clamp01(rate);
    rebuild();
}

void ProgressTimer::setReverseDirection(bool reverse) {
    reverse_ = reverse;
    rebuild();
}

void ProgressTimer::rebuild() {
    shape_.clear();
    if (type_ == Type::Bar)
        buildBar();
    else
        buildRadial();
}

void ProgressTimer::buildBar() {
    const float alpha = percentage_ / 100;
    const Vec2 mid = reverse_ ? Vec2(1 - midpoint_.x, 1 - midpoint_.y) : midpoint_;
    // Each axis shows the share (1 - rate) + rate * alpha of the picture, spread around the midpoint
    // so that the whole picture is reached at alpha = 1.
    auto range = [alpha](float m, float rate, float& lo, float& hi) {
        // With m = 0.5, rate = 1 and alpha = 0.4 the share is 0.4 and the range 0.3 to 0.7. A
        // share of 0, as at rate 1 and 0 percent, gives an empty range and leaves shape_ empty.
        const float share = (1 - rate) + rate * alpha;
        lo = m - share * m;
        hi = m + share * (1 - m);
        return hi > lo;
    };
    float x0, x1, y0, y1;
    if (!range(mid.x, barChangeRate_.x, x0, x1) || !range(mid.y, barChangeRate_.y, y0, y1)) return;
    shape_ = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

void ProgressTimer::buildRadial() {
    if (percentage_ <= 0) return;
    // Built clockwise; reversed, it is built in the mirrored picture and mirrored back.
    const Vec2 mid = reverse_ ? Vec2(1 - midpoint_.x, midpoint_.y) : midpoint_;
    const float sweep = kTwoPi * percentage_ / 100;
    // With a centred midpoint and 25 percent, sweep is π/2, only the corner (1, 1) at π/4 lies
    // within it, and the outline is (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
    shape_.push_back(mid);
    shape_.push_back({mid.x, 1});
    for (Vec2 corner : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)})
        if (clockwiseAngle(mid, corner) < sweep) shape_.push_back(corner);
    shape_.push_back(percentage_ >= 100 ? Vec2(mid.x, 1) : exitPoint(mid, sweep));
    if (reverse_)
        for (Vec2& p : shape_) p.x = 1 - p.x;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!sprite_ || shape_.size() < 3 || renderer.isNull()) return;
    Vertex quad[4];
    // Taken afresh on each draw, so a new frame or flip of the sprite shows without a rebuild. The
    // quad's own colours are replaced by this node's tint.
    sprite_->buildQuad(quad);
    const Color4B color = vertexColor(getDisplayedColor(), getDisplayedOpacity());
    // Positions and texels interpolate across the sprite's quad, which may be trimmed or turned.
    auto at = [&quad, &color](const Vec2& p) {
        auto mix = [&p](const Vec2& bl, const Vec2& br, const Vec2& tl, const Vec2& tr) {
            return bl * ((1 - p.x) * (1 - p.y)) + br * (p.x * (1 - p.y)) + tl * ((1 - p.x) * p.y) +
                   tr * (p.x * p.y);
        };
        return Vertex{mix(quad[0].position, quad[1].position, quad[2].position, quad[3].position),
                      mix(quad[0].texCoord, quad[1].texCoord, quad[2].texCoord, quad[3].texCoord), color};
    };
    vertices_.clear();
    indices_.clear();
    for (const Vec2& p : shape_) vertices_.push_back(at(p));
    // The triangles share point 0: a bar's four points give 0, 1, 2 and 0, 2, 3.
    for (size_t i = 1; i + 1 < shape_.size(); ++i)
        for (size_t k : {size_t(0), i, i + 1}) indices_.push_back(static_cast<uint16_t>(k));

    TrianglesCommand command;
    command.texture = sprite_->getTexture();
    command.program = sprite_->getProgramState();
    command.blend = sprite_->getBlendFunc();
    command.vertices = vertices_.data();
    command.vertexCount = vertices_.size();
    command.indices = indices_.data();
    command.indexCount = indices_.size();
    command.transform = transform;
    renderer.drawTriangles(command);
}

}  // namespace eng
