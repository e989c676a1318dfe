// matrix.hpp: the 4x4 matrices of the shader renderer's view, worked out on the CPU.
#pragma once

#include <array>

namespace cirkulon {

// Column-major, as OpenGL takes them: element (row, column) sits at [column * 4 + row].
using matrix4 = std::array<double, 16>;

matrix4 matrix_identity();

// a * b: b is applied first.
matrix4 matrix_multiply(const matrix4 &a, const matrix4 &b);

// The projection of a vertical field of view in degrees, with the width over the height and
// the distances of the near and far planes: the matrix gluPerspective multiplies by.
matrix4 matrix_perspective(double fovy_degrees, double aspect, double near_plane, double far_plane);

// The view from the eye towards the centre, up pointing up the picture: the matrix gluLookAt
// multiplies by.
matrix4 matrix_look_at(const std::array<double, 3> &eye, const std::array<double, 3> &centre,
                       const std::array<double, 3> &up);

// Pixels of a picture of the given size, y up from its bottom, over the viewport: the matrix
// gluOrtho2D(0, width, 0, height) multiplies by.
matrix4 matrix_picture(double width, double height);

// m * (x, y, z, w).
std::array<double, 4> matrix_apply(const matrix4 &m, const std::array<double, 4> &point);

} // namespace cirkulon
