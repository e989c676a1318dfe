// stroke_font.cpp: the game's stroke font: each character drawn as lines and arcs, made once.
#include "render/stroke_font.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <vector>

namespace cirkulon {

namespace {

constexpr unsigned char kFirstCharacter = 32;
constexpr unsigned char kLastCharacter = 126;
constexpr std::size_t kCharacters = kLastCharacter - kFirstCharacter + 1;

// An arc is drawn as chords of at most this many degrees: at the largest words on the largest
// screens they stay within a quarter of a pixel of the curve.
constexpr double kArcStepDegrees = 10.0;

// A character of the proportional face, as a path: its advance, then strokes written as
//   x y x y ...             points joined by straight lines,
//   A cx cy rx ry from to   an arc of the ellipse of centre (cx, cy) and radii rx, ry, from the
//                           angle `from` to `to` in degrees (anticlockwise when `to` is larger),
//                           joined by a line to the point before it, if any,
//   ;                       the pen lifted (a stroke of one point is a dot).
// Capitals and digits stand 0 to 100, the small letters' bodies 0 to 64, descenders to -32.
struct glyph_path {
    double advance;
    std::string_view path;
};

// clang-format off
constexpr std::array<glyph_path, kCharacters> kRoman = {{
    {84, ""},                                                            // space
    {26, "13 100 13 28; 13 0"},                                          // !
    {42, "13 100 13 72; 29 100 29 72"},                                  // "
    {80, "34 100 24 0; 60 100 50 0; 12 66 70 66; 10 34 68 34"},          // #
    {76, "A 38 70 24 20 20 270 A 38 30 26 20 90 -160; 38 100 38 0"},     // $
    {86, "14 0 72 100; A 24 80 12 18 0 360; A 62 20 12 18 0 360"},       // %
    {86, "76 0 30 62 A 40 81 14 19 235 -55 A 36 27 23 27 120 360 76 46"}, // &
    {26, "13 100 13 72"},                                                // '
    {50, "A 52 40 34 64 110 250"},                                       // (
    {50, "A -2 40 34 64 70 -70"},                                        // )
    {64, "32 90 32 50; 15 80 49 60; 15 60 49 80"},                       // *
    {92, "12 46 80 46; 46 12 46 80"},                                    // +
    {26, "14 4 8 -16"},                                                  // ,
    {64, "12 42 52 42"},                                                 // -
    {26, "13 0"},                                                        // .
    {76, "10 0 66 100"},                                                 // /
    {76, "A 38 50 26 50 0 360"},                                         // 0
    {76, "22 82 40 100 40 0"},                                           // 1
    {76, "A 38 72 25 28 160 -35 13 0 64 0"},                             // 2
    {76, "A 37 76 23 24 150 -90 A 38 26 26 26 90 -150"},                 // 3
    {76, "52 0 52 100 10 30 66 30"},                                     // 4
    {76, "62 100 22 100 18 54 A 38 32 26 32 137 -145"},                  // 5
    {76, "A 38 32 26 32 0 360; A 64 32 52 68 180 96"},                   // 6
    {76, "12 100 64 100 30 0"},                                          // 7
    {76, "A 38 76 22 24 -90 270; A 38 26 26 26 90 450"},                 // 8
    {76, "A 38 68 26 32 0 360; A 12 68 52 68 0 -84"},                    // 9
    {26, "13 0; 13 60"},                                                 // :
    {26, "13 60; 14 4 8 -16"},                                           // ;
    {80, "68 86 12 50 68 14"},                                           // <
    {92, "12 62 80 62; 12 34 80 34"},                                    // =
    {80, "12 86 68 50 12 14"},                                           // >
    {72, "A 37 74 24 26 155 -40 A 56 28 19 30 140 180 37 24; 37 0"},     // ?
    {92, "A 46 46 14 18 0 360; 60 64 60 36 A 69 36 9 10 180 360 A 46 46 32 42 -14 300"}, // @
    {82, "11 0 41 100 71 0; 20 30 62 30"},                               // A
    {83, "13 0 13 100 48 100 A 48 75 20 25 90 -90 13 50; 13 50 50 50 A 50 25 22 25 90 -90 13 0"}, // B
    {84, "A 46 50 35 50 40 320"},                                        // C
    {87, "13 0 13 100 40 100 A 40 50 36 50 90 -90 13 0"},                // D
    {79, "68 100 13 100 13 0 68 0; 13 50 58 50"},                        // E
    {76, "68 100 13 100 13 0; 13 50 58 50"},                             // F
    {92, "A 46 50 35 50 40 360 58 50"},                                  // G
    {84, "13 0 13 100; 71 0 71 100; 13 50 71 50"},                       // H
    {22, "11 0 11 100"},                                                 // I
    {61, "50 100 50 26 A 30 26 20 26 0 -180"},                           // J
    {81, "13 0 13 100; 68 100 13 36; 30.2 56 70 0"},                     // K
    {73, "13 100 13 0 62 0"},                                            // L
    {96, "13 0 13 100 48 20 83 100 83 0"},                               // M
    {86, "13 0 13 100 73 0 73 100"},                                     // N
    {92, "A 46 50 35 50 0 360"},                                         // O
    {83, "13 0 13 100 50 100 A 50 74 22 26 90 -90 13 48"},               // P
    {92, "A 46 50 35 50 0 360; 56 22 84 -4"},                            // Q
    {83, "13 0 13 100 50 100 A 50 74 22 26 90 -90 13 48; 46 48 72 0"},   // R
    {83, "A 42 75 27 25 20 270 A 42 25 30 25 90 -160"},                  // S
    {78, "8 100 70 100; 39 100 39 0"},                                   // T
    {84, "13 100 13 34 A 42 34 29 34 180 360 71 100"},                   // U
    {80, "9 100 40 0 71 100"},                                           // V
    {100, "8 100 28 0 50 80 72 0 92 100"},                               // W
    {78, "11 100 67 0; 67 100 11 0"},                                    // X
    {78, "9 100 39 50 69 100; 39 50 39 0"},                              // Y
    {78, "12 100 66 100 12 0 66 0"},                                     // Z
    {46, "38 104 20 104 20 -24 38 -24"},                                 // [
    {76, "10 100 66 0"},                                                 // backslash
    {46, "8 104 26 104 26 -24 8 -24"},                                   // ]
    {80, "14 60 40 100 66 60"},                                          // ^
    {84, "0 -20 84 -20"},                                                // _
    {50, "18 100 32 80"},                                                // `
    {72, "A 36 32 24 32 0 360; 60 64 60 0"},                             // a
    {72, "13 100 13 0; A 37 32 24 32 0 360"},                            // b
    {66, "A 37 32 25 32 45 315"},                                        // c
    {72, "A 36 32 24 32 0 360; 60 100 60 0"},                            // d
    {72, "12 32 60 32 A 36 32 24 32 0 320"},                             // e
    {48, "20 0 20 84 A 33 84 13 16 180 40; 8 64 40 64"},                 // f
    {72, "A 36 32 24 32 0 360; 60 64 60 -6 A 36 -6 24 26 0 -160"},       // g
    {71, "13 100 13 0; 13 40 A 36 40 23 24 180 0 59 0"},                 // h
    {28, "14 0 14 64; 14 88"},                                           // i
    {36, "24 64 24 -14 A 12 -14 12 18 0 -150; 24 88"},                   // j
    {68, "13 100 13 0; 56 64 13 22; 27.3 36 58 0"},                      // k
    {22, "11 100 11 0"},                                                 // l
    {102, "13 0 13 64; 13 40 A 32 40 19 24 180 0 51 0; 51 40 A 70 40 19 24 180 0 89 0"}, // m
    {71, "13 0 13 64; 13 40 A 36 40 23 24 180 0 59 0"},                  // n
    {74, "A 37 32 25 32 0 360"},                                         // o
    {72, "13 64 13 -32; A 37 32 24 32 0 360"},                           // p
    {72, "A 36 32 24 32 0 360; 60 64 60 -32"},                           // q
    {54, "13 0 13 64; 13 38 A 33 38 20 26 180 60"},                      // r
    {66, "A 34 48 19 16 20 270 A 34 16 21 16 90 -160"},                  // s
    {48, "20 88 20 12 A 30 12 10 12 180 300; 8 64 38 64"},               // t
    {71, "13 64 13 24 A 36 24 23 24 180 360; 59 64 59 0"},               // u
    {62, "9 64 31 0 53 64"},                                             // v
    {84, "8 64 24 0 42 52 60 0 76 64"},                                  // w
    {64, "11 64 53 0; 53 64 11 0"},                                      // x
    {68, "9 64 32.3 0; 57 64 20 -32"},                                   // y
    {66, "12 64 54 64 12 0 54 0"},                                       // z
    {48, "38 104 A 38 92 12 12 90 180 26 52 14 40 26 28 A 38 -12 12 12 180 270"}, // {
    {24, "12 108 12 -24"},                                               // |
    {48, "10 104 A 10 92 12 12 90 0 22 52 34 40 22 28 A 10 -12 12 12 0 -90"}, // }
    {88, "A 28 44 16 12 180 0 A 60 44 16 12 180 360"},                   // ~
}};
// clang-format on

// A face's characters, made once: every segment in one table, each glyph a span of it.
struct stroke_face {
    std::vector<stroke_segment> segments;
    std::array<stroke_glyph, kCharacters> glyphs;
};

// The pen that draws a path: where it stands, once down, and whether its stroke has a segment.
struct path_pen {
    bool down = false;
    bool drew = false;
    double x = 0.0;
    double y = 0.0;
};

void pen_to(path_pen &pen, double x, double y, std::vector<stroke_segment> &out) {
    if (!pen.down) {
        pen.down = true;
        pen.drew = false;
    } else if (x != pen.x || y != pen.y) {
        out.push_back({static_cast<float>(pen.x), static_cast<float>(pen.y), static_cast<float>(x),
                       static_cast<float>(y)});
        pen.drew = true;
    }
    pen.x = x;
    pen.y = y;
}

void pen_arc(path_pen &pen, const std::array<double, 6> &arc, std::vector<stroke_segment> &out) {
    const auto [cx, cy, rx, ry, from, to] = arc;
    const double sweep = to - from;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / kArcStepDegrees)));
    for (int i = 0; i <= steps; ++i) {
        const double degrees = from + sweep * static_cast<double>(i) / static_cast<double>(steps);
        const double radians = degrees * std::numbers::pi / 180.0;
        pen_to(pen, cx + rx * std::cos(radians), cy + ry * std::sin(radians), out);
    }
}

// A stroke of one point is a dot: a segment of no length, drawn as a round blot.
void pen_lift(path_pen &pen, std::vector<stroke_segment> &out) {
    if (pen.down && !pen.drew) {
        const auto x = static_cast<float>(pen.x);
        const auto y = static_cast<float>(pen.y);
        out.push_back({x, y, x, y});
    }
    pen.down = false;
}

// The next number of the path, read whatever the locale (unlike strtod); false when there is
// none. A path's numbers are a sign, a few digits and a fraction of one or two: their digits
// over the fraction's power of ten, both exact, is one division, which rounds to the double
// nearest the decimal as a correct reading does. Read here rather than by std::from_chars,
// which the browser's C++ library has only for integers.
bool read_number(std::string_view &rest, double &value) {
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    std::size_t at = 0;
    const bool negative = at < rest.size() && rest[at] == '-';
    if (negative) {
        ++at;
    }
    std::uint64_t digits = 0;
    int digit_count = 0;
    double ten_power = 1.0;
    bool in_fraction = false;
    for (; at < rest.size(); ++at) {
        const char c = rest[at];
        if (c == '.' && !in_fraction) {
            in_fraction = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        ++digit_count;
        if (in_fraction) {
            ten_power *= 10.0;
        }
    }
    if (digit_count == 0) {
        return false;
    }
    const double size = static_cast<double>(digits) / ten_power;
    value = negative ? -size : size;
    rest.remove_prefix(at);
    return true;
}

// The path's strokes, appended to `out`. A path that stops making sense stops there.
void read_path(std::string_view rest, std::vector<stroke_segment> &out) {
    path_pen pen;
    while (true) {
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        if (rest.empty()) {
            break;
        }
        if (rest.front() == ';') {
            rest.remove_prefix(1);
            pen_lift(pen, out);
        } else if (rest.front() == 'A') {
            rest.remove_prefix(1);
            std::array<double, 6> arc{};
            bool whole = true;
            for (double &value : arc) {
                whole = whole && read_number(rest, value);
            }
            if (!whole) {
                break;
            }
            pen_arc(pen, arc, out);
        } else {
            double x = 0.0;
            double y = 0.0;
            if (!read_number(rest, x) || !read_number(rest, y)) {
                break;
            }
            pen_to(pen, x, y, out);
        }
    }
    pen_lift(pen, out);
}

// The fixed face: each proportional character with its ink centred in the fixed advance, which
// is wider than any.
void make_mono(std::span<const stroke_segment> roman, std::vector<stroke_segment> &out) {
    if (roman.empty()) {
        return;
    }
    double low = roman.front().x0;
    double high = low;
    for (const stroke_segment &s : roman) {
        low = std::min({low, static_cast<double>(s.x0), static_cast<double>(s.x1)});
        high = std::max({high, static_cast<double>(s.x0), static_cast<double>(s.x1)});
    }
    const double shift = (kOverlayMonoAdvance - (high - low)) / 2.0 - low;
    const auto place = [shift](float x) {
        return static_cast<float>(static_cast<double>(x) + shift);
    };
    for (const stroke_segment &s : roman) {
        out.push_back({place(s.x0), s.y0, place(s.x1), s.y1});
    }
}

// Both faces, the glyphs' spans set once all their segments are in place.
std::array<stroke_face, 2> make_faces() {
    std::array<stroke_face, 2> faces;
    stroke_face &roman = faces[static_cast<std::size_t>(overlay_font::roman)];
    stroke_face &mono = faces[static_cast<std::size_t>(overlay_font::mono_roman)];
    std::array<std::size_t, kCharacters + 1> roman_starts{};
    std::array<std::size_t, kCharacters + 1> mono_starts{};
    for (std::size_t i = 0; i < kCharacters; ++i) {
        roman_starts[i] = roman.segments.size();
        read_path(kRoman[i].path, roman.segments);
    }
    roman_starts[kCharacters] = roman.segments.size();
    for (std::size_t i = 0; i < kCharacters; ++i) {
        mono_starts[i] = mono.segments.size();
        make_mono(std::span(roman.segments)
                      .subspan(roman_starts[i], roman_starts[i + 1] - roman_starts[i]),
                  mono.segments);
    }
    mono_starts[kCharacters] = mono.segments.size();
    for (std::size_t i = 0; i < kCharacters; ++i) {
        roman.glyphs[i] = {std::span(roman.segments)
                               .subspan(roman_starts[i], roman_starts[i + 1] - roman_starts[i]),
                           static_cast<float>(kRoman[i].advance)};
        mono.glyphs[i] = {
            std::span(mono.segments).subspan(mono_starts[i], mono_starts[i + 1] - mono_starts[i]),
            static_cast<float>(kOverlayMonoAdvance)};
    }
    return faces;
}

} // namespace

const stroke_glyph &stroke_font_glyph(overlay_font font, unsigned char c) {
    static const std::array<stroke_face, 2> faces = make_faces();
    static const stroke_glyph none = {{}, 0.0f};
    if (c < kFirstCharacter || c > kLastCharacter) {
        return none;
    }
    return faces[static_cast<std::size_t>(font)].glyphs[c - kFirstCharacter];
}

} // namespace cirkulon
