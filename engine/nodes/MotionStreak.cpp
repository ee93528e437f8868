/*
 * Records where a moving node has been and draws those places as one textured band that fades
 * towards its tail. Each update ages the points, drops the expired ones from the front and may add
 * the current position at the back, so points_ stays ordered oldest first. The draw step rebuilds
 * the vertices and indices from points_ and sends them as one command. Points are in the parent's
 * space, so visit gives draw the parent's transform and keeps the node's own for its children.
 */
#include "engine/nodes/MotionStreak.h"

#include "engine/nodes/TextureCache.h"

namespace eng {
namespace {
// At 32767 points the highest vertex number is 65533, which still fits the 16-bit indices built in
// draw.
constexpr size_t kMaxPoints = 65535 / 2;  // two vertices a point in one command
}

MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
    return create(fade, minSegment, stroke, color, TextureCache::getInstance().addImage(textureFile));
}

MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color,
                                   Texture2D* texture) {
    return createAutoreleased<MotionStreak>(fade, minSegment, stroke, color, texture);
}

bool MotionStreak::init(float fade, float minSegment, float stroke, const Color3B& color,
                        Texture2D* texture) {
    // The negated test refuses NaN as well as zero and negatives; draw divides by fade_.
    if (!(fade > 0)) return false;
    fade_ = fade;
    minSegment_ = std::max(0.f, minSegment);
    stroke_ = stroke;
    texture_ = texture;
    setColor(color);
    return true;
}

void MotionStreak::reset() {
    points_.clear();
}

void MotionStreak::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionStreak::update(float dt) {
    for (Point& p : points_) p.age += dt;
    auto faded =
        std::find_if(points_.begin(), points_.end(), [this](const Point& p) { return p.age < fade_; });
    points_.erase(points_.begin(), faded);  // ages fall from oldest to newest
    // An empty trail takes the position at once, so a resting node whose trail has faded keeps a
    // single point. With a minimum segment of 0 a point is added on each update.
    if (points_.empty() || points_.back().position.distance(position_) >= minSegment_) {
        if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
        points_.push_back({position_, 0});
    }
}

void MotionStreak::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    draw(renderer, parentTransform);  // the trail lives in the parent's space
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    for (Node* child : children_) child->visit(renderer, transform);
}

void MotionStreak::draw(Renderer& renderer, const AffineTransform& transform) {
    if (points_.size() < 2 || !texture_ || renderer.isNull()) return;
    const Color3B color = getDisplayedColor();
    const float opacity = getDisplayedOpacity();
    const float half = stroke_ / 2;
    const size_t n = points_.size();
    vertices_.clear();
    for (size_t i = 0; i < n; ++i) {
        // The band's direction at a point: along its neighbours.
        const Vec2 d = points_[std::min(i + 1, n - 1)].position - points_[i > 0 ? i - 1 : 0].position;
        const float len = d.length();
        // A quarter turn of d, scaled to half the stroke: d = (10, 0) with stroke 8 gives (0, 4).
        // Neighbours at the same place give length 0, so a fixed normal avoids the division.
        const Vec2 normal = len > 0 ? Vec2(-d.y, d.x) * (half / len) : Vec2(0, half);
        // Opacity 200 at age 0.25 of a fade of 1 gives 150.
        const auto alpha =
            static_cast<uint8_t>(std::lround(opacity * std::max(0.f, 1 - points_[i].age / fade_)));
        const Color4B c = vertexColor(color, alpha);
        const float v = static_cast<float>(i) / static_cast<float>(n - 1);
        vertices_.push_back({points_[i].position + normal, {v, 0}, c});
        vertices_.push_back({points_[i].position - normal, {v, 1}, c});
    }
    indices_.clear();
    // Two triangles join each point to the next, n - 1 pairs in all; the first pair uses vertices
    // 0, 1, 2 and 2, 1, 3.
    for (size_t i = 0; i + 1 < n; ++i) {
        const auto a = static_cast<uint16_t>(2 * i);
        for (uint16_t k :
             {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 2), uint16_t(a + 1), uint16_t(a + 3)})
            indices_.push_back(k);
    }
    TrianglesCommand command;
    command.texture = texture_.get();
    command.blend = blend_;
    command.vertices = vertices_.data();
    command.vertexCount = vertices_.size();
    command.indices = indices_.data();
    command.indexCount = indices_.size();
    command.transform = transform;
    renderer.drawTriangles(command);
}

}  // namespace eng
