/*
 * Draws a node's children clipped to the shape of a separate stencil node. visit picks the route
 * on each call: without a stencil it draws plainly, a stencil that rectangularMask recognises
 * becomes a scissor rectangle, and another one is drawn into the renderer's clip mask before the
 * children. The stencil is held apart from the child list, so onEnter, onExit and cleanup pass
 * those events on to it by hand, with isRunning keeping enters and exits paired.
 */
#include "engine/nodes/ClippingNode.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/DrawNode.h"
#include "engine/render/Renderer.h"

namespace eng {

ClippingNode* ClippingNode::create() {
    return createAutoreleased<ClippingNode>();
}
ClippingNode* ClippingNode::create(Node* stencil) {
    return createAutoreleased<ClippingNode>(stencil);
}

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_ = stencil;
    // The stencil lives with this node: its actions run while this node is on a running scene.
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // A setStencil call made during Node::onEnter may already have entered the stencil; the check
    // keeps it from entering twice.
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

bool ClippingNode::rectangularMask(const AffineTransform& transform, Rect& world) const {
    const DrawNode* shape = dynamic_cast<const DrawNode*>(stencil_.get());
    // Inversion shows what lies outside the shape and a threshold below 1 looks at alpha; a
    // scissor rectangle can express neither.
    if (inverted_ || alphaThreshold_ < 1 || !shape || !shape->isVisible() || !shape->getChildren().empty())
        return false;
    const std::vector<Vertex>& triangles = shape->getTriangles();
    if (triangles.size() != 6) return false;
    const AffineTransform m = transform * shape->getNodeToParentTransform();
    if (m.b != 0 || m.c != 0) return false;  // turned or skewed: only the stencil follows it
    float x0 = triangles[0].position.x, x1 = x0, y0 = triangles[0].position.y, y1 = y0;
    for (const Vertex& v : triangles) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    // Two triangles on the corners that cover the box once: a filled rectangle.
    double area = 0;
    for (size_t i = 0; i < 6; i += 3) {
        const Vec2 &a = triangles[i].position, &b = triangles[i + 1].position, &c = triangles[i + 2].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        for (const Vec2* p : {&a, &b, &c})
            if ((p->x != x0 && p->x != x1) || (p->y != y0 && p->y != y1)) return false;
    }
    // A 4 by 2 rectangle sums to 4 + 4 = 8, the area of its box; if one triangle is flat the sum
    // is 4 and the stencil route is taken. The tolerance absorbs float rounding and grows with the
    // area.
    if (std::abs(area - double(x1 - x0) * double(y1 - y0)) > 1e-3 * std::max(1.0, area)) return false;
    const Vec2 a = m.apply({x0, y0}), b = m.apply({x1, y1});
    // A negative scale swaps the corners, so the minimum and the absolute difference keep the
    // rectangle's size from going negative.
    world = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    return true;
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!stencil_) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    // An upright filled rectangle clips the same through the scissor, without stencil work.
    if (Rect world; !renderer.isDrawingClipMask() && rectangularMask(transform, world)) {
        renderer.pushScissor(world);
        Node::visit(renderer, parentTransform);
        renderer.popScissor();
        return;
    }
    renderer.beginClipMask(inverted_, alphaThreshold_);
    // The stencil needs this node's full transform, while Node::visit takes the parent's and adds
    // this node's own.
    stencil_->visit(renderer, transform);
    renderer.beginClipContent();
    Node::visit(renderer, parentTransform);
    renderer.endClip();
}

}  // namespace eng
