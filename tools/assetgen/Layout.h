#pragma once

// Where the hall's pieces sit on the 640 x 1388 design (origin bottom-left, y up), for the
// pictures that must line up with them: the board backdrop and the tutorial covers. The hall's
// scene file places `shockNode` at kBoardOrigin.
namespace ag::layout {

constexpr double kDesignW = 640;
constexpr double kDesignH = 1388;
constexpr double kBoardOriginX = 124;
constexpr double kBoardOriginY = 400;
constexpr double kPitch = 98;

// Station centre in design points: the board origin + (98 x column, 98 x row + 5).
constexpr double stationX(int column) {
    return kBoardOriginX + kPitch * column;
}
constexpr double stationY(int row) {
    return kBoardOriginY + kPitch * row + 5;
}

}  // namespace ag::layout
