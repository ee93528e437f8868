#pragma once
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace eng {

// Dissolves a NodeGrid's picture into shrinking tiles: a diagonal wave from the bottom-left tile
// to the top-right one, each tile shrinking to nothing about its centre, the last one at the end.
// On a target that is not a NodeGrid it does nothing. The grid stays as the action left it.
class TiledFadeOutBL : public ActionInterval {
  public:
    static TiledFadeOutBL* create(float duration, int columns, int rows);
    bool init(float duration, int columns, int rows);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TiledFadeOutBL* clone() const override;

    // The scale of tile (column, row) at progress t of a columns × rows grid: 1 untouched, 0 gone.
    static float tileScale(int column, int row, int columns, int rows, float t);

  private:
    int columns_ = 1, rows_ = 1;
    std::vector<float> diagonals_;  // this frame's scale of each diagonal
};

}  // namespace eng
