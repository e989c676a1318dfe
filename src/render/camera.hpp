// camera.hpp: the viewpoint, behind the paddle and above the field, looking at the centre.
#pragma once

#include "rules/toolkit_sphere.hpp"

namespace cirkulon {

struct camera {
    vec3 eye; // point on the field plane below the eye of the last frame; y is always 0
};

// Creates the record (once) and sets the start-up view, from (5, 5, -5) towards the centre.
void camera_create();

// Places this frame's view behind paddle 0. Expects the identity on the modelview matrix.
void camera_update();

} // namespace cirkulon
