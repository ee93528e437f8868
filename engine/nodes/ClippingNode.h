#pragma once
#include "engine/core/Node.h"

namespace eng {

// Shows its children only where its stencil node draws (or, inverted, only where it does not).
// The stencil is any node, drawn in this node's space but not shown; with an alpha threshold
// below 1 only the stencil's texels with alpha above it count. Without a stencil the children
// are not clipped. Clipping nodes nest. A stencil that is a draw node holding one filled, upright
// rectangle clips through the renderer's scissor instead, which costs no stencil work.
class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    using Node::init;
    bool init(Node* stencil);
    ~ClippingNode() override;

    Node* getStencil() const { return stencil_.get(); }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  private:
    // True, with its place in the world, when the stencil is one filled rectangle kept upright.
    bool rectangularMask(const AffineTransform& transform, Rect& world) const;

    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace eng
