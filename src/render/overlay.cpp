// overlay.cpp: panels and words over the frame: freeglut's strokes, drawn as their coverage.
#include "render/overlay.hpp"

#include "platform/window.hpp"

#include <GL/glu.h>
#include <GL/glut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace cirkulon {

namespace {

// A straight piece of a stroke.
struct overlay_segment {
    float x0, y0, x1, y1;
};

// A piece of a line waiting to be drawn, in window pixels, with its pen's half-width.
struct overlay_stroke {
    overlay_segment at;
    float half_width;
};

// A character's strokes, in font units from its origin on the baseline.
struct overlay_glyph {
    bool taken;          // its strokes have been taken from freeglut
    float advance;       // font units to the next character's origin
    std::uint32_t first; // its segments in overlay_memory::strokes
    std::uint32_t count;
};

constexpr std::size_t kOverlayCharacters = 128; // the fonts' characters: ASCII

// What the overlay keeps between frames, for the whole run: each character's strokes, taken from
// freeglut once (they belong to no GL context), and the working memory of the words, which only
// grows.
struct overlay_memory {
    std::array<std::array<overlay_glyph, kOverlayCharacters>, 2> glyphs; // by font
    std::vector<overlay_segment> strokes;                                // of every glyph taken
    std::vector<float> feedback;         // GL's feedback of one character
    std::vector<overlay_stroke> waiting; // the lines written since the last drawing
    overlay_colour waiting_colour;       // theirs
    std::vector<float> coverage;         // per pixel of the words' box, 0 to 1
    std::vector<std::uint8_t> pixels;    // the words' RGBA pixels
    std::array<int, 4> viewport;         // the picture in window pixels, as GL has it
    const overlay_sink *sink;            // where the drawing goes; null: GL's fixed functions
};

// A character is taken by GL's feedback, which hands back the lines freeglut draws after the
// viewport's transformation. Under a scale of 1/256 and a viewport of 512 pixels, a window
// coordinate is the font's own unit plus 256, for every point of a glyph (the fonts stay
// within -50 and 200 units).
constexpr double kFeedbackScale = 256.0;
constexpr GLsizei kFeedbackView = 512;
constexpr std::size_t kFeedbackFloats = 16384; // the largest glyph needs under a thousand

// The coverage falls from full to none over one pixel across the stroke's edge: a pixel whose
// centre lies on the edge is half covered.
constexpr double kEdgeReach = 0.5;

void *font_handle(overlay_font font) {
    return font == overlay_font::roman ? GLUT_STROKE_ROMAN : GLUT_STROKE_MONO_ROMAN;
}

overlay_memory g_memory;

overlay_memory &memory() {
    return g_memory;
}

// The lines of one character, as the feedback of a GL_2D buffer holds them: a token, then
// its vertices' x and y.
void read_feedback(overlay_memory &m, GLint floats) {
    const auto at = [&m](GLint i) {
        return static_cast<double>(m.feedback[static_cast<std::size_t>(i)]);
    };
    const auto unit = [](double window) { return static_cast<float>(window - kFeedbackScale); };
    GLint i = 0;
    while (i < floats) {
        const auto token = static_cast<GLint>(at(i++));
        switch (token) {
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            if (i + 4 <= floats) {
                m.strokes.push_back(
                    {unit(at(i)), unit(at(i + 1)), unit(at(i + 2)), unit(at(i + 3))});
            }
            i += 4;
            break;
        case GL_POLYGON_TOKEN:
            i += 1 + 2 * static_cast<GLint>(at(i));
            break;
        case GL_PASS_THROUGH_TOKEN:
            i += 1;
            break;
        default: // a point, a bitmap or pixels: one vertex, nothing freeglut's strokes make
            i += 2;
            break;
        }
    }
}

// The overlay's view: the picture's pixels over the viewport. Set anew after a character is
// taken, rather than kept on the matrix stacks, which GL may make as shallow as two.
void picture_view(const overlay_memory &m) {
    glViewport(m.viewport[0], m.viewport[1], m.viewport[2], m.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, kPictureWidth, 0.0, kPictureHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The character's strokes, taken once: freeglut draws it in feedback mode, which draws nothing
// and hands back its lines. The overlay's view is set back after.
const overlay_glyph &glyph_of(overlay_font font, unsigned char c) {
    overlay_memory &m = memory();
    overlay_glyph &g = m.glyphs[static_cast<std::size_t>(font)][c];
    if (g.taken) {
        return g;
    }
    void *handle = font_handle(font);
    g.taken = true;
    g.advance = glutStrokeWidthf(handle, c);
    g.first = static_cast<std::uint32_t>(m.strokes.size());
    m.feedback.resize(kFeedbackFloats);
    glFeedbackBuffer(static_cast<GLsizei>(kFeedbackFloats), GL_2D, m.feedback.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(0, 0, kFeedbackView, kFeedbackView);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(1.0 / kFeedbackScale, 1.0 / kFeedbackScale, 1.0);
    glutStrokeCharacter(handle, c);
    const GLint floats = glRenderMode(GL_RENDER);
    glFeedbackBuffer(0, GL_2D, nullptr); // as GL starts: no buffer
    picture_view(m);
    // An overflow (a negative count) leaves the character without strokes, but with its place.
    if (floats > 0) {
        read_feedback(m, floats);
    }
    g.count = static_cast<std::uint32_t>(m.strokes.size()) - g.first;
    return g;
}

double squared_distance(double px, double py, const overlay_segment &s) {
    const double dx = static_cast<double>(s.x1) - static_cast<double>(s.x0);
    const double dy = static_cast<double>(s.y1) - static_cast<double>(s.y0);
    const double ax = px - static_cast<double>(s.x0);
    const double ay = py - static_cast<double>(s.y0);
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? (ax * dx + ay * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax - t * dx;
    const double ey = ay - t * dy;
    return ex * ex + ey * ey;
}

std::uint8_t channel(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The waiting lines, as the union of round-ended strokes: each pixel is covered as far as its
// centre lies inside a stroke's edge, within half a pixel. Drawn as one image from the pixel at
// (left, bottom), blended; the pixels it does not cover are discarded, so the frame around the
// words stays as it was to the bit.
void draw_waiting(overlay_memory &m) {
    if (m.waiting.empty()) {
        return;
    }
    double low_x = std::numeric_limits<double>::max();
    double low_y = low_x;
    double high_x = std::numeric_limits<double>::lowest();
    double high_y = high_x;
    for (const overlay_stroke &stroke : m.waiting) {
        const overlay_segment &s = stroke.at;
        const double reach = static_cast<double>(stroke.half_width) + kEdgeReach;
        low_x = std::min(low_x, std::min(s.x0, s.x1) - reach);
        low_y = std::min(low_y, std::min(s.y0, s.y1) - reach);
        high_x = std::max(high_x, std::max(s.x0, s.x1) + reach);
        high_y = std::max(high_y, std::max(s.y0, s.y1) + reach);
    }
    const auto left = static_cast<int>(std::floor(low_x));
    const auto bottom = static_cast<int>(std::floor(low_y));
    const int width = static_cast<int>(std::ceil(high_x)) - left + 1;
    const int height = static_cast<int>(std::ceil(high_y)) - bottom + 1;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m.coverage.assign(pixels, 0.0f);
    for (const overlay_stroke &stroke : m.waiting) {
        const overlay_segment &s = stroke.at;
        const double edge = static_cast<double>(stroke.half_width) + kEdgeReach;
        const auto column = [&](double x) { return static_cast<int>(std::floor(x)) - left; };
        const auto row_of = [&](double y) { return static_cast<int>(std::floor(y)) - bottom; };
        const int from_x = std::max(0, column(std::min(s.x0, s.x1) - edge));
        const int to_x = std::min(width - 1, column(std::max(s.x0, s.x1) + edge));
        const int from_y = std::max(0, row_of(std::min(s.y0, s.y1) - edge));
        const int to_y = std::min(height - 1, row_of(std::max(s.y0, s.y1) + edge));
        for (int y = from_y; y <= to_y; ++y) {
            const double centre_y = bottom + y + 0.5;
            float *row = &m.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
            for (int x = from_x; x <= to_x; ++x) {
                const double d2 = squared_distance(left + x + 0.5, centre_y, s);
                if (d2 < edge * edge) {
                    const auto covered = static_cast<float>(std::min(1.0, edge - std::sqrt(d2)));
                    row[x] = std::max(row[x], covered);
                }
            }
        }
    }
    m.pixels.resize(pixels * 4);
    const overlay_colour &colour = m.waiting_colour;
    const std::uint8_t r = channel(colour.r);
    const std::uint8_t g = channel(colour.g);
    const std::uint8_t b = channel(colour.b);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t *p = &m.pixels[i * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = channel(static_cast<double>(m.coverage[i]) * static_cast<double>(colour.a));
    }
    m.waiting.clear();
    if (m.sink != nullptr) {
        m.sink->words(left, bottom, width, height, m.pixels.data());
        return;
    }
    // The picture's bottom-left corner is a valid raster position; the bitmap of no pixels
    // moves it to the image's corner, wherever that lies, even off the window.
    glEnable(GL_ALPHA_TEST);
    glRasterPos2d(0.0, 0.0);
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(left - m.viewport[0]),
             static_cast<GLfloat>(bottom - m.viewport[1]), nullptr);
    // Rows of four bytes a pixel are aligned for any unpacking alignment.
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, m.pixels.data());
    glDisable(GL_ALPHA_TEST);
}

bool same_colour(const overlay_colour &a, const overlay_colour &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

void overlay_use_sink(const overlay_sink *sink) {
    memory().sink = sink;
}

void overlay_begin() {
    overlay_memory &m = memory();
    glGetIntegerv(GL_VIEWPORT, m.viewport.data());
    if (m.sink != nullptr) {
        // A character is taken through GL's feedback, which sets the matrices: they come back.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT |
                 GL_LINE_BIT | GL_VIEWPORT_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    picture_view(m);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // A panel's colour must not become the material the next frame's balls are lit in.
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // What the words do not cover is left alone, to the bit.
    glAlphaFunc(GL_GREATER, 0.0f);
}

void overlay_end() {
    draw_waiting(memory());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (memory().sink == nullptr) {
        glPopAttrib();
    }
}

void overlay_panel(double left, double bottom, double right, double top, float alpha) {
    draw_waiting(memory()); // the words written before it lie under it
    if (memory().sink != nullptr) {
        memory().sink->panel(left, bottom, right, top, alpha);
        return;
    }
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glRectd(left, bottom, right, top);
}

void overlay_text(const char *text, double x, double baseline, const overlay_pen &pen,
                  overlay_colour colour, overlay_align align) {
    overlay_memory &m = memory();
    const double width = overlay_text_width(text, pen);
    double left = x;
    if (align == overlay_align::centre) {
        left = x - width / 2.0;
    } else if (align == overlay_align::right) {
        left = x - width;
    }
    // Picture pixels to window pixels, across and up; the fitted picture is 4:3 to a pixel.
    const double across = m.viewport[2] / static_cast<double>(kPictureWidth);
    const double up = m.viewport[3] / static_cast<double>(kPictureHeight);
    const double unit = pen.cap_height / kOverlayCapUnits;
    const double unit_across = unit * pen.narrowing * across;
    const double unit_up = unit * up;
    const double origin_x = m.viewport[0] + left * across;
    const double origin_y = m.viewport[1] + baseline * up;
    if (!same_colour(colour, m.waiting_colour)) {
        draw_waiting(m);
        m.waiting_colour = colour;
    }
    const auto half_width = static_cast<float>(pen.stroke * up / 2.0);
    double advanced = 0.0; // font units
    for (const char *c = text; *c != '\0'; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (code >= kOverlayCharacters) {
            continue;
        }
        const overlay_glyph &g = glyph_of(pen.font, code);
        for (std::uint32_t i = g.first; i < g.first + g.count; ++i) {
            const overlay_segment &s = m.strokes[i];
            const auto place_x = [&](float u) {
                return static_cast<float>(origin_x +
                                          (advanced + static_cast<double>(u)) * unit_across);
            };
            const auto place_y = [&](float v) {
                return static_cast<float>(origin_y + static_cast<double>(v) * unit_up);
            };
            m.waiting.push_back(
                {{place_x(s.x0), place_y(s.y0), place_x(s.x1), place_y(s.y1)}, half_width});
        }
        advanced += static_cast<double>(g.advance);
    }
}

double overlay_text_width(const char *text, const overlay_pen &pen) {
    void *handle = font_handle(pen.font);
    double units = 0.0;
    for (const char *c = text; *c != '\0'; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (code < kOverlayCharacters) {
            units += static_cast<double>(glutStrokeWidthf(handle, code));
        }
    }
    return units * pen.cap_height / kOverlayCapUnits * pen.narrowing;
}

} // namespace cirkulon
