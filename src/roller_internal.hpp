// roller_internal.hpp: the angle helpers of the ball motion and the view test, open to the tests.
#pragma once

#include <array>

namespace cirkulon {

// Reduces an angle by whole turns into [0, 360], both ends included: 720 gives 360.
float norm_angle(float x);

// 1 when the angle b (already reduced) lies within the arc from a - h to a + h, inclusive.
// An arc that crosses 0 degrees is turned back, together with b, until it no longer does.
int is_collision(float a, float b, float h);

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
