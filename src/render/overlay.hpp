// overlay.hpp: dark panels and lines of words over the finished frame, smooth at any size.
#pragma once

#include "render/overlay_words.hpp"

#include <cstdint>

namespace cirkulon {

// Where the overlay's characters come from, chosen once at the start, before any word: freeglut's
// stroke fonts, which the classic frame has always shown, or the game's own (stroke_font), which
// needs no GLUT. Both have their capitals kOverlayCapUnits tall.
enum class overlay_glyph_source : std::uint8_t { freeglut, own };

void overlay_set_glyph_source(overlay_glyph_source source);

// Where the panels and the words go when the frame is drawn by shaders rather than by GL's
// fixed functions: a panel in picture pixels, and the image of the lines of one colour, its
// bottom-left pixel at (left, bottom) in window pixels, rows from the bottom, RGBA, pixels of
// no coverage at alpha 0 (to be left alone).
struct overlay_sink {
    void (*panel)(double left, double bottom, double right, double top, float alpha);
    void (*words)(int left, int bottom, int width, int height, const std::uint8_t *rgba);
};

// From here on the overlay hands its drawing to the sink, changes no GL state of its own, and
// writes in the game's own glyphs, which need no GL to be taken; null gives the drawing back to
// GL's fixed functions, in freeglut's glyphs.
void overlay_use_sink(const overlay_sink *sink);

// Begins drawing over the frame: from here on, coordinates are pixels of the game's 640x480
// picture stretched over the viewport (the fitted picture), y counting up from its bottom.
// Depth, lighting and texturing are off, blending on. overlay_end gives back every bit of GL
// state the overlay changed, so the frame after it is drawn as if nothing had been shown.
void overlay_begin();
void overlay_end();

// A black quad of the given opacity, blended over what is there.
void overlay_panel(double left, double bottom, double right, double top, float alpha);

// A line of words on the baseline, its left end, middle or right end at x. Characters outside
// the fonts' ASCII are left out. The strokes are drawn as their exact coverage of each window
// pixel, so the letters are as smooth at 320x240 as in full screen. Lines of one colour are
// drawn together, as one image, at the next panel, line of another colour or overlay_end.
void overlay_text(const char *text, double x, double baseline, const overlay_pen &pen,
                  overlay_colour colour, overlay_align align);

// The width the line takes, in picture pixels, from its first character's origin to the end
// of its last character's advance. Needs no overlay_begin.
double overlay_text_width(const char *text, const overlay_pen &pen);

} // namespace cirkulon
