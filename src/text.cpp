// text.cpp: the two counters above the field: digits in a bitmap font.
#include "text.hpp"

#include "text_internal.hpp"

#include <GL/glut.h>

#include <cstdint>

namespace cirkulon {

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

} // namespace cirkulon
