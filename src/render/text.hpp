// text.hpp: integers drawn as digits at a point of the scene, white and in front.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

// A character of the counters as the 18-point bitmap font draws it, taken from GL once: its
// pixels' box against the raster position it is drawn from, and how far that moves on after it.
struct text_bitmap_glyph {
    int left; // window pixels from the raster position, floored, to the box's corner
    int bottom;
    int width;
    int height;
    int advance;                   // whole pixels, as the font's widths are
    std::vector<std::uint8_t> lit; // width * height, rows from the bottom: 1 where drawn
};

// The counters' characters: the ten digits, then the minus sign.
struct text_bitmap_font {
    std::array<text_bitmap_glyph, 11> glyphs;
};

// Draws each character once with freeglut into the back buffer and reads it back, in the play
// window's context, leaving the GL state and the buffers as they were but for the pixels of
// the box it drew in, which the frame clears. For a renderer that draws them as images.
text_bitmap_font text_take_bitmap_font();

// The counter's characters laid out from the raster position (x, y) in window pixels as
// glutBitmapCharacter lays them: white, at alpha 255 where drawn and 0 elsewhere, with the
// box's corner. Empty for a value with no characters drawn.
struct text_bitmap_image {
    int left;
    int bottom;
    int width;
    int height;
    std::vector<std::uint8_t> rgba;
};
text_bitmap_image text_bitmap_counter(const text_bitmap_font &font, double x, double y, int value);

// The smooth digits of text_display_grown standing on a point of the picture, in its pixels
// from the bottom left, through the overlay.
void text_display_at(double picture_x, double picture_y, int value);

} // namespace cirkulon
