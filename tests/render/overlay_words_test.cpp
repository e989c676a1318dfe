// overlay_words_test.cpp: lines of words laid out in window pixels and made into their image.
#include "render/overlay_words.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cirkulon::testing {
namespace {

// A picture of 640x480 standing 100 pixels from the window's left and 50 from its bottom.
overlay_words words_in_viewport() {
    overlay_words words;
    words.viewport = {100, 50, 640, 480};
    words.colour = {0.2f, 0.4f, 0.6f, 0.5f};
    return words;
}

// An image's place and pixels, kept past the next image.
struct kept_image {
    int left, bottom, width, height;
    std::vector<std::uint8_t> rgba;
};

kept_image keep(const overlay_image &image) {
    const auto bytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    return {image.left, image.bottom, image.width, image.height,
            std::vector<std::uint8_t>(image.rgba, image.rgba + bytes)};
}

const std::uint8_t *pixel_at(const kept_image &image, int window_x, int window_y) {
    const auto index =
        static_cast<std::size_t>(window_y - image.bottom) * static_cast<std::size_t>(image.width) +
        static_cast<std::size_t>(window_x - image.left);
    return &image.rgba[index * 4];
}

// An I is one upright stroke 11 units right of its origin: at 100 picture pixels a capital in an
// unstretched picture, 4 wide, from (111, 150) to (111, 250) in the window. The box reaches half
// a pixel past the strokes' edges; the stroke's middle is covered fully, in the words' colour
// and at their opacity, and a pixel whose centre lies on its edge not at all.
TEST(OverlayWords, TheImageCoversTheStrokesWhereTheyStandInTheWindow) {
    overlay_words words = words_in_viewport();
    overlay_words_add(words, "I", 0.0, 100.0, {.cap_height = 100.0, .stroke = 4.0},
                      overlay_align::left, stroke_font_glyph);
    const kept_image image = keep(overlay_words_image(words));
    EXPECT_EQ(image.left, 108);
    EXPECT_EQ(image.bottom, 147);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 107);
    const std::uint8_t *middle = pixel_at(image, 111, 200);
    EXPECT_EQ((std::vector<int>{middle[0], middle[1], middle[2], middle[3]}),
              (std::vector<int>{51, 102, 153, 128}));
    EXPECT_EQ(pixel_at(image, 112, 200)[3], 128); // 1.5 from the middle line: inside
    EXPECT_EQ(pixel_at(image, 113, 200)[3], 0);   // 2.5: on the edge
    EXPECT_EQ(pixel_at(image, 111, 253)[3], 0);   // over the round end

    // Drawn, the lines wait no more.
    EXPECT_EQ(overlay_words_image(words).rgba, nullptr);
}

// A line ranged left at x, centred at x plus half its width or ranged right at x plus its width
// is the same image; the width is the advances' sum, scaled by the pen's height and narrowing.
// Characters outside the font take no place.
TEST(OverlayWords, ALineStandsWhereItsAlignmentPutsIt) {
    const overlay_pen pen = {.cap_height = 18.0, .stroke = 2.0, .narrowing = 0.7};
    const char *text = "SPEED 9 s";
    double units = 0.0;
    for (const char *c = text; *c != '\0'; ++c) {
        units += static_cast<double>(stroke_font_glyph(pen.font, *c).advance);
    }
    const double width = units * 18.0 / 100.0 * 0.7;
    EXPECT_DOUBLE_EQ(overlay_words_width(text, pen, stroke_font_glyph), width);
    EXPECT_DOUBLE_EQ(overlay_words_width("SPEED\x7f 9\xc3\xa9 s", pen, stroke_font_glyph), width);

    overlay_words words = words_in_viewport();
    overlay_words_add(words, text, 40.0, 300.0, pen, overlay_align::left, stroke_font_glyph);
    const kept_image left = keep(overlay_words_image(words));
    struct placed {
        double x;
        overlay_align align;
    };
    for (const placed p : {placed{40.0 + width / 2.0, overlay_align::centre},
                           placed{40.0 + width, overlay_align::right}}) {
        SCOPED_TRACE(p.align == overlay_align::centre ? "centre" : "right");
        overlay_words_add(words, text, p.x, 300.0, pen, p.align, stroke_font_glyph);
        const kept_image image = keep(overlay_words_image(words));
        EXPECT_EQ(image.left, left.left);
        EXPECT_EQ(image.bottom, left.bottom);
        EXPECT_EQ(image.width, left.width);
        EXPECT_EQ(image.height, left.height);
        EXPECT_EQ(image.rgba, left.rgba);
    }
}

} // namespace
} // namespace cirkulon::testing
