#pragma once
#include <cairo.h>

#include <array>
#include <functional>

namespace ag {

// A cube seen from above and in front, as the dice lie on the board: the top face almost square
// and a narrow front side below it. Used for every frame in which a die or the magic box turns.
enum class CubeFace { Top, Bottom, Front, Back, Right, Left };

using Mat3 = std::array<double, 9>;  // row-major
Mat3 rotX(double a);
Mat3 rotY(double a);
Mat3 rotZ(double a);
Mat3 operator*(const Mat3& a, const Mat3& b);

class Cube {
  public:
    // (cx, cy) is the picture point of the cube's centre; `edge` its side in pixels.
    Cube(double cx, double cy, double edge, const Mat3& rotation);
    // Calls `paint` once per visible face with the context mapped to the face's unit square
    // (u to the right, v downward on the face) and the face's light factor (about 0.55..1).
    void draw(cairo_t* cr, const std::function<void(cairo_t*, CubeFace, double)>& paint) const;

  private:
    double cx_, cy_, half_;
    Mat3 r_;
};

}  // namespace ag
