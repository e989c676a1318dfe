// pause_display.cpp: the paused frame's words, drawn over the frozen frame.
#include "render/pause_display.hpp"

#include "platform/window.hpp"
#include "render/overlay.hpp"

#include <GL/glut.h>

#include <algorithm>

namespace cirkulon {

namespace {

constexpr const char *kPausedWord = "PAUSED";
constexpr const char *kPausedHint = "P to go on, Esc to quit";

// The words are laid out on the game's 640x480 picture stretched over the viewport, so they
// grow with it. A scale is of the stroke font's units, in which capitals stand 100 tall; y
// counts from the bottom.
constexpr double kLayoutWidth = kPictureWidth;
constexpr double kLayoutHeight = kPictureHeight;
constexpr double kWordScale = 0.5;  // PAUSED: capitals 50 px high
constexpr double kHintScale = 0.18; // the hint: capitals 18 px high
constexpr double kWordBaseline = 238.0;
constexpr double kHintBaseline = 200.0;
constexpr float kWordLineWidth = 4.0f; // px at 480 rows of viewport, grown with the picture
constexpr float kHintLineWidth = 2.0f;

// The frozen frame is dimmed, and under the words a darker panel takes out the rest: white on
// it stays above 15:1 even over the white glare of thousands of balls at the centre.
constexpr float kDimAlpha = 0.55f;
constexpr float kPanelAlpha = 0.8f;
constexpr double kPanelMargin = 24.0; // px of panel around the widest line
constexpr double kPanelBelow = 188.0; // bottom edge: under the hint's descenders
constexpr double kPanelAbove = 306.0; // top edge: over PAUSED

double stroke_width(const char *text, double scale) {
    return scale *
           glutStrokeLength(GLUT_STROKE_ROMAN, reinterpret_cast<const unsigned char *>(text));
}

// At 640x480 the words are the wide lines they were designed in, pixel for pixel.
void centred_line(const char *text, double baseline, double scale, float line_width) {
    glLineWidth(line_width);
    glPushMatrix();
    glTranslated((kLayoutWidth - stroke_width(text, scale)) / 2.0, baseline, 0.0);
    glScaled(scale, scale, 1.0);
    for (const char *c = text; *c != '\0'; ++c) {
        glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
    }
    glPopMatrix();
}

void designed_lines() {
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    centred_line(kPausedWord, kWordBaseline, kWordScale, kWordLineWidth);
    centred_line(kPausedHint, kHintBaseline, kHintScale, kHintLineWidth);
}

overlay_pen smooth_pen(double scale, double line_width) {
    return {.cap_height = scale * kOverlayCapUnits, .stroke = line_width};
}

// In a picture of any other size the overlay draws them, smooth, with strokes as heavy.
void smooth_line(const char *text, double baseline, double scale, double line_width) {
    overlay_text(text, kLayoutWidth / 2.0, baseline, smooth_pen(scale, line_width),
                 {1.0f, 1.0f, 1.0f, 1.0f}, overlay_align::centre);
}

// The dimmed frame and the panel under the words, as wide as the wider line.
void panels(double word_width, double hint_width) {
    overlay_panel(0.0, 0.0, kLayoutWidth, kLayoutHeight, kDimAlpha);
    const double half_panel = std::max(word_width, hint_width) / 2.0 + kPanelMargin;
    overlay_panel(kLayoutWidth / 2.0 - half_panel, kPanelBelow, kLayoutWidth / 2.0 + half_panel,
                  kPanelAbove, kPanelAlpha);
}

} // namespace

void pause_display(const window_area &picture) {
    // Whatever is changed here comes back with the overlay: the frame after the pause is drawn
    // as if none had been shown.
    overlay_begin();
    panels(stroke_width(kPausedWord, kWordScale), stroke_width(kPausedHint, kHintScale));
    if (window_growth(picture) == 1.0) {
        designed_lines();
    } else {
        smooth_line(kPausedWord, kWordBaseline, kWordScale, kWordLineWidth);
        smooth_line(kPausedHint, kHintBaseline, kHintScale, kHintLineWidth);
    }
    overlay_end();
}

void pause_display_smooth() {
    overlay_begin();
    // Measured in the overlay's own glyphs, which need no GLUT.
    panels(overlay_text_width(kPausedWord, smooth_pen(kWordScale, kWordLineWidth)),
           overlay_text_width(kPausedHint, smooth_pen(kHintScale, kHintLineWidth)));
    smooth_line(kPausedWord, kWordBaseline, kWordScale, kWordLineWidth);
    smooth_line(kPausedHint, kHintBaseline, kHintScale, kHintLineWidth);
    overlay_end();
}

} // namespace cirkulon
