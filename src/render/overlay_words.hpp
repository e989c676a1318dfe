// overlay_words.hpp: lines of words laid out over the picture and made into one image, no GL.
#pragma once

#include "render/stroke_font.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace cirkulon {

enum class overlay_align : std::uint8_t { left, centre, right };

struct overlay_colour {
    float r, g, b, a; // 0 to 1; a scales the letters' coverage
};

// How a line of words looks, in pixels of the game's 640x480 picture: the pen grows with it.
struct overlay_pen {
    double cap_height; // from the baseline to the top of a capital
    double stroke;     // the strokes' width; their ends and joints are round
    overlay_font font = overlay_font::roman;
    double narrowing = 1.0; // the letters' width against the font's own (0.7: narrower)
};

// Where the characters' strokes come from: the game's own font (stroke_font_glyph) or another
// face of the same units, capitals kOverlayCapUnits tall.
using overlay_glyphs = const stroke_glyph &(*)(overlay_font font, unsigned char c);

// A piece of a line waiting to be drawn, in window pixels, with its pen's half-width.
struct overlay_stroke {
    stroke_segment at;
    float half_width;
};

// The lines written since their last image, and the memory their image is made in, which only
// grows.
struct overlay_words {
    std::array<int, 4> viewport{}; // the picture in window pixels: x, y from the bottom, w, h
    std::vector<overlay_stroke> waiting;
    overlay_colour colour{}; // of every waiting line
    std::vector<float> coverage;
    std::vector<std::uint8_t> pixels;
};

// The waiting lines' image: RGBA, 4 bytes a pixel, rows from the bottom, the letters' colour
// with their coverage as alpha. Its bottom-left pixel is (left, bottom) in window pixels, from
// the window's bottom-left corner; it may lie partly off the window. No pixels when nothing
// waited. The pixels stay until the next image of the same words.
struct overlay_image {
    int left, bottom;
    int width, height;
    const std::uint8_t *rgba;
};

// The width the line takes, in picture pixels, from its first character's origin to the end
// of its last character's advance.
double overlay_words_width(const char *text, const overlay_pen &pen, overlay_glyphs glyphs);

// Lays a line out on the baseline, its left end, middle or right end at x (picture pixels, y
// up from the picture's bottom), in the words' viewport, and adds it to the waiting lines.
void overlay_words_add(overlay_words &words, const char *text, double x, double baseline,
                       const overlay_pen &pen, overlay_align align, overlay_glyphs glyphs);

// The waiting lines as the union of round-ended strokes: each pixel is covered as far as its
// centre lies inside a stroke's edge, within half a pixel. They wait no more after.
overlay_image overlay_words_image(overlay_words &words);

} // namespace cirkulon
