#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Renderer.h"

namespace eng {

// A node whose children can be drawn cut into tiles. While its grid is active, the children (and
// the node itself) are drawn into an offscreen picture of the grid's area, which is then shown as
// columns × rows tiles, each scaled about its own centre (scale 0: the tile is gone). The area is
// in world design points, the whole window unless set. Grid actions (GridActions.h) drive it.
class NodeGrid : public Node {
  public:
    static NodeGrid* create();
    ~NodeGrid() override;

    // Activates a grid of that many tiles, all whole.
    void setGridSize(int columns, int rows);
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    bool isGridActive() const { return active_; }
    void setGridActive(bool active) { active_ = active; }
    void setGridRect(const Rect& world) { gridRect_ = world; }
    // The area the grid covers (world design points).
    Rect getGridRect() const;

    float getTileScale(int column, int row) const;
    // Inline: a dissolve sets every tile of a large grid each frame.
    void setTileScale(int column, int row, float scale) {
        if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
        scales_[static_cast<size_t>(row) * columns_ + column] = std::max(0.f, scale);
    }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  private:
    int columns_ = 0, rows_ = 0;
    bool active_ = false;
    Rect gridRect_;
    std::vector<float> scales_;  // row-major from the bottom-left tile
    std::unique_ptr<Framebuffer> target_;
    std::vector<Vertex> quads_;
};

}  // namespace eng
