/*
 * Draws a subtree into an offscreen picture and shows that picture as a grid of separately scaled
 * tiles. setGridSize lays out one scale per tile, and visit reads those scales each time it draws.
 * When the grid is inactive, has no tiles or covers less than one point, visit falls back to plain
 * drawing. The offscreen target is kept between frames and remade when the area's pixel size
 * changes.
 */
#include "engine/nodes/NodeGrid.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/nodes/QuadBatch.h"

namespace eng {

NodeGrid* NodeGrid::create() {
    return createAutoreleased<NodeGrid>();
}

NodeGrid::~NodeGrid() = default;

void NodeGrid::setGridSize(int columns, int rows) {
    columns_ = std::max(0, columns);
    rows_ = std::max(0, rows);
    // A grid of 3 by 2 gets 6 scales of 1. If either count is zero or negative there are no tiles,
    // and the grid stays inactive.
    scales_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 1.f);
    active_ = !scales_.empty();
}

Rect NodeGrid::getGridRect() const {
    if (gridRect_.size.width > 0 && gridRect_.size.height > 0) return gridRect_;
    const Size win = Director::getInstance()->getWinSize();
    return Rect(0, 0, win.width, win.height);
}

float NodeGrid::getTileScale(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0;
    // Rows follow one another from the bottom: with 3 columns, column 2 of row 1 is entry 1 * 3 +
    // 2 = 5.
    return scales_[static_cast<size_t>(row) * columns_ + column];
}

void NodeGrid::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    const Rect area = getGridRect();
    if (!active_ || scales_.empty() || area.size.width < 1 || area.size.height < 1) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const int w = static_cast<int>(std::ceil(area.size.width)),
              h = static_cast<int>(std::ceil(area.size.height));
    if (!target_ || target_->getPixelsWide() != w || target_->getPixelsHigh() != h) {
        Texture2D* texture = Texture2D::createEmpty(w, h);
        // Nothing is drawn in this frame; the size still does not match, so the next visit tries
        // again.
        if (!texture) return;
        target_ = Framebuffer::create(texture);
    }

    // Everything under the grid, drawn into the offscreen picture with the area's corner at (0, 0).
    renderer.pushRenderTarget(target_.get());
    renderer.clear(Color4F(0, 0, 0, 0), true);
    // The shift applies after the parent's transform, in world points: with the area's corner at
    // (10, 20), a world point (10, 20) lands on (0, 0).
    const AffineTransform shift{1, 0, 0, 1, -area.origin.x, -area.origin.y};
    Node::visit(renderer, shift * parentTransform);
    renderer.popRenderTarget();

    // The picture drawn by GL has its bottom row first, so t grows upwards with y.
    const float tileW = area.size.width / static_cast<float>(columns_);
    const float tileH = area.size.height / static_cast<float>(rows_);
    const Color4B white = vertexColor(Color3B::white(), 255);
    quads_.clear();
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column) {
            const float s = scales_[static_cast<size_t>(row) * columns_ + column];
            if (s <= 0) continue;
            const Vec2 centre(area.origin.x + (static_cast<float>(column) + 0.5f) * tileW,
                              area.origin.y + (static_cast<float>(row) + 0.5f) * tileH);
            const float u0 = static_cast<float>(column) / static_cast<float>(columns_),
                        u1 = u0 + 1.f / static_cast<float>(columns_);
            const float t0 = static_cast<float>(row) / static_cast<float>(rows_),
                        t1 = t0 + 1.f / static_cast<float>(rows_);
            // An 800 by 600 area at the origin in 4 by 3 tiles has 200 by 200 tiles. Column 1 of
            // row 0 is centred at (300, 100); at scale 0.5 it spans x 250 to 350 but still shows u
            // 0.25 to 0.5, so its piece of the picture shrinks rather than being cropped.
            const float hx = tileW * s / 2, hy = tileH * s / 2;
            quads_.push_back({{centre.x - hx, centre.y - hy}, {u0, t0}, white});
            quads_.push_back({{centre.x + hx, centre.y - hy}, {u1, t0}, white});
            quads_.push_back({{centre.x - hx, centre.y + hy}, {u0, t1}, white});
            quads_.push_back({{centre.x + hx, centre.y + hy}, {u1, t1}, white});
        }
    // The corners are already in world points, hence the identity transform.
    drawQuads(renderer, target_->getTexture(), nullptr, BlendFunc::alphaPremultiplied(), quads_,
              AffineTransform::identity());
}

}  // namespace eng
