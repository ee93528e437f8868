#pragma once
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace eng {

// Shows part of a sprite's picture by a percentage (0..100).
// Bar: the shown part is a rectangle that grows from the midpoint (in 0..1 of the picture, each
// axis) as the percentage rises; the change rate says how much each axis takes part (1: grows
// from nothing, 0: always whole). Midpoint (0, 0) with rate (1, 0) fills from the left.
// Radial: a sector around the midpoint, clockwise from twelve o'clock.
// Reversed, the bar grows from the mirrored midpoint and the sector turns counter-clockwise.
// The content size is the sprite's; the node's displayed colour and opacity tint it.
class ProgressTimer : public Node {
  public:
    enum class Type { Bar, Radial };

    static ProgressTimer* create(Sprite* sprite);
    using Node::init;
    bool init(Sprite* sprite);

    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite);
    Type getType() const { return type_; }
    void setType(Type type);
    float getPercentage() const { return percentage_; }
    void setPercentage(float percentage);  // clamped to 0..100
    const Vec2& getMidpoint() const { return midpoint_; }
    void setMidpoint(const Vec2& midpoint);  // clamped to 0..1
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setBarChangeRate(const Vec2& rate);  // clamped to 0..1
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool reverse);

    // The shown outline in 0..1 of the picture (x right, y up): a bar's four corners
    // (bottom-left, bottom-right, top-right, top-left), or a sector's fan from the midpoint.
    const std::vector<Vec2>& getShape() const { return shape_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    void rebuild();
    void buildBar();
    void buildRadial();

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
    std::vector<Vec2> shape_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace eng
