// graphic.hpp: the play window's OpenGL mode, the fixed GL state and the frame.
#pragma once

#include "overlay.hpp"
#include "window.hpp"

#include <GL/gl.h>
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace cirkulon {

// A sphere recorded once in the play window's OpenGL context, and the display list that draws it.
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

// The play window and what the game keeps in its OpenGL context, which lives as long as the
// window's mode: the recorded spheres, and how many spheres went to the renderer since the last
// flush (see graphic_solid_sphere); and the overlay's strokes and working memory, which belong
// to no context.
struct graphic {
    SDL_Surface *screen; // the OpenGL video surface
    window_area picture; // where the 4:3 picture is drawn in it; black bars around it
    std::array<sphere_list, kSphereListLimit> sphere_lists;
    std::size_t sphere_list_count; // the first this many of sphere_lists are recorded
    int spheres_since_flush;
    overlay_memory overlay;
};

// The game's picture, 640x480, which a window of the default size shows whole. Everything
// laid out in window pixels (the title's areas, the paused words) is laid out in it.
constexpr int kWindowWidth = kPictureWidth;
constexpr int kWindowHeight = kPictureHeight;
constexpr const char *kWindowCaption = "Cirkulon by Talmer & Vesk'";

// The window the title screen and play open, as the player chose it; called once before the
// first window opens. Without it, the window is 640x480 (full screen, when a caller asks for
// it, is the desktop's resolution).
void graphic_choose_window(const window_choice &choice);

// Opens (or switches) the window to the chosen size in a mode of the given depth and flags, with
// the game's icon, OpenGL context attributes and caption, and SDL_Quit registered to run at
// exit. Used by both the title screen and play; SDL_FULLSCREEN in the flags asks for the full
// screen. A platform that cannot give a window ends the program with status 1 and a message; one
// that cannot give OpenGL also says so on standard error, even when Xlib ends the program from
// inside SDL.
SDL_Surface *graphic_open_window(int bits_per_pixel, Uint32 flags);

// Switches the window to the 32-bit OpenGL mode of play, sets up the GL state and the camera,
// and warms the renderer up: every kind of drawing a frame does is drawn once, unseen, so that
// the first frame of play is not slowed by the renderer building its programs. The GL state
// after it is the state before it. A non-zero flag asks for full screen.
void graphic_create(int fullscreen);

// The GL state, then the camera's start-up view.
void graphic_init();

// Projection, the viewport on the fitted picture, and the GL state that stays for the whole run.
void graphic_init_opengl();

// The start of every frame: light, clear, camera.
void graphic_prepare_display();

// Draws and shows one frame.
void graphic_display();

// The two halves of it, for a screen drawn over the frame (the game over): the frame of the game
// as it stands, with the pause's words when it is paused, into the back buffer; then shown.
void graphic_draw_frame();
void graphic_show_frame();

// Draws the solid sphere that glutSolidSphere(radius, slices, stacks) draws, with freeglut's own
// geometry: each distinct sphere is recorded once from glutSolidSphere into a display list of
// the play window's context and called from there, since freeglut rebuilds its vertices on
// every call. graphic_init_opengl forgets the lists, as a new context has none. Every 128th
// sphere is followed by a glFlush, so that the renderer starts on them while the frame goes on.
void graphic_solid_sphere(double radius, int slices, int stacks);

// Part of every pass of the loop; there is nothing to update.
void graphic_update();

} // namespace cirkulon
