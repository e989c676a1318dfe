// graphic.cpp: video set-up, the fixed OpenGL state and the drawing order of a frame.
#include "graphic.hpp"

#include "camera.hpp"
#include "game.hpp"
#include "map.hpp"
#include "pause.hpp"
#include "platform.hpp"
#include "player.hpp"
#include "text.hpp"

#include <GL/glu.h>
#include <GL/glut.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace cirkulon {

namespace {

constexpr int kPlayBitsPerPixel = 32;
constexpr Uint32 kPlayFlags = SDL_OPENGL | SDL_HWSURFACE | SDL_ASYNCBLIT;
constexpr double kFieldOfView = 45.0; // degrees, vertical
constexpr float kAspect = static_cast<float>(kWindowWidth) / static_cast<float>(kWindowHeight);
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 100.0;

constexpr GLfloat kLightAmbient[] = {0.1f, 0.1f, 0.1f, 0.1f};
constexpr GLfloat kLightDiffuse[] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr GLfloat kLightPosition[] = {0.0f, 10.0f, 0.0f, 1.0f};

// The counters float above the field centre, the score two units above the bricks left.
constexpr float kRemainingHeight = 23.0f;
constexpr float kScoreHeight = 25.0f;

// A sphere recorded once, and the display list that draws it.
struct sphere_list {
    std::uint64_t radius_bits; // the radius exactly, so every distinct value has its own list
    int slices;
    int stacks;
    GLuint list;
};

// The game draws four distinct spheres: the ball, a brick's halo and core, and the mother
// brick's halo (its core is the size of a brick's halo). Past this many, a sphere is drawn
// straight from freeglut.
constexpr std::size_t kSphereListLimit = 16;
std::array<sphere_list, kSphereListLimit> sphere_lists{};
std::size_t sphere_list_count = 0;

// A renderer may hold queued drawing until it is flushed: Mesa's software one, left alone, starts
// filling a frame's pixels at the swap. Handed the spheres a batch at a time, it fills them
// while the next ones are being prepared. The pixels are the same: a flush only starts the work
// sooner.
constexpr int kSpheresPerFlush = 128;
int spheres_since_flush = 0;

// The lists belong to a context: a new one starts without them.
void forget_sphere_lists() {
    for (std::size_t i = 0; i < sphere_list_count; ++i) {
        glDeleteLists(sphere_lists[i].list, 1);
    }
    sphere_list_count = 0;
}

// The list that draws this sphere, recorded on first sight; 0 when there is none to be had.
GLuint sphere_list_for(double radius, int slices, int stacks) {
    const auto radius_bits = std::bit_cast<std::uint64_t>(radius);
    for (std::size_t i = 0; i < sphere_list_count; ++i) {
        const sphere_list &known = sphere_lists[i];
        if (known.radius_bits == radius_bits && known.slices == slices && known.stacks == stacks) {
            return known.list;
        }
    }
    if (sphere_list_count == kSphereListLimit) {
        return 0;
    }
    const GLuint list = glGenLists(1);
    if (list == 0) {
        return 0;
    }
    glNewList(list, GL_COMPILE);
    glutSolidSphere(radius, slices, stacks);
    glEndList();
    sphere_lists[sphere_list_count++] = {radius_bits, slices, stacks, list};
    return list;
}

// SDL 1.2 needs OpenGL through X11; left to itself with no display it falls back to a text
// console driver that cannot give an OpenGL window. A driver the user chose is kept.
void prefer_x11_video() {
    setenv("SDL_VIDEODRIVER", "x11", 0);
}

// freeglut refuses to draw before it is initialised. It opens no window of its own here:
// every sphere and character goes into SDL's context.
void init_glut_once() {
    static bool initialised = false;
    if (initialised) {
        return;
    }
    int argc = 1;
    char name[] = "cirkulon";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    initialised = true;
}

} // namespace

SDL_Surface *graphic_open_window(int bits_per_pixel, Uint32 flags) {
    prefer_x11_video();
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        // Going on would crash in the next SDL call: there is no video device. SDL's own
        // words name no remedy, so the second line says what the player can do.
        std::printf("SDL_Init: %s\n", SDL_GetError());
        std::fputs("cirkulon: no display: start the game from a graphical session, or set "
                   "DISPLAY to a running X server\n",
                   stderr);
        platform_exit(1);
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Surface *screen = SDL_SetVideoMode(kWindowWidth, kWindowHeight, bits_per_pixel, flags);
    if (screen == nullptr) {
        std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
        SDL_Quit();
        platform_exit(1);
    }
    std::atexit(SDL_Quit);
    SDL_WM_SetCaption(kWindowCaption, "");
    return screen;
}

void graphic_create(int fullscreen) {
    const Uint32 flags = kPlayFlags | (fullscreen != 0 ? SDL_FULLSCREEN : 0);
    g_game->graphic = new (std::nothrow) graphic{};
    if (g_game->graphic == nullptr) {
        std::fprintf(stderr, "cirkulon: out of memory for the video record\n");
        platform_exit(1);
    }
    g_game->graphic->screen = graphic_open_window(kPlayBitsPerPixel, flags);
    init_glut_once();
    graphic_init();
}

void graphic_init() {
    graphic_init_opengl();
    camera_create();
}

void graphic_init_opengl() {
    forget_sphere_lists();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, kAspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void graphic_prepare_display() {
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    // Given before the matrix is reset, so the light is placed by the previous frame's view:
    // it stays 10 units above the field centre, on the axis the camera turns about.
    glLightfv(GL_LIGHT1, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kLightDiffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, kLightPosition);
    glEnable(GL_LIGHT1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLoadIdentity();
    camera_update();
}

void graphic_display() {
    graphic_prepare_display();
    map_display();
    player_display(0);
    text_display(0.0f, kRemainingHeight, 0.0f, GLUT_BITMAP_HELVETICA_18, g_game->map->remaining);
    text_display(0.0f, kScoreHeight, 0.0f, GLUT_BITMAP_HELVETICA_18, g_game->score);
    if (g_game->paused != 0) {
        pause_display();
    }
    glFlush();
    SDL_GL_SwapBuffers();
}

void graphic_solid_sphere(double radius, int slices, int stacks) {
    const GLuint list = sphere_list_for(radius, slices, stacks);
    if (list == 0) {
        glutSolidSphere(radius, slices, stacks);
    } else {
        glCallList(list);
    }
    if (++spheres_since_flush == kSpheresPerFlush) {
        spheres_since_flush = 0;
        glFlush();
    }
}

void graphic_update() {}

} // namespace cirkulon
