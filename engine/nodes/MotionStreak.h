#pragma once
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

// A fading trail behind a moving node. The node's position is the trail's head; every frame the
// head is recorded (in the parent's space) once it is at least the minimum segment away from the
// last recorded point, and each point fades out over the fade time. The trail is a band `stroke`
// wide; the picture's height runs across the band (a horizontal stroke picture) and its width
// along it. The node's displayed colour and opacity tint it; its own scale and rotation do not
// apply. Without a picture (a missing file) the trail is kept but not drawn.
class MotionStreak : public Node {
  public:
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color,
                                const std::string& textureFile);
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color,
                                Texture2D* texture);
    using Node::init;
    bool init(float fade, float minSegment, float stroke, const Color3B& color, Texture2D* texture);

    // Forgets the trail.
    void reset();
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    float getStroke() const { return stroke_; }
    void setStroke(float stroke) { stroke_ = stroke; }

    struct Point {
        Vec2 position;  // in the parent's space
        float age = 0;
    };
    // Oldest first.
    const std::vector<Point>& getPoints() const { return points_; }

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    float fade_ = 0, minSegment_ = 0, stroke_ = 0;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
    std::vector<Point> points_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace eng
