// text.hpp: integers drawn as bitmap digits at a point of the scene, white and in front.
#pragma once

namespace cirkulon {

// Draws value with its first character at the raster position (x, y, z) of the current
// modelview matrix, in a GLUT bitmap font (GLUT_BITMAP_HELVETICA_18, say). Lighting and the
// depth test are on again afterwards; 2D texturing stays off.
void text_display(float x, float y, float z, void *font, int value);

} // namespace cirkulon
