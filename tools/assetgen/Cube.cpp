/*
 * Draws a rotated cube with cairo as seen from a fixed angle above, without perspective. Each
 * face's normal and edge directions are turned by the cube's rotation, faces turned away are
 * dropped, and the rest are handed to the caller's paint callback in a unit square mapped onto the
 * face. The visible faces of a cube never overlap, so they need no depth sorting.
 */
#include "Cube.h"

#include <cmath>

namespace ag {

namespace {

struct V3 {
    double x, y, z;
};

V3 apply(const Mat3& m, V3 v) {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

V3 add(V3 a, V3 b, double k = 1) {
    return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Viewing angle above the board: the front side shows at 0.163 of the face's height, as on the
// still die pictures.
const double kElevation = std::acos(0.163);

struct FaceDef {
    CubeFace face;
    V3 n, u, v;
};

// In each row u runs right and v down as seen from outside, so u × v = -n; flipping one of them
// alone would mirror that face's picture.
constexpr FaceDef kFaces[] = {
    {CubeFace::Top, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {CubeFace::Bottom, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {CubeFace::Front, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {CubeFace::Back, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
    {CubeFace::Right, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {CubeFace::Left, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
};

}  // namespace

Mat3 rotX(double a) {
    return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
}
Mat3 rotY(double a) {
    return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
}
Mat3 rotZ(double a) {
    return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
}

// The right-hand factor acts first: rotX(a) * rotY(b) turns about y, then about x.
Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

Cube::Cube(double cx, double cy, double edge, const Mat3& rotation)
    : cx_(cx), cy_(cy), half_(edge / 2), r_(rotation) {}

void Cube::draw(cairo_t* cr, const std::function<void(cairo_t*, CubeFace, double)>& paint) const {
    const V3 toViewer{0, std::sin(kElevation), std::cos(kElevation)};
    V3 light{-0.35, 0.85, 0.4};
    double len = std::sqrt(dot(light, light));
    light = {light.x / len, light.y / len, light.z / len};
    auto project = [&](V3 p, double& sx, double& sy) {
        sx = cx_ + p.x * half_;
        sy = cy_ - (p.y * std::cos(kElevation) - p.z * std::sin(kElevation)) * half_;
    };
    for (const auto& f : kFaces) {
        V3 n = apply(r_, f.n), u = apply(r_, f.u), v = apply(r_, f.v);
        // Faces seen edge-on are skipped: their matrix would not be invertible.
        if (dot(n, toViewer) <= 0.02) continue;
        // Corners of the face in a cube of half-edge 1: the paint square's origin, then its (1, 0)
        // and (0, 1) ends.
        V3 p0 = add(add(n, u, -1), v, -1), pu = add(add(n, u, 1), v, -1), pv = add(add(n, u, -1), v, 1);
        double x0, y0, xu, yu, xv, yv;
        project(p0, x0, y0);
        project(pu, xu, yu);
        project(pv, xv, yv);
        cairo_matrix_t m;
        cairo_matrix_init(&m, xu - x0, yu - y0, xv - x0, yv - y0, x0, y0);
        // The determinant is the face's signed area on the page, so a vanishingly small cube is
        // skipped too.
        if (std::fabs(m.xx * m.yy - m.xy * m.yx) < 1e-3) continue;
        cairo_save(cr);
        cairo_transform(cr, &m);
        // Brightness runs from 0.55 to 1; unrotated, the top gets about 0.93 and the front 0.73.
        paint(cr, f.face, 0.55 + 0.45 * std::max(0.0, dot(n, light)));
        cairo_restore(cr);
    }
}

}  // namespace ag
