// stroke_font_xtest.cpp: the game's own font lays the game's words out as wide as freeglut's.
#include "render/overlay_words.hpp"
#include "render/stroke_font.hpp"
#include "rules/game_summary.hpp"
#include "scores/score_store.hpp"

#include <gtest/gtest.h>

#include <GL/glut.h>

#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

// freeglut measures its fonts only once it is initialised, which needs the display.
class FontWidths : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        int argc = 1;
        char name[] = "stroke_font_xtest";
        char *argv[] = {name, nullptr};
        glutInit(&argc, argv);
    }
};

double freeglut_units(const std::string &text, overlay_font font) {
    void *handle = font == overlay_font::roman ? GLUT_STROKE_ROMAN : GLUT_STROKE_MONO_ROMAN;
    double units = 0.0;
    for (const char c : text) {
        units += static_cast<double>(glutStrokeWidthf(handle, static_cast<unsigned char>(c)));
    }
    return units;
}

// The lines the game shows over its frames, as wide within a tenth as freeglut made them, so
// that the panels sized to them keep their proportions: the pause, the bonus status, the game
// over's title, lines and hint, and the counters' digits.
TEST_F(FontWidths, TheGamesLinesKeepTheirWidths) {
    struct line {
        std::string text;
        overlay_font font;
    };
    std::vector<line> lines = {
        {"PAUSED", overlay_font::roman},
        {"P to go on, Esc to quit", overlay_font::roman},
        {"PASS-THROUGH", overlay_font::roman},
        {"SPEED", overlay_font::roman},
        {"INVERTED", overlay_font::roman},
        {"BIGGER", overlay_font::roman},
        {"SMALLER", overlay_font::roman},
        {"10", overlay_font::roman},
        {"s", overlay_font::roman},
        {"GAME OVER", overlay_font::roman},
        {"SPACE to go on, Esc to quit", overlay_font::roman},
        {"Score 1234567", overlay_font::roman},
        {"1 brick left, " + game_time_text(59000), overlay_font::roman},
        {"41 bricks left, " + game_time_text(127000), overlay_font::roman},
        {"a new best", overlay_font::roman},
        {"0123456789", overlay_font::roman},
        {"-0123456789", overlay_font::mono_roman},
    };
    for (const score_place placed : {score_place{true, 2, 10}, score_place{true, 3, 7},
                                     score_place{true, 0, 10}, score_place{true, 0, 0}}) {
        lines.push_back({": " + score_store_place_words(placed), overlay_font::roman});
    }
    for (const line &l : lines) {
        SCOPED_TRACE(l.text);
        const overlay_pen pen = {.cap_height = kOverlayCapUnits, .stroke = 1.0, .font = l.font};
        const double own = overlay_words_width(l.text.c_str(), pen, stroke_font_glyph);
        const double freeglut = freeglut_units(l.text, l.font);
        EXPECT_NEAR(own / freeglut, 1.0, 0.1) << own << " units against " << freeglut;
    }
}

// The fixed face's advance is freeglut's within a hundredth of a unit, for every printable
// character: the counters, laid out by it, stand where they always did.
TEST_F(FontWidths, TheFixedFaceAdvancesAsFreeglutsDoes) {
    for (unsigned char c = ' '; c <= '~'; ++c) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c)));
        EXPECT_NEAR(stroke_font_glyph(overlay_font::mono_roman, c).advance,
                    glutStrokeWidthf(GLUT_STROKE_MONO_ROMAN, c), 0.01);
    }
}

} // namespace
} // namespace cirkulon::testing
