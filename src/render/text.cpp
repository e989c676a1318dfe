// text.cpp: the two counters above the field: bitmap digits, or smooth strokes in a larger picture.
#include "render/text.hpp"

#include "render/text_internal.hpp"

#include "platform/window.hpp"
#include "render/overlay.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace cirkulon {

namespace {

// The 18-point Helvetica digits at 640x480: 13 pixels tall, 10 apart, strokes about 2 wide.
constexpr double kDigitHeight = 13.0;  // picture pixels
constexpr double kDigitAdvance = 10.0; // picture pixels
constexpr double kStrokeWidth = 2.0;   // picture pixels
// freeglut's fixed-width stroke font: digits stand 104.76 units apart.
constexpr double kStrokeDigitAdvance = 104.76;

// The stroke digits with their ink as tall as the bitmap digits (the strokes' middle lines stand
// a stroke's width shorter, half of it over and half under), at the same advance.
constexpr double kStrokeDigitHeight = kDigitHeight - kStrokeWidth; // picture pixels
constexpr overlay_pen kStrokeDigits = {
    .cap_height = kStrokeDigitHeight,
    .stroke = kStrokeWidth,
    .font = overlay_font::mono_roman,
    .narrowing = kDigitAdvance / (kStrokeDigitAdvance * kStrokeDigitHeight / kOverlayCapUnits)};

// Where the font's characters are drawn to be taken, and the box read around each: larger
// than any of the 18-point characters on either side of the raster position.
constexpr int kTakeAt = 32;
constexpr int kTakeBox = 64;
constexpr const char *kCounterCharacters = "0123456789-";

// GL places a bitmap from the raster position less its origin, floored, with this allowance.
constexpr double kBitmapEpsilon = 0.0001;

std::size_t glyph_index(char c) {
    return c == '-' ? 10 : static_cast<std::size_t>(c - '0');
}

} // namespace

text_bitmap_font text_take_bitmap_font() {
    text_bitmap_font font{};
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> red(static_cast<std::size_t>(kTakeBox * kTakeBox));
    for (const char *c = kCounterCharacters; *c != '\0'; ++c) {
        text_bitmap_glyph &glyph = font.glyphs[glyph_index(*c)];
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1.0f, 1.0f, 1.0f);
        glWindowPos2i(kTakeAt, kTakeAt);
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, *c);
        glReadPixels(0, 0, kTakeBox, kTakeBox, GL_RED, GL_UNSIGNED_BYTE, red.data());
        glyph.advance = glutBitmapWidth(GLUT_BITMAP_HELVETICA_18, *c);
        int low_x = kTakeBox;
        int low_y = kTakeBox;
        int high_x = -1;
        int high_y = -1;
        for (int y = 0; y < kTakeBox; ++y) {
            for (int x = 0; x < kTakeBox; ++x) {
                if (red[static_cast<std::size_t>(y * kTakeBox + x)] != 0) {
                    low_x = std::min(low_x, x);
                    low_y = std::min(low_y, y);
                    high_x = std::max(high_x, x);
                    high_y = std::max(high_y, y);
                }
            }
        }
        if (high_x < 0) {
            continue; // nothing drawn: no box
        }
        glyph.left = low_x - kTakeAt;
        glyph.bottom = low_y - kTakeAt;
        glyph.width = high_x - low_x + 1;
        glyph.height = high_y - low_y + 1;
        glyph.lit.resize(static_cast<std::size_t>(glyph.width * glyph.height));
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                glyph.lit[static_cast<std::size_t>(y * glyph.width + x)] =
                    red[static_cast<std::size_t>((low_y + y) * kTakeBox + low_x + x)] != 0 ? 1 : 0;
            }
        }
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    return font;
}

text_bitmap_image text_bitmap_counter(const text_bitmap_font &font, double x, double y, int value) {
    const std::unique_ptr<char[]> text = text_int_to_string(value);
    // Each character from the raster position, which moves on by the whole advances.
    const int origin_x = static_cast<int>(std::floor(x + kBitmapEpsilon));
    const int origin_y = static_cast<int>(std::floor(y + kBitmapEpsilon));
    int low_x = 0;
    int low_y = 0;
    int high_x = 0;
    int high_y = 0;
    bool any = false;
    int advanced = 0;
    for (const char *c = text.get(); *c != '\0'; ++c) {
        const text_bitmap_glyph &g = font.glyphs[glyph_index(*c)];
        if (g.width > 0) {
            const int left = advanced + g.left;
            const int bottom = g.bottom;
            low_x = any ? std::min(low_x, left) : left;
            low_y = any ? std::min(low_y, bottom) : bottom;
            high_x = any ? std::max(high_x, left + g.width) : left + g.width;
            high_y = any ? std::max(high_y, bottom + g.height) : bottom + g.height;
            any = true;
        }
        advanced += g.advance;
    }
    if (!any) {
        return {};
    }
    text_bitmap_image image{origin_x + low_x, origin_y + low_y, high_x - low_x, high_y - low_y, {}};
    image.rgba.assign(static_cast<std::size_t>(image.width * image.height) * 4, 0);
    advanced = 0;
    for (const char *c = text.get(); *c != '\0'; ++c) {
        const text_bitmap_glyph &g = font.glyphs[glyph_index(*c)];
        for (int row = 0; row < g.height; ++row) {
            for (int column = 0; column < g.width; ++column) {
                if (g.lit[static_cast<std::size_t>(row * g.width + column)] == 0) {
                    continue;
                }
                const int at_x = advanced + g.left + column - low_x;
                const int at_y = g.bottom + row - low_y;
                std::uint8_t *p =
                    &image.rgba[static_cast<std::size_t>(at_y * image.width + at_x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
        advanced += g.advance;
    }
    return image;
}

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
