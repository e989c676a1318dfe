// platform_window.cpp: the window in a browser: the page's canvas, always WebGL (a canvas keeps
// the first kind of context it was given), the title's picture drawn as a texture on a quad,
// and the pictures that travel as PNG, decoded by the browser as the page loads.
#include "platform/platform_window.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "platform/web/frames.hpp"
#include "platform/web/page_events.hpp"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cirkulon {

namespace {

constexpr int kBitsPerPixel = 32;
constexpr const char *kCanvas = "#canvas";
constexpr const char *kWindowCaption = "Cirkulon by Talmer & Vesk'";

// The size the next window opens at: the canvas's own, in device pixels, as the page set it
// before the game started or told it since (cirkulon_web_resize).
struct canvas_size {
    int width = 0; // 0: none told yet, the canvas's own
    int height = 0;
    bool new_size = false; // told since the last window opened
};
canvas_size g_told;

window_area size_to_open() {
    int width = g_told.width;
    int height = g_told.height;
    if (width <= 0 || height <= 0) {
        emscripten_get_canvas_element_size(kCanvas, &width, &height);
    }
    if (width <= 0 || height <= 0) {
        width = kPictureWidth;
        height = kPictureHeight;
    }
    return {0, 0, width, height};
}

// The title's quad: a texture of the picture drawn pixel for pixel where the picture lies.
constexpr const char *kQuadVertex = R"(
attribute vec2 corner;
varying vec2 across;
void main() {
    // The texture's first row is the picture's top one.
    across = vec2(0.5 + 0.5 * corner.x, 0.5 - 0.5 * corner.y);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
constexpr const char *kQuadFragment = R"(
precision mediump float;
uniform sampler2D picture;
varying vec2 across;
void main() {
    gl_FragColor = vec4(texture2D(picture, across).rgb, 1.0);
}
)";

struct title_quad {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0; // the context the objects below belong to
    GLuint program = 0;
    GLuint corners = 0; // the quad's vertex buffer
    GLuint texture = 0;
    GLint corner_at = -1;
};
title_quad g_quad;

GLuint compiled(GLenum kind, const char *source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The quad's program and buffers, made once in each context.
void make_quad() {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (g_quad.context == context) {
        return;
    }
    g_quad = title_quad{};
    g_quad.context = context;
    g_quad.program = glCreateProgram();
    const GLuint vertex = compiled(GL_VERTEX_SHADER, kQuadVertex);
    const GLuint fragment = compiled(GL_FRAGMENT_SHADER, kQuadFragment);
    glAttachShader(g_quad.program, vertex);
    glAttachShader(g_quad.program, fragment);
    glLinkProgram(g_quad.program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    g_quad.corner_at = glGetAttribLocation(g_quad.program, "corner");
    constexpr std::array<GLfloat, 8> kCorners = {-1.0f, -1.0f, 1.0f, -1.0f,
                                                 -1.0f, 1.0f,  1.0f, 1.0f};
    glGenBuffers(1, &g_quad.corners);
    glBindBuffer(GL_ARRAY_BUFFER, g_quad.corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners.data(), GL_STATIC_DRAW);
    glGenTextures(1, &g_quad.texture);
    glBindTexture(GL_TEXTURE_2D, g_quad.texture);
    // Any size of picture, drawn at its own size: no mipmaps, the nearest texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The window's height now, for GL's rows from the bottom.
int window_height() {
    const SDL_Surface *screen = SDL_GetVideoSurface();
    return screen != nullptr ? screen->h : kPictureHeight;
}

int window_width() {
    const SDL_Surface *screen = SDL_GetVideoSurface();
    return screen != nullptr ? screen->w : kPictureWidth;
}

} // namespace

picture_loading platform_load_bmp(const std::string &path) {
    // In the browser each picture travels as a PNG made from its BMP by the build, beside it in
    // the file system and decoded by the browser while the page loads: the BMP's name stands
    // for it.
    std::string png = path;
    if (png.size() > 4 && png.compare(png.size() - 4, 4, ".bmp") == 0) {
        png.replace(png.size() - 4, 4, ".png");
    }
    picture_loading loading;
    int width = 0;
    int height = 0;
    const std::unique_ptr<unsigned char, decltype(&std::free)> rgba(
        reinterpret_cast<unsigned char *>(
            emscripten_get_preloaded_image_data(png.c_str(), &width, &height)),
        std::free);
    if (!rgba) {
        loading.error = "Couldn't open " + path;
        return loading;
    }
    loading.opened = true;
    rgb_picture picture{width, height,
                        std::vector<std::uint32_t>(static_cast<std::size_t>(width) *
                                                   static_cast<std::size_t>(height))};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const unsigned char *pixel = rgba.get() + 4 * i;
        picture.pixels[i] = static_cast<std::uint32_t>(pixel[0]) << 16 |
                            static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[2];
    }
    loading.picture = std::move(picture);
    return loading;
}

void platform_window_choose(const window_choice & /*choice*/) {
    // The page's canvas is the window: its size is the page's, whatever the command line says.
}

window_area platform_window_open(window_use /*use*/, bool /*full_screen*/) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) == -1) {
        std::printf("SDL_Init: %s\n", SDL_GetError());
        platform_exit(1);
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const window_area size = size_to_open();
    g_told.new_size = false;
    // The title and play both draw with WebGL, in the one context of the canvas.
    SDL_Surface *screen = SDL_SetVideoMode(size.width, size.height, kBitsPerPixel, SDL_OPENGL);
    if (screen == nullptr) {
        std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
        std::fputs("cirkulon: the page could not get WebGL, which the game draws with\n", stderr);
        platform_exit(1);
    }
    SDL_WM_SetCaption(kWindowCaption, "");
    // No window manager moves a page's focus as a window is made: the page alone tells it, and
    // a tab left in play's first second is the player leaving. Nothing is settled, so nothing
    // is dropped (see platform_window_made for the desktop's).
    return {0, 0, screen->w, screen->h};
}

void platform_window_clear() {
    // Each picture shown clears the whole window first: a WebGL canvas is cleared after each
    // frame it hands to the browser, so the bars are drawn with every picture.
}

void platform_window_show(const rgb_picture &picture, int x, int y) {
    make_quad();
    std::vector<std::uint8_t> rgba(picture.pixels.size() * 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        rgba[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(pixel);
        rgba[4 * i + 3] = 0xff;
    }
    glViewport(0, 0, window_width(), window_height());
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g_quad.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    // The picture's rows count from the top, GL's from the bottom.
    glViewport(x, window_height() - y - picture.height, picture.width, picture.height);
    glUseProgram(g_quad.program);
    glUniform1i(glGetUniformLocation(g_quad.program, "picture"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, g_quad.corners);
    glEnableVertexAttribArray(static_cast<GLuint>(g_quad.corner_at));
    glVertexAttribPointer(static_cast<GLuint>(g_quad.corner_at), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(static_cast<GLuint>(g_quad.corner_at));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    web_frame_shown();
}

void platform_window_swap() {
    // The browser shows the frame once the step returns to it: nothing to swap.
    web_frame_shown();
}

bool platform_window_resized() {
    const bool resized = g_told.new_size;
    g_told.new_size = false;
    return resized;
}

void platform_key_repeat(int /*delay_ms*/, int /*interval_ms*/) {
    // The browser repeats a held key itself, at the player's own pace: presses, no releases,
    // as SDL's repeat gives them.
}

void platform_on_display_lost(void (* /*last_words*/)()) {
    // A page has no display connection to lose.
}

} // namespace cirkulon

// The canvas's new size in device pixels: the screen that stands opens its window again at that
// size (see platform_window_resized).
extern "C" void cirkulon_web_resize(int width, int height) {
    cirkulon::g_told = {width, height, true};
    SDL_Event event{};
    event.type = cirkulon::kEventResize;
    event.resize.w = width;
    event.resize.h = height;
    cirkulon::page_events_queue(event);
}
