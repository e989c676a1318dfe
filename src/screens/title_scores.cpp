// title_scores.cpp: the best three scores on the title picture, in hand-made 5x7 glyphs.
#include "screens/title_scores.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace cirkulon {

namespace {

constexpr std::size_t kLinesShown = 3;
constexpr int kGlyphHeight = 7;
constexpr int kLineScale = 2;                    // each glyph pixel is 2x2 picture pixels ...
constexpr int kLineAdvance = 16;                 // ... on lines 16 pixels apart: 150, 166, 182
constexpr std::uint8_t kInk[3] = {255, 214, 90}; // gold on the night sky
constexpr std::uint8_t kShadow[3] = {8, 8, 28};  // a pixel below and to the right

// A glyph's rows, top first; bit 4 is the leftmost of its five columns.
struct glyph {
    char character;
    int width; // columns used, from the left
    std::array<std::uint8_t, kGlyphHeight> rows;
};

constexpr std::array<glyph, 12> kGlyphs{{
    {'0', 5, {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}},
    {'1', 5, {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', 5, {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}},
    {'3', 5, {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
    {'4', 5, {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}},
    {'5', 5, {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', 5, {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}},
    {'7', 5, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', 5, {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}},
    {'9', 5, {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {'.', 1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10}},
    {' ', 3, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
}};

const glyph *glyph_of(char c) {
    for (const glyph &g : kGlyphs) {
        if (g.character == c) {
            return &g;
        }
    }
    return nullptr;
}

// Picture pixels from the first column to the last ink of the line, at scale.
int line_width(const std::string &line, int scale) {
    int width = 0;
    for (const char c : line) {
        if (const glyph *g = glyph_of(c)) {
            width += (g->width + 1) * scale;
        }
    }
    return std::max(0, width - scale);
}

// Places and sizes are in pixels of the 640x480 picture: a picture made N times larger gets
// each block N times larger at N times the place, so that the scores look the same on it.
struct canvas {
    rgb_picture &picture;
    int scale; // the multiple of 640x480 the picture was made at
};

// A square block of one colour, cut to the picture.
void fill(const canvas &on, int x, int y, int size, const std::uint8_t (&colour)[3]) {
    const std::uint32_t pixel = static_cast<std::uint32_t>(colour[0]) << 16 |
                                static_cast<std::uint32_t>(colour[1]) << 8 | colour[2];
    rgb_picture &picture = on.picture;
    const int left = std::max(0, x * on.scale);
    const int right = std::min(picture.width, (x + size) * on.scale);
    const int top = std::max(0, y * on.scale);
    const int bottom = std::min(picture.height, (y + size) * on.scale);
    if (left >= right) {
        return;
    }
    for (int row = top; row < bottom; ++row) {
        const auto start = static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width);
        std::fill(picture.pixels.begin() + static_cast<std::ptrdiff_t>(start) + left,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(start) + right, pixel);
    }
}

// One line in one colour from (x, y).
void draw_glyphs(const canvas &on, const std::string &line, int x, int y, int scale,
                 const std::uint8_t (&colour)[3]) {
    int left = x;
    for (const char c : line) {
        const glyph *g = glyph_of(c);
        if (g == nullptr) {
            continue;
        }
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < g->width; ++column) {
                if ((g->rows[static_cast<std::size_t>(row)] & (0x10 >> column)) != 0) {
                    fill(on, left + column * scale, y + row * scale, scale, colour);
                }
            }
        }
        left += (g->width + 1) * scale;
    }
}

// The shadow first, so that the ink stays whole where the two meet.
void draw_line(const canvas &on, const std::string &line, int x, int y, int scale) {
    draw_glyphs(on, line, x + 1, y + 1, scale, kShadow);
    draw_glyphs(on, line, x, y, scale, kInk);
}

} // namespace

std::vector<std::string> title_scores_lines(const score_table &table) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < table.entries.size() && i < kLinesShown; ++i) {
        lines.push_back(std::to_string(i + 1) + ". " + std::to_string(table.entries[i].score));
    }
    return lines;
}

void title_scores_draw(rgb_picture &picture, int picture_scale, const score_table &table) {
    if (picture.width < (kBestRight + 1) * picture_scale ||
        picture.height < (kBestBottom + 1) * picture_scale) {
        return;
    }
    const canvas on{picture, picture_scale};
    const int room = kBestRight - kBestLeft; // the shadow takes the last column
    int top = kBestTop;
    for (const std::string &line : title_scores_lines(table)) {
        // A score too long for the sky at full size is written at half size, in the middle of
        // its line's height.
        const bool fits = line_width(line, kLineScale) <= room;
        const int scale = fits ? kLineScale : 1;
        const int y = fits ? top : top + kGlyphHeight * (kLineScale - 1) / 2;
        if (line_width(line, scale) <= room) {
            draw_line(on, line, kBestLeft, y, scale);
        }
        top += kLineAdvance;
    }
}

} // namespace cirkulon
