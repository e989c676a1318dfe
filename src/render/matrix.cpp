// matrix.cpp: perspective, look-at and picture matrices, in double, column-major.
#include "render/matrix.hpp"

#include <cmath>
#include <numbers>

namespace cirkulon {

namespace {

using vector3 = std::array<double, 3>;

// Follows the right-hand rule, so x cross y gives z, and swapping the arguments flips the sign.
// Parallel vectors give zero.
vector3 cross(const vector3 &a, const vector3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A zero vector comes back unchanged instead of being divided into NaNs. In matrix_look_at, an up
// parallel to the view therefore gives zero side and upward rows, a flattened but finite view.
vector3 normalised(const vector3 &v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return length == 0.0 ? v : vector3{v[0] / length, v[1] / length, v[2] / length};
}

} // namespace

matrix4 matrix_identity() {
    matrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

matrix4 matrix_multiply(const matrix4 &a, const matrix4 &b) {
    matrix4 m{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row of a times column of b; k steps along a's columns and down b's rows.
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            m[column * 4 + row] = sum;
        }
    }
    return m;
}

matrix4 matrix_perspective(double fovy_degrees, double aspect, double near_plane,
                           double far_plane) {
    const double half_angle = fovy_degrees / 2.0 * std::numbers::pi / 180.0;
    const double focal = std::cos(half_angle) / std::sin(half_angle);
    // Negative while near lies before far. With planes 1 and 100 it is -99, so m[10] is -1.0202
    // and m[14] is -2.0202: a point at z = -1 ends at depth -1, one at z = -100 at depth 1, after
    // the division by w.
    const double depth = near_plane - far_plane;
    matrix4 m{};
    m[0] = focal / aspect;
    m[5] = focal;
    m[10] = (far_plane + near_plane) / depth;
    // Makes w equal to -z, the distance in front of the eye; m[15] must stay 0 for that.
    m[11] = -1.0;
    m[14] = 2.0 * far_plane * near_plane / depth;
    return m;
}

matrix4 matrix_look_at(const vector3 &eye, const vector3 &centre, const vector3 &up) {
    const vector3 forward =
        normalised({centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]});
    const vector3 side = normalised(cross(forward, up));
    // Needs no normalising: side and forward are perpendicular and of unit length.
    const vector3 upward = cross(side, forward);
    matrix4 m = matrix_identity();
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = side[i];
        m[i * 4 + 1] = upward[i];
        m[i * 4 + 2] = -forward[i];
    }
    // The eye moved to the origin, then turned: the rotation applied to -eye.
    for (int row = 0; row < 3; ++row) {
        // Reads the rotation written by the loop above, so it must come after it.
        m[12 + row] = -(m[row] * eye[0] + m[4 + row] * eye[1] + m[8 + row] * eye[2]);
    }
    return m;
}

matrix4 matrix_picture(double width, double height) {
    matrix4 m = matrix_identity();
    m[0] = 2.0 / width;
    m[5] = 2.0 / height;
    // Flips z as gluOrtho2D does. Across, x = 0 goes to -1 and x = width to 2 - 1 = 1.
    m[10] = -1.0;
    m[12] = -1.0;
    m[13] = -1.0;
    return m;
}

std::array<double, 4> matrix_apply(const matrix4 &m, const std::array<double, 4> &point) {
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row) {
        out[row] = m[row] * point[0] + m[4 + row] * point[1] + m[8 + row] * point[2] +
                   m[12 + row] * point[3];
    }
    return out;
}

} // namespace cirkulon
