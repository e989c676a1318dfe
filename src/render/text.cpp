// text.cpp: the two counters above the field: bitmap digits, or smooth strokes in a larger picture.
#include "render/text.hpp"

#include "render/text_internal.hpp"

#include "platform/window.hpp"
#include "render/overlay.hpp"

#include <GL/glut.h>

#include <array>
#include <cstdint>

namespace cirkulon {

namespace {

// The 18-point Helvetica digits at 640x480: 13 pixels tall, 10 apart, strokes about 2 wide.
constexpr double kDigitHeight = 13.0;  // picture pixels
constexpr double kDigitAdvance = 10.0; // picture pixels
constexpr double kStrokeWidth = 2.0;   // picture pixels

// The stroke digits with their ink as tall as the bitmap digits (the strokes' middle lines stand
// a stroke's width shorter, half of it over and half under), at the same advance.
constexpr double kStrokeDigitHeight = kDigitHeight - kStrokeWidth; // picture pixels
constexpr overlay_pen kStrokeDigits = {
    .cap_height = kStrokeDigitHeight,
    .stroke = kStrokeWidth,
    .font = overlay_font::mono_roman,
    .narrowing = kDigitAdvance / (kOverlayMonoAdvance * kStrokeDigitHeight / kOverlayCapUnits)};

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

void text_display_grown(float x, float y, float z, int value) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The point is projected as a bitmap's would be, and the digits drawn from it over the
    // picture, as the overlay lays words out.
    glRasterPos3f(x, y, z);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (valid == GL_TRUE) {
        std::array<GLfloat, 4> at{};
        std::array<GLint, 4> viewport{};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, at.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        const double across = viewport[2] / static_cast<double>(kPictureWidth);
        const double up = viewport[3] / static_cast<double>(kPictureHeight);
        text_display_at((static_cast<double>(at[0]) - viewport[0]) / across,
                        (static_cast<double>(at[1]) - viewport[1]) / up, value);
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void text_display_at(double picture_x, double picture_y, int value) {
    const std::unique_ptr<char[]> text = text_int_to_string(value);
    overlay_begin();
    // The ink stands on the point, as a bitmap's does: the strokes' middle lines half a stroke
    // above it.
    overlay_text(text.get(), picture_x, picture_y + kStrokeWidth / 2.0, kStrokeDigits,
                 {1.0f, 1.0f, 1.0f, 1.0f}, overlay_align::left);
    overlay_end();
}

} // namespace cirkulon
