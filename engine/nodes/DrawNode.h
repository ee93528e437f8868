#pragma once
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace eng {

// Shapes in plain colour, kept until clear(). Everything is triangles in the node's space; the
// node's displayed colour and opacity tint the shapes' own colours. Polygons are filled as fans,
// so fills are meant for convex outlines.
class DrawNode : public Node {
  public:
    static DrawNode* create();

    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The outline, one point wide, inside the rectangle.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Filled, then (when borderWidth > 0) edged by bands borderWidth wide centred on the edges.
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, unsigned segments, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, unsigned segments, float lineWidth,
                    const Color4F& color);
    // A disc with as many segments as its size needs to look round.
    void drawDot(const Vec2& center, float radius, const Color4F& color);
    // A band from `from` to `to`, `radius` each side, with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A band one point wide with square ends.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void clear();

    // Three vertices per triangle, colours as given (before tinting).
    const std::vector<Vertex>& getTriangles() const { return triangles_; }
    BlendFunc getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    // A quad from `from` to `to`, `halfWidth` each side, each end pushed out by `extend`.
    void addBand(const Vec2& from, const Vec2& to, float halfWidth, float extend, const Color4F& color);
    std::vector<Vec2> circlePoints(const Vec2& center, float radius, unsigned segments) const;

    std::vector<Vertex> triangles_;
    std::vector<Vertex> tinted_;  // scratch for drawing
    std::vector<uint16_t> indices_;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

}  // namespace eng
