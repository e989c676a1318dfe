// text.cpp: the two counters above the field: digits in a bitmap font.
#include "text.hpp"

#include "text_internal.hpp"

#include <GL/glu.h>
#include <GL/glut.h>

#include <algorithm>
#include <cstdint>

namespace cirkulon {

namespace {

// The 18-point Helvetica digits at 640x480: 13 pixels tall, 10 apart, strokes about 2 wide.
constexpr double kDigitHeight = 13.0;  // window pixels
constexpr double kDigitAdvance = 10.0; // window pixels
constexpr double kStrokeWidth = 1.6;   // window pixels
// freeglut's fixed-width stroke font: digits stand 100 units tall on the baseline, 104.76 apart.
constexpr double kStrokeDigitHeight = 100.0;
constexpr double kStrokeDigitAdvance = 104.76;

} // namespace

std::unique_ptr<char[]> text_int_to_string(int value) {
    // The magnitude in 64 bits, so that the most negative int has one too.
    const bool negative = value < 0;
    std::int64_t magnitude = negative ? -static_cast<std::int64_t>(value) : value;

    int digits = 1;
    for (std::int64_t rest = magnitude / 10; rest != 0; rest /= 10) {
        ++digits;
    }
    const int length = digits + (negative ? 1 : 0);
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
    if (negative) {
        text[0] = '-';
    }
    int position = length - 1;
    do {
        text[position--] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    text[length] = '\0';
    return text;
}

void text_display(float x, float y, float z, void *font, int value) {
    const std::unique_ptr<char[]> text = text_int_to_string(value);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The characters take the colour current here, when the raster position is set; the
    // white below only applies to what is drawn after them.
    glRasterPos3f(x, y, z);
    glPushMatrix();
    glColor3f(1.0f, 1.0f, 1.0f);
    for (const char *c = text.get(); *c != '\0'; ++c) {
        glutBitmapCharacter(font, *c);
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

void text_display_grown(float x, float y, float z, int value, double growth) {
    const std::unique_ptr<char[]> text = text_int_to_string(value);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The point is projected as a bitmap's would be, and the digits drawn from it in window
    // pixels over the viewport.
    glRasterPos3f(x, y, z);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (valid == GL_TRUE) {
        GLfloat at[4] = {};
        GLint viewport[4] = {};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, at);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluOrtho2D(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3]);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glTranslated(static_cast<double>(at[0]), static_cast<double>(at[1]), 0.0);
        glScaled(kDigitAdvance * growth / kStrokeDigitAdvance,
                 kDigitHeight * growth / kStrokeDigitHeight, 1.0);
        // Smoothed lines, blended over the field, keep the digits' edges clean at any size.
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glLineWidth(static_cast<GLfloat>(std::max(1.0, kStrokeWidth * growth)));
        glColor3f(1.0f, 1.0f, 1.0f);
        for (const char *c = text.get(); *c != '\0'; ++c) {
            glutStrokeCharacter(GLUT_STROKE_MONO_ROMAN, *c);
        }
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

} // namespace cirkulon
