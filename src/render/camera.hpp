// camera.hpp: the viewpoint, behind the paddle and above the field, looking at the centre.
#pragma once

#include "rules/toolkit_sphere.hpp"

#include <array>

namespace cirkulon {

struct camera {
    vec3 eye; // point on the field plane below the eye of the last frame; y is always 0
};

// Creates the record once; returns non-zero when it could not be allocated.
int camera_init();

// Creates the record (once) and sets the start-up view, from (5, 5, -5) towards the centre.
void camera_create();

// Where this frame's eye stands, behind paddle 0 and above the field, looking at the centre at
// the origin with y up; the point below it is kept in the record, when there is one.
std::array<double, 3> camera_follow();

// Places this frame's view behind paddle 0. Expects the identity on the modelview matrix.
void camera_update();

} // namespace cirkulon
