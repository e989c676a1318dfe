// graphic.cpp: video set-up, the fixed OpenGL state and the drawing order of a frame.
#include "graphic.hpp"

#include "bonus.hpp"
#include "camera.hpp"
#include "game.hpp"
#include "map.hpp"
#include "overlay.hpp"
#include "pause.hpp"
#include "platform.hpp"
#include "player.hpp"
#include "text.hpp"
#include "window_icon.hpp"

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

// A renderer may hold queued drawing until it is flushed: Mesa's software one, left alone, starts
// filling a frame's pixels at the swap. Handed the spheres a batch at a time, it fills them
// while the next ones are being prepared. The pixels are the same: a flush only starts the work
// sooner.
constexpr int kSpheresPerFlush = 128;

// The warm-up's sphere: a ball's.
constexpr int kWarmUpSphereSlices = 10;
constexpr int kWarmUpSphereStacks = 10;
constexpr double kWarmUpPanelSize = 16.0; // picture pixels

// The lists belong to a context: a new one starts without them.
void forget_sphere_lists(graphic &video) {
    for (std::size_t i = 0; i < video.sphere_list_count; ++i) {
        glDeleteLists(video.sphere_lists[i].list, 1);
    }
    video.sphere_list_count = 0;
}

// The list that draws this sphere, recorded on first sight; 0 when there is none to be had.
GLuint sphere_list_for(graphic &video, double radius, int slices, int stacks) {
    const auto radius_bits = std::bit_cast<std::uint64_t>(radius);
    for (std::size_t i = 0; i < video.sphere_list_count; ++i) {
        const sphere_list &known = video.sphere_lists[i];
        if (known.radius_bits == radius_bits && known.slices == slices && known.stacks == stacks) {
            return known.list;
        }
    }
    if (video.sphere_list_count == kSphereListLimit) {
        return 0;
    }
    const GLuint list = glGenLists(1);
    if (list == 0) {
        return 0;
    }
    glNewList(list, GL_COMPILE);
    glutSolidSphere(radius, slices, stacks);
    glEndList();
    video.sphere_lists[video.sphere_list_count++] = {radius_bits, slices, stacks, list};
    return list;
}

// The player's window, chosen before anything opens. The title screen and play open the same
// window, each from its own start-up, so the choice and the size it came to wait here, next to
// the one function that opens windows.
window_choice chosen_window;
bool window_planned = false;
window_area planned_window{0, 0, kPictureWidth, kPictureHeight};

// The window's size, worked out when the first one opens: the desktop's resolution can only be
// read before a video mode is set, and play opens at the title's size. A caller's full-screen
// flag with no choice made means the desktop's resolution.
window_area window_to_open(Uint32 flags) {
    if (window_planned) {
        return planned_window;
    }
    window_choice choice = chosen_window;
    if ((flags & SDL_FULLSCREEN) != 0 && choice.mode == window_mode::window) {
        choice.mode = window_mode::full_screen;
    }
    int desktop_width = kPictureWidth;
    int desktop_height = kPictureHeight;
    if (const SDL_VideoInfo *info = SDL_GetVideoInfo();
        info != nullptr && info->current_w > 0 && info->current_h > 0) {
        desktop_width = info->current_w;
        desktop_height = info->current_h;
    }
    planned_window = window_size(choice, desktop_width, desktop_height);
    window_planned = true;
    return planned_window;
}

// Full screen at the desktop's resolution needs no other video mode, and the classic SDL 1.2
// would still switch to "the nearest one" through XFree86-VidMode, which may fail or outlive a
// crash: it is told not to. The player's own setting wins; the old way keeps the switch.
void keep_the_video_mode() {
    if (chosen_window.mode != window_mode::nearest_mode) {
        setenv("SDL_VIDEO_X11_VIDMODE", "0", 0);
    }
}

// The task bar's picture of the window, given before the first mode is set as SDL 1.2 wants.
// The classic SDL takes the shape from the mask; sdl12-compat reads the alpha as well.
void set_window_icon() {
    static SDL_Surface *icon = nullptr;
    static std::array<Uint8, kWindowIconSize * kWindowIconSize / 8> mask{};
    if (icon == nullptr) {
        icon = SDL_CreateRGBSurfaceFrom(const_cast<Uint32 *>(kWindowIconPixels.data()),
                                        kWindowIconSize, kWindowIconSize, 32, kWindowIconSize * 4,
                                        0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000);
        for (std::size_t i = 0; i < kWindowIconPixels.size(); ++i) {
            if ((kWindowIconPixels[i] >> 24) >= 0x80) {
                mask[i / 8] = static_cast<Uint8>(mask[i / 8] | (0x80 >> (i % 8)));
            }
        }
    }
    if (icon != nullptr) {
        SDL_WM_SetIcon(icon, mask.data());
    }
}

// The window's class, which task bars match with the desktop entry's StartupWMClass to show the
// game's icon. SDL would take the program's file name, which a package or a build may change;
// both SDL 1.2s read this variable. The player's own setting wins.
constexpr const char *kWindowClass = "cirkulon";

void name_the_window_class() {
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
}

// SDL 1.2 needs OpenGL through X11; left to itself with no display it falls back to a text
// console driver that cannot give an OpenGL window. A driver the user chose is kept.
void prefer_x11_video() {
    setenv("SDL_VIDEODRIVER", "x11", 0);
}

// sdl12-compat draws even a plain surface like the title's through one of SDL 2's renderers, and
// SDL 2 picks OpenGL first, for the renderer and for the window's framebuffer. Without an OpenGL
// driver that ends the game before the title shows. Its software renderer, with no texture
// framebuffer, shows the title to the pixel as OpenGL does, and without OpenGL, as the classic
// SDL 1.2 does. A choice the user made is kept; the classic SDL reads neither variable.
void draw_the_title_without_opengl() {
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

// True while SDL switches the window's mode. When the X server refuses the OpenGL context, as it
// does once Mesa finds no driver to draw with, Xlib ends the process from inside SDL_SetVideoMode
// with status 1 and its own message, on the classic SDL 1.2 and on sdl12-compat alike; the game's
// word comes from an exit handler. The flag is the one thing that handler reads, and it is
// needed before the title's window exists, so it stays here rather than in a record.
bool switching_mode = false;

constexpr const char *kNoOpenGlHint =
    "cirkulon: the window could not get OpenGL, which the game draws with: it needs an OpenGL "
    "driver (on Debian, the package libgl1-mesa-dri) and an X server with GLX.\n";

void hint_when_ended_switching_mode() {
    if (switching_mode) {
        std::fputs(kNoOpenGlHint, stderr);
    }
}

// Switches the mode with the hint ready for an end inside SDL.
SDL_Surface *switch_mode(const window_area &size, int bits_per_pixel, Uint32 flags) {
    static const bool hint_registered = std::atexit(hint_when_ended_switching_mode) == 0;
    static_cast<void>(hint_registered);
    switching_mode = true;
    SDL_Surface *screen = SDL_SetVideoMode(size.width, size.height, bits_per_pixel, flags);
    switching_mode = false;
    return screen;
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

// Lighting with colour material and the one light, placed by the modelview matrix in force.
void light_the_field() {
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT1, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kLightDiffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, kLightPosition);
    glEnable(GL_LIGHT1);
}

// One of each kind of drawing a frame does, in the GL state the frame draws it in, so that the
// renderer builds its programs for them now. Mesa's software renderer builds them when it first
// meets a state; on a loaded machine that made the first frame of play last a second, long
// enough for the step after it to carry the ball past the paddle. The drawing lands at the
// field centre under the start-up view, is cleared away and never shown, and every bit of GL
// state comes back as it was: matrices, enables, colour, light, raster position. Its sphere is
// a list of its own, deleted after, so the spheres recorded for play are the ones play makes.
void warm_up_renderer() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    const GLuint sphere = glGenLists(1);
    glNewList(sphere, GL_COMPILE);
    glutSolidSphere(1.0, kWarmUpSphereSlices, kWarmUpSphereStacks);
    glEndList();

    // A ball: lit and opaque, in the light of the frame's start.
    light_the_field();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    glCallList(sphere);

    // A brick's halo: added to what is behind it, through everything.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
    glCallList(sphere);

    // The paddle's face: blended quads with a colour at each vertex.
    glBegin(GL_QUADS);
    glColor4f(5.0f, 5.0f, 5.0f, 0.2f);
    glVertex3f(-1.0f, 0.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.9f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glEnd();
    glDisable(GL_BLEND);

    // A counter's digit: a bitmap, unlit; in a picture of another size, the overlay's strokes.
    glDisable(GL_LIGHTING);
    glRasterPos3f(0.0f, 0.0f, 0.0f);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, '0');
    text_display_grown(0.0f, 0.0f, 0.0f, 0);

    // The overlay's words on a panel, as the bonus status and the pause show them.
    overlay_begin();
    overlay_panel(0.0, 0.0, kWarmUpPanelSize, kWarmUpPanelSize, 0.5f);
    overlay_text("0", 0.0, 0.0, {.cap_height = kWarmUpPanelSize, .stroke = 2.0},
                 {1.0f, 1.0f, 1.0f, 1.0f}, overlay_align::left);
    overlay_end();

    glFinish();
    glDeleteLists(sphere, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

// A counter at a point of the field, as large as the picture is: the 18-point bitmap digits in
// a picture of 640x480, smooth strokes of the same size grown or shrunk with any other. (Bitmap
// digits in a smaller picture would run into each other: the two counters stand closer there.)
void counter_display(float height, int value) {
    if (window_growth(g_game->graphic->picture) == 1.0) {
        text_display(0.0f, height, 0.0f, GLUT_BITMAP_HELVETICA_18, value);
    } else {
        text_display_grown(0.0f, height, 0.0f, value);
    }
}

} // namespace

void graphic_choose_window(const window_choice &choice) {
    chosen_window = choice;
    window_planned = false;
}

SDL_Surface *graphic_open_window(int bits_per_pixel, Uint32 flags) {
    prefer_x11_video();
    draw_the_title_without_opengl();
    keep_the_video_mode();
    name_the_window_class();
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
    set_window_icon();
    SDL_Surface *screen = switch_mode(window_to_open(flags), bits_per_pixel, flags);
    if (screen == nullptr) {
        std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
        if ((flags & SDL_OPENGL) != 0) {
            std::fputs(kNoOpenGlHint, stderr);
        }
        SDL_Quit();
        platform_exit(1);
    }
    static const bool quit_registered = std::atexit(SDL_Quit) == 0;
    static_cast<void>(quit_registered);
    SDL_WM_SetCaption(kWindowCaption, "");
    platform_window_made();
    platform_watch_display();
    return screen;
}

void graphic_create(int fullscreen) {
    const Uint32 flags = kPlayFlags | (fullscreen != 0 ? SDL_FULLSCREEN : 0);
    // Every game opens the play window again, after the title's; the record is made once.
    if (g_game->graphic == nullptr) {
        g_game->graphic = new (std::nothrow) graphic{};
    }
    if (g_game->graphic == nullptr) {
        std::fprintf(stderr, "cirkulon: out of memory for the video record\n");
        platform_exit(1);
    }
    graphic &video = *g_game->graphic;
    video.screen = graphic_open_window(kPlayBitsPerPixel, flags);
    video.picture = window_fit(video.screen->w, video.screen->h);
    init_glut_once();
    graphic_init();
    warm_up_renderer();
}

void graphic_init() {
    graphic_init_opengl();
    camera_create();
}

void graphic_init_opengl() {
    graphic &video = *g_game->graphic;
    forget_sphere_lists(video);
    // The same projection in any window: a larger picture shows the same scene, only sharper.
    // OpenGL counts the viewport's rows from the bottom; the bars are cleared black with it.
    if (video.screen != nullptr && video.picture.width > 0) {
        const window_area &at = video.picture;
        glViewport(at.x, video.screen->h - at.y - at.height, at.width, at.height);
    }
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
    // Given before the matrix is reset, so the light is placed by the previous frame's view:
    // it stays 10 units above the field centre, on the axis the camera turns about.
    light_the_field();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glLoadIdentity();
    camera_update();
}

void graphic_display() {
    graphic_draw_frame();
    graphic_show_frame();
}

void graphic_draw_frame() {
    graphic_prepare_display();
    map_display();
    player_display(0);
    counter_display(kRemainingHeight, g_game->map->remaining);
    counter_display(kScoreHeight, g_game->score);
    bonus_display();
    if (g_game->paused != 0) {
        pause_display();
    }
}

void graphic_show_frame() {
    glFlush();
    SDL_GL_SwapBuffers();
}

void graphic_solid_sphere(double radius, int slices, int stacks) {
    graphic &video = *g_game->graphic;
    const GLuint list = sphere_list_for(video, radius, slices, stacks);
    if (list == 0) {
        glutSolidSphere(radius, slices, stacks);
    } else {
        glCallList(list);
    }
    if (++video.spheres_since_flush == kSpheresPerFlush) {
        video.spheres_since_flush = 0;
        glFlush();
    }
}

void graphic_update() {}

} // namespace cirkulon
