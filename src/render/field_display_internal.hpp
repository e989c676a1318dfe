// field_display_internal.hpp: the view test of the balls' drawing, open to the tests.
#pragma once

#include <array>

namespace cirkulon {

// The six planes that bound what the camera sees, in field coordinates: a point is inside a
// plane when a*x + b*y + c*z + d >= 0, with (a, b, c) of length 1, so the sum is a distance.
struct view_planes {
    std::array<std::array<double, 4>, 6> planes; // left, right, bottom, top, near, far
};

// The planes of projection * modelview, both column-major as OpenGL gives them.
view_planes view_planes_of(const std::array<double, 16> &projection,
                           const std::array<double, 16> &modelview);

// True when the sphere lies wholly outside one of the planes, farther than the margin: then
// nothing of it can reach a pixel, in any window.
bool sphere_outside_view(const view_planes &view, double x, double y, double z, double radius,
                         double margin);

} // namespace cirkulon
