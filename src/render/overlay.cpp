// overlay.cpp: panels and words over the frame, in GL: the words' image, freeglut's strokes taken.
#include "render/overlay.hpp"

#include "platform/window.hpp"

// A GLES build (the browser's) draws through the shader renderer's sink alone: it has neither
// GL's fixed functions nor freeglut (see the classic's drawing below).
#ifdef CIRKULON_GLES
#include <GL/gl.h>
#else
#include <GL/glu.h>
#include <GL/glut.h>
#endif

#include <array>
#include <cstddef>
#include <vector>

namespace cirkulon {

namespace {

// A character of freeglut's, its strokes taken once.
struct freeglut_glyph {
    bool taken;
    std::vector<stroke_segment> segments;
    stroke_glyph glyph; // its segments and advance
};

constexpr std::size_t kOverlayCharacters = 128; // the fonts' characters: ASCII

// What the overlay keeps between frames, for the whole run: where its characters come from,
// freeglut's characters as they are taken (they belong to no GL context), and the words.
struct overlay_memory {
    overlay_glyph_source source = overlay_glyph_source::freeglut;
    std::array<std::array<freeglut_glyph, kOverlayCharacters>, 2> glyphs; // by font
    std::vector<float> feedback; // GL's feedback of one character
    overlay_words words;
    const overlay_sink *sink = nullptr; // where the drawing goes; none: GL's fixed functions
};

overlay_memory g_memory;

overlay_memory &memory() {
    return g_memory;
}

// The classic's own drawing, when no sink takes it: GL's fixed functions, and freeglut's
// characters. A GLES build (the browser's) has neither: it always draws through the shader
// renderer's sink, in the game's own glyphs, and these do nothing there.
#ifndef CIRKULON_GLES

// A character is taken by GL's feedback, which hands back the lines freeglut draws after the
// viewport's transformation. Under a scale of 1/256 and a viewport of 512 pixels, a window
// coordinate is the font's own unit plus 256, for every point of a glyph (the fonts stay
// within -50 and 200 units).
constexpr double kFeedbackScale = 256.0;
constexpr GLsizei kFeedbackView = 512;
constexpr std::size_t kFeedbackFloats = 16384; // the largest glyph needs under a thousand

void *font_handle(overlay_font font) {
    return font == overlay_font::roman ? GLUT_STROKE_ROMAN : GLUT_STROKE_MONO_ROMAN;
}
// The lines of one character, as the feedback of a GL_2D buffer holds them: a token, then
// its vertices' x and y.
void read_feedback(const std::vector<float> &feedback, GLint floats,
                   std::vector<stroke_segment> &segments) {
    const auto at = [&feedback](GLint i) {
        return static_cast<double>(feedback[static_cast<std::size_t>(i)]);
    };
    const auto unit = [](double window) { return static_cast<float>(window - kFeedbackScale); };
    GLint i = 0;
    while (i < floats) {
        const auto token = static_cast<GLint>(at(i++));
        switch (token) {
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            if (i + 4 <= floats) {
                segments.push_back(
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
    const std::array<int, 4> &viewport = m.words.viewport;
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, kPictureWidth, 0.0, kPictureHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The character's strokes, taken once: freeglut draws it in feedback mode, which draws nothing
// and hands back its lines. The overlay's view is set back after.
const stroke_glyph &freeglut_glyph_of(overlay_font font, unsigned char c) {
    static const stroke_glyph none = {{}, 0.0f};
    if (c >= kOverlayCharacters) {
        return none;
    }
    overlay_memory &m = memory();
    freeglut_glyph &g = m.glyphs[static_cast<std::size_t>(font)][c];
    if (g.taken) {
        return g.glyph;
    }
    void *handle = font_handle(font);
    g.taken = true;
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
        read_feedback(m.feedback, floats, g.segments);
    }
    g.glyph = {g.segments, glutStrokeWidthf(handle, c)};
    return g.glyph;
}
double classic_text_width(const char *text, const overlay_pen &pen) {
    // freeglut's advances need no strokes taken, so no GL context either.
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

void classic_begin(const overlay_memory &m) {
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

void classic_end() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void classic_panel(double left, double bottom, double right, double top, float alpha) {
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glRectd(left, bottom, right, top);
}

void classic_words(const overlay_memory &m, const overlay_image &image) {
    // The picture's bottom-left corner is a valid raster position; the bitmap of no pixels
    // moves it to the image's corner, wherever that lies, even off the window.
    const std::array<int, 4> &viewport = m.words.viewport;
    glEnable(GL_ALPHA_TEST);
    glRasterPos2d(0.0, 0.0);
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(image.left - viewport[0]),
             static_cast<GLfloat>(image.bottom - viewport[1]), nullptr);
    // Rows of four bytes a pixel are aligned for any unpacking alignment.
    glDrawPixels(image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba);
    glDisable(GL_ALPHA_TEST);
}

#else // the browser's: every character is the game's own, and nothing draws but the sink

const stroke_glyph &freeglut_glyph_of(overlay_font font, unsigned char c) {
    return stroke_font_glyph(font, c);
}
double classic_text_width(const char *text, const overlay_pen &pen) {
    return overlay_words_width(text, pen, stroke_font_glyph);
}
void classic_begin(const overlay_memory &) {}
void classic_end() {}
void classic_panel(double, double, double, double, float) {}
void classic_words(const overlay_memory &, const overlay_image &) {}

#endif

overlay_glyphs glyphs_of(overlay_glyph_source source) {
    return source == overlay_glyph_source::own ? stroke_font_glyph : freeglut_glyph_of;
}

// The waiting lines, drawn as one image from the pixel at its bottom-left corner, blended; the
// pixels it does not cover are discarded, so the frame around the words stays as it was to the
// bit.
void draw_waiting(overlay_memory &m) {
    const overlay_image image = overlay_words_image(m.words);
    if (image.rgba == nullptr) {
        return;
    }
    if (m.sink != nullptr) {
        m.sink->words(image.left, image.bottom, image.width, image.height, image.rgba);
        return;
    }
    classic_words(m, image);
}

bool same_colour(const overlay_colour &a, const overlay_colour &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

void overlay_set_glyph_source(overlay_glyph_source source) {
    memory().source = source;
}

void overlay_use_sink(const overlay_sink *sink) {
    overlay_memory &m = memory();
    m.sink = sink;
    m.source = sink != nullptr ? overlay_glyph_source::own : overlay_glyph_source::freeglut;
}

void overlay_begin() {
    overlay_memory &m = memory();
    glGetIntegerv(GL_VIEWPORT, m.words.viewport.data());
    if (m.sink == nullptr) {
        classic_begin(m);
    }
}

void overlay_end() {
    draw_waiting(memory());
    if (memory().sink == nullptr) {
        classic_end();
    }
}

void overlay_panel(double left, double bottom, double right, double top, float alpha) {
    draw_waiting(memory()); // the words written before it lie under it
    if (memory().sink != nullptr) {
        memory().sink->panel(left, bottom, right, top, alpha);
        return;
    }
    classic_panel(left, bottom, right, top, alpha);
}

void overlay_text(const char *text, double x, double baseline, const overlay_pen &pen,
                  overlay_colour colour, overlay_align align) {
    overlay_memory &m = memory();
    if (!same_colour(colour, m.words.colour)) {
        draw_waiting(m);
        m.words.colour = colour;
    }
    overlay_words_add(m.words, text, x, baseline, pen, align, glyphs_of(m.source));
}

double overlay_text_width(const char *text, const overlay_pen &pen) {
    if (memory().source == overlay_glyph_source::own) {
        return overlay_words_width(text, pen, stroke_font_glyph);
    }
    return classic_text_width(text, pen);
}

} // namespace cirkulon
