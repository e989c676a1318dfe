// stroke_font_test.cpp: the game's stroke font: every character drawn, standing where it should.
#include "render/stroke_font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace cirkulon::testing {
namespace {

constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 126;

// How far a character's middle lines reach, in font units.
struct ink {
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::lowest();
};

ink ink_of(const stroke_glyph &glyph) {
    ink reach;
    for (const stroke_segment &s : glyph.segments) {
        reach.left = std::min({reach.left, static_cast<double>(s.x0), static_cast<double>(s.x1)});
        reach.right = std::max({reach.right, static_cast<double>(s.x0), static_cast<double>(s.x1)});
        reach.bottom =
            std::min({reach.bottom, static_cast<double>(s.y0), static_cast<double>(s.y1)});
        reach.top = std::max({reach.top, static_cast<double>(s.y0), static_cast<double>(s.y1)});
    }
    return reach;
}

std::string shown(unsigned char c) {
    return "'" + std::string(1, static_cast<char>(c)) + "' (" + std::to_string(c) + ")";
}

// Every printable character but the space has strokes, all of them inside its own advance and
// between the descenders' depth and a little over the capitals, in both faces; the space has
// only its advance.
TEST(StrokeFont, EveryPrintableCharacterIsDrawnInsideItsPlace) {
    for (const overlay_font font : {overlay_font::roman, overlay_font::mono_roman}) {
        for (unsigned char c = kFirstPrintable; c <= kLastPrintable; ++c) {
            SCOPED_TRACE(shown(c) + (font == overlay_font::roman ? " roman" : " mono"));
            const stroke_glyph &glyph = stroke_font_glyph(font, c);
            EXPECT_GT(glyph.advance, 0.0f);
            if (c == ' ') {
                EXPECT_TRUE(glyph.segments.empty());
                continue;
            }
            ASSERT_FALSE(glyph.segments.empty());
            const ink reach = ink_of(glyph);
            EXPECT_GE(reach.left, 0.0);
            EXPECT_LE(reach.right, static_cast<double>(glyph.advance));
            EXPECT_GE(reach.bottom, -33.0);
            EXPECT_LE(reach.top, 110.0);
        }
    }
}

// Outside printable ASCII there is nothing: no strokes, no advance, so a line leaves it out.
TEST(StrokeFont, OtherCharactersAreEmpty) {
    for (const unsigned char c : {0, 9, 31, 127, 128, 200, 255}) {
        SCOPED_TRACE(static_cast<int>(c));
        for (const overlay_font font : {overlay_font::roman, overlay_font::mono_roman}) {
            const stroke_glyph &glyph = stroke_font_glyph(font, c);
            EXPECT_TRUE(glyph.segments.empty());
            EXPECT_EQ(glyph.advance, 0.0f);
        }
    }
}

// Capitals and digits stand on the baseline and reach the cap height; the small letters' bodies
// stand lower, ascenders as tall as capitals, descenders below. Within a unit: a curve's top
// falls between two of its chords' ends.
TEST(StrokeFont, LettersStandBetweenTheirLines) {
    struct kind {
        const char *characters;
        double top;
        double bottom;
    };
    const kind kinds[] = {
        {"ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789", 100.0, 0.0},
        {"Q", 100.0, -4.0}, // its tail
        {"acemnorsuvwxz", 64.0, 0.0},
        {"bdhkl", 100.0, 0.0},
        {"gpqy", 64.0, -32.0},
    };
    for (const overlay_font font : {overlay_font::roman, overlay_font::mono_roman}) {
        for (const kind &k : kinds) {
            for (const char *c = k.characters; *c != '\0'; ++c) {
                SCOPED_TRACE(shown(static_cast<unsigned char>(*c)));
                const ink reach = ink_of(stroke_font_glyph(font, static_cast<unsigned char>(*c)));
                EXPECT_NEAR(reach.top, k.top, 1.0);
                EXPECT_NEAR(reach.bottom, k.bottom, 1.0);
            }
        }
    }
}

// The fixed face spaces every character by one advance, the counters' spacing, each with its ink
// in the middle of its place: a changing number's digits keep their
// places and stand evenly.
TEST(StrokeFont, TheFixedFaceCentresEveryCharacterInOneAdvance) {
    for (unsigned char c = kFirstPrintable; c <= kLastPrintable; ++c) {
        SCOPED_TRACE(shown(c));
        const stroke_glyph &glyph = stroke_font_glyph(overlay_font::mono_roman, c);
        EXPECT_EQ(glyph.advance, static_cast<float>(kOverlayMonoAdvance));
        if (!glyph.segments.empty()) {
            const ink reach = ink_of(glyph);
            EXPECT_NEAR((reach.left + reach.right) / 2.0, kOverlayMonoAdvance / 2.0, 0.01);
        }
    }
    // The proportional face's own widths, wide and narrow.
    EXPECT_GT(stroke_font_glyph(overlay_font::roman, 'W').advance,
              3.0f * stroke_font_glyph(overlay_font::roman, 'I').advance);
}

} // namespace
} // namespace cirkulon::testing
