// graphic.cpp: the frame: the fixed OpenGL state, the drawing order of a frame and the warm-up.
#include "render/graphic.hpp"

#include "platform/platform.hpp"
#include "platform/platform_window.hpp"
#include "render/bonus_display.hpp"
#include "render/camera.hpp"
#include "render/field_display.hpp"
#include "render/overlay.hpp"
#include "render/pause_display.hpp"
#include "render/sphere_cache.hpp"
#include "render/text.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdio>
#include <new>

namespace cirkulon {

namespace {

// The counters float above the field centre, the score two units above the bricks left.
constexpr float kRemainingHeight = 23.0f;
constexpr float kScoreHeight = 25.0f;

// The warm-up's sphere: a ball's.
constexpr int kWarmUpSphereSlices = 10;
constexpr int kWarmUpSphereStacks = 10;
constexpr double kWarmUpPanelSize = 16.0; // picture pixels

// freeglut refuses to draw before it is initialised. It opens no window of its own here:
// every sphere and character goes into the play window's context. A GLES build (the
// browser's) has no freeglut to draw with: emscripten's stand-in for it would only turn the
// page's touches into mouse clicks of its own, twice over SDL's.
void init_glut_once() {
#ifndef CIRKULON_GLES
    static bool initialised = false;
    if (initialised) {
        return;
    }
    int argc = 1;
    char name[] = "cirkulon";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    initialised = true;
#endif
}

// Lighting with colour material and the one light, placed by the modelview matrix in force.
void light_the_field() {
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT1, GL_AMBIENT, kLightAmbient.data());
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kLightDiffuse.data());
    glLightfv(GL_LIGHT1, GL_POSITION, kLightPosition.data());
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

void graphic_create(int fullscreen) {
    graphic_open_window(fullscreen);
    graphic_init();
    graphic_warm_up();
}

void graphic_warm_up() {
    warm_up_renderer();
}

void graphic_open_window(int fullscreen) {
    // Every game opens the play window again, after the title's; the record is made once.
    if (g_game->graphic == nullptr) {
        g_game->graphic = new (std::nothrow) graphic{};
    }
    if (g_game->graphic == nullptr) {
        std::fprintf(stderr, "cirkulon: out of memory for the video record\n");
        platform_exit(1);
    }
    graphic &video = *g_game->graphic;
    video.window = platform_window_open(window_use::play, fullscreen != 0);
    video.picture = window_fit(video.window.width, video.window.height);
    init_glut_once();
}

void graphic_init() {
    graphic_init_opengl();
    camera_create();
}

void graphic_init_opengl() {
    const graphic &video = *g_game->graphic;
    sphere_cache_forget();
    // The same projection in any window: a larger picture shows the same scene, only sharper.
    // OpenGL counts the viewport's rows from the bottom; the bars are cleared black with it.
    if (video.window.height > 0 && video.picture.width > 0) {
        const window_area &at = video.picture;
        glViewport(at.x, video.window.height - at.y - at.height, at.width, at.height);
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
        pause_display(g_game->graphic->picture);
    }
}

void graphic_show_frame() {
    glFlush();
    platform_window_swap();
}

} // namespace cirkulon
