#include "engine/actions/GridActions.h"

#include "engine/nodes/NodeGrid.h"

namespace eng {
namespace {
// The share of the action one tile takes to shrink; the wave's front crosses the grid in the rest.
constexpr float kTileShare = 0.3f;
}  // namespace

TiledFadeOutBL* TiledFadeOutBL::create(float duration, int columns, int rows) {
    return createAutoreleased<TiledFadeOutBL>(duration, columns, rows);
}

bool TiledFadeOutBL::init(float duration, int columns, int rows) {
    if (columns < 1 || rows < 1) return false;
    columns_ = columns;
    rows_ = rows;
    return initWithDuration(duration);
}

void TiledFadeOutBL::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* grid = dynamic_cast<NodeGrid*>(target)) grid->setGridSize(columns_, rows_);
}

float TiledFadeOutBL::tileScale(int column, int row, int columns, int rows, float t) {
    const int last = columns + rows - 2;  // the top-right tile's diagonal
    const float start =
        last > 0 ? static_cast<float>(column + row) / static_cast<float>(last) * (1 - kTileShare) : 0;
    return 1 - std::clamp((t - start) / kTileShare, 0.f, 1.f);
}

void TiledFadeOutBL::update(float t) {
    auto* grid = dynamic_cast<NodeGrid*>(target_);
    if (!grid) return;
    // A tile's scale depends on its diagonal (column + row) alone: each diagonal is worked out once.
    diagonals_.resize(static_cast<size_t>(columns_ + rows_ - 1));
    for (size_t d = 0; d < diagonals_.size(); ++d)
        diagonals_[d] = tileScale(static_cast<int>(d), 0, columns_, rows_, t);
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            grid->setTileScale(column, row, diagonals_[static_cast<size_t>(column + row)]);
}

TiledFadeOutBL* TiledFadeOutBL::clone() const {
    return create(duration_, columns_, rows_);
}

}  // namespace eng
