/*
 * Turns shapes into coloured triangles kept in one vertex list and submits that list again on each
 * draw. Fills go through drawPolygon() as fans, straight strokes through addBand() and rings
 * through drawCircle(), and they all end in addTriangle(). draw() leaves the stored colours alone
 * and writes tinted copies to a scratch list, so a change of the node's colour or opacity needs no
 * rebuilding of shapes.
 */
#include "engine/nodes/DrawNode.h"

#include <cmath>
#include <numbers>

namespace eng {
namespace {

// Clamping first keeps values outside 0..1 from wrapping in the byte; 0.5 becomes 127.5 and rounds
// to 128.
uint8_t channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

Color4B toBytes(const Color4F& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Multiplies two bytes as fractions of 255, rounding to nearest: 255 leaves the other value as it
// is, and 128 with 128 gives 64.
uint8_t scale(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Segments for a circle of this radius (in points) to look round at one point per pixel.
unsigned segmentsFor(float radius) {
    // Radius 10 gives 8, raised to 12; radius 50 gives 40; from 160 up the count stays at 128.
    return std::clamp(static_cast<unsigned>(radius * 0.8f), 12u, 128u);
}

}  // namespace

DrawNode* DrawNode::create() {
    return createAutoreleased<DrawNode>();
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    Color4B bytes = toBytes(color);
    for (const Vec2& p : {a, b, c}) triangles_.push_back({p, {0, 0}, bytes});
}

void DrawNode::addBand(const Vec2& from, const Vec2& to, float halfWidth, float extend,
                       const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    // A zero length has no direction and would divide by zero below, so nothing is added;
    // drawSegment() then still shows its end discs.
    if (len == 0 || halfWidth <= 0) return;
    Vec2 along = d / len;
    // The direction turned a quarter left and scaled to half the width. From (0,0) to (10,0) with
    // halfWidth 1 and extend 1, the corners come out at (-1,-1), (11,-1), (-1,1) and (11,1).
    Vec2 n(-along.y * halfWidth, along.x * halfWidth);
    Vec2 a = from - along * extend, b = to + along * extend;
    addTriangle(a - n, b - n, a + n, color);
    addTriangle(a + n, b - n, b + n, color);
}

// Points run counterclockwise from the right-hand side, and the first is not repeated at the end,
// so callers close the loop themselves. Fewer than three segments are raised to three.
std::vector<Vec2> DrawNode::circlePoints(const Vec2& center, float radius, unsigned segments) const {
    std::vector<Vec2> points;
    segments = std::max(segments, 3u);
    for (unsigned i = 0; i < segments; ++i) {
        float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    return points;
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    addTriangle(a, b, c, color);
}

// The corners may come in either order. The four-point fan gives two triangles, the form
// ClippingNode can clip by scissor.
void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawSolidPoly({origin, {destination.x, origin.y}, destination, {origin.x, destination.y}}, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    float x0 = std::min(origin.x, destination.x), x1 = std::max(origin.x, destination.x);
    float y0 = std::min(origin.y, destination.y), y1 = std::max(origin.y, destination.y);
    // The edge is thinner than one point when the box itself is. For a 10 by 6 box the bottom
    // covers y 0..1, the top 5..6 and the sides just 1..5, so translucent corners are not blended
    // twice.
    float w = std::min(1.f, x1 - x0), h = std::min(1.f, y1 - y0);
    drawSolidRect({x0, y0}, {x1, y0 + h}, color);          // bottom
    drawSolidRect({x0, y1 - h}, {x1, y1}, color);          // top
    drawSolidRect({x0, y0 + h}, {x0 + w, y1 - h}, color);  // left
    drawSolidRect({x1 - w, y0 + h}, {x1, y1 - h}, color);  // right
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (points.size() < 3) return;
    // A fan around the first point: n points give n - 2 triangles. A fully transparent fill adds
    // none, which leaves a plain outline.
    if (fill.a > 0)
        for (size_t i = 1; i + 1 < points.size(); ++i) addTriangle(points[0], points[i], points[i + 1], fill);
    // The modulo joins the last point back to the first. Pushing each band out by half its width
    // fills the notch where two edges meet at a right angle.
    if (borderWidth > 0 && border.a > 0)
        for (size_t i = 0; i < points.size(); ++i)
            addBand(points[i], points[(i + 1) % points.size()], borderWidth / 2, borderWidth / 2, border);
}

void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) {
    drawPolygon(points, color, 0, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color) {
    drawSolidPoly(circlePoints(center, radius, segments), color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, unsigned segments, float lineWidth,
                          const Color4F& color) {
    // Radius 10 with width 2 spans 9 to 11. A line wider than the diameter would make the inner
    // radius negative, so it stops at 0 and the ring becomes a disc.
    std::vector<Vec2> outer = circlePoints(center, radius + lineWidth / 2, segments);
    std::vector<Vec2> inner = circlePoints(center, std::max(0.f, radius - lineWidth / 2), segments);
    for (size_t i = 0; i < outer.size(); ++i) {
        size_t j = (i + 1) % outer.size();
        addTriangle(inner[i], outer[i], outer[j], color);
        addTriangle(inner[i], outer[j], inner[j], color);
    }
}

void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    drawSolidCircle(center, radius, segmentsFor(radius), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    // The band is not extended because the discs form the ends.
    addBand(from, to, radius, 0, color);
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addBand(from, to, 0.5f, 0.5f, color);
}

void DrawNode::clear() {
    triangles_.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
    if (triangles_.empty() || renderer.isNull()) return;
    const Color3B tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    tinted_.resize(triangles_.size());
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const Color4B& c = triangles_[i].color;
        Color3B rgb(scale(c.r, tint.r), scale(c.g, tint.g), scale(c.b, tint.b));
        tinted_[i] = {triangles_[i].position, {0, 0}, vertexColor(rgb, scale(c.a, opacity))};
    }
    // One command holds at most 65535 vertices: split on whole triangles.
    constexpr size_t kChunk = 65535 / 3 * 3;
    // The indices simply count up, and each command's vertex pointer starts at its own chunk, so
    // one list serves them all. It grows when needed and never shrinks; the highest index, 65534,
    // fits 16 bits.
    if (indices_.size() < std::min(kChunk, tinted_.size())) {
        indices_.resize(std::min(kChunk, tinted_.size()));
        for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<uint16_t>(i);
    }
    // For example, 70002 vertices go out as 65535 and then 4467, both multiples of three.
    for (size_t first = 0; first < tinted_.size(); first += kChunk) {
        TrianglesCommand command;
        command.blend = blend_;
        command.vertices = tinted_.data() + first;
        command.vertexCount = std::min(kChunk, tinted_.size() - first);
        command.indices = indices_.data();
        command.indexCount = command.vertexCount;
        command.transform = transform;
        renderer.drawTriangles(command);
    }
}

}  // namespace eng
