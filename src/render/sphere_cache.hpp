// sphere_cache.hpp: the frame's spheres, each recorded once into a display list of the play
// window's OpenGL context and drawn from there.
#pragma once

namespace cirkulon {

// Draws the solid sphere that glutSolidSphere(radius, slices, stacks) draws, with freeglut's own
// geometry: each distinct sphere is recorded once from glutSolidSphere into a display list of
// the play window's context and called from there, since freeglut rebuilds its vertices on
// every call. The game draws four distinct spheres (the ball, a brick's halo and core, the
// mother brick's halo); past sixteen, a sphere is drawn straight from freeglut. Every 128th
// sphere is followed by a glFlush, so that the renderer starts on them while the frame goes on.
void sphere_cache_draw(double radius, int slices, int stacks);

// Forgets the recorded spheres, as a new context has none of them: the frame's GL set-up calls
// it for every play window.
void sphere_cache_forget();

} // namespace cirkulon
