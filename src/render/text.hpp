// text.hpp: integers drawn as digits at a point of the scene, white and in front.
#pragma once

namespace cirkulon {

// Draws value with its first character at the raster position (x, y, z) of the current
// modelview matrix, in a GLUT bitmap font (GLUT_BITMAP_HELVETICA_18, say). Lighting and the
// depth test are on again afterwards; 2D texturing stays off.
void text_display(float x, float y, float z, void *font, int value);

// The same digits in a picture of any other size than 640x480: smooth strokes of the overlay at
// the window's own resolution, as tall and as wide as the 18-point digits would be in the
// picture, grown or shrunk with it, from the same projected point. Nothing is drawn where that
// point falls outside the view, as for a bitmap. The GL state afterwards is the state
// text_display leaves.
void text_display_grown(float x, float y, float z, int value);

// The smooth digits of text_display_grown standing on a point of the picture, in its pixels
// from the bottom left, through the overlay: the shader renderer's counters at every size.
void text_display_at(double picture_x, double picture_y, int value);

} // namespace cirkulon
