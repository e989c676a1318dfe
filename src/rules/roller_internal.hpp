// roller_internal.hpp: the angle helpers of the ball motion, open to the tests.
#pragma once

namespace cirkulon {

// Reduces an angle by whole turns into [0, 360], both ends included: 720 gives 360.
float norm_angle(float x);

// 1 when the angle b (already reduced) lies within the arc from a - h to a + h, inclusive.
// An arc that crosses 0 degrees is turned back, together with b, until it no longer does.
int is_collision(float a, float b, float h);

} // namespace cirkulon
