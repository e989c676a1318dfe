// stroke_font.hpp: the game's own stroke font for the words over the frame: plain data, no GL.
#pragma once

#include <cstdint>
#include <span>

namespace cirkulon {

// Capitals and digits stand this many font units tall on the baseline, ascenders as tall;
// descenders reach about a third of it below.
constexpr double kOverlayCapUnits = 100.0;

// The fixed face's advance, by which the counters are laid out: freeglut's to two decimals (its
// own is 104.762).
constexpr double kOverlayMonoAdvance = 104.76;

// The two faces, printable ASCII (32 to 126) each.
enum class overlay_font : std::uint8_t {
    roman,      // letters of their own widths
    mono_roman, // every character as wide: numbers that change keep their place
};

// A straight piece of a stroke, in font units from the character's origin on the baseline.
struct stroke_segment {
    float x0, y0, x1, y1;
};

// A character: the middle lines of its strokes (a dot is a segment of no length) and the font
// units from its origin to the next character's.
struct stroke_glyph {
    std::span<const stroke_segment> segments;
    float advance;
};

// The character in the face. A character outside 32 to 126 has no strokes and no advance.
const stroke_glyph &stroke_font_glyph(overlay_font font, unsigned char c);

} // namespace cirkulon
