// graphic.hpp: the frame: play's window opened for it, the fixed GL state, the frame's drawing
// order and the renderer's warm-up.
#pragma once

#include "platform/window.hpp"

#include <array>

namespace cirkulon {

// The play window's frame: the window's size and the fitted picture in it.
struct graphic {
    window_area window;  // the play window's size in pixels, from its top-left corner
    window_area picture; // where the 4:3 picture is drawn in it; black bars around it
};

// The game's picture, 640x480, which a window of the default size shows whole. Everything
// laid out in window pixels (the title's areas, the paused words) is laid out in it.
constexpr int kWindowWidth = kPictureWidth;
constexpr int kWindowHeight = kPictureHeight;

// The view: the projection every frame has, in any window.
constexpr double kFieldOfView = 45.0; // degrees, vertical
constexpr float kAspect = static_cast<float>(kWindowWidth) / static_cast<float>(kWindowHeight);
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 100.0;

// The one light, 10 units above the field centre, and GL's own ambient light of the scene,
// which the game leaves as GL starts. Every material is the colour drawn with, for its ambient
// and its diffuse light alike, and reflects no highlight.
constexpr std::array<float, 4> kLightAmbient = {0.1f, 0.1f, 0.1f, 0.1f};
constexpr std::array<float, 4> kLightDiffuse = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr std::array<float, 4> kLightPosition = {0.0f, 10.0f, 0.0f, 1.0f};
constexpr std::array<float, 4> kSceneAmbient = {0.2f, 0.2f, 0.2f, 1.0f};

// Switches the window to the 32-bit OpenGL mode of play, with the record of its size: the
// first half of graphic_create, which the shader renderer shares.
void graphic_open_window(int fullscreen);

// Switches the window to the 32-bit OpenGL mode of play, sets up the GL state and the camera,
// and warms the renderer up: every kind of drawing a frame does is drawn once, unseen, so that
// the first frame of play is not slowed by the renderer building its programs. The GL state
// after it is the state before it. A non-zero flag asks for full screen.
void graphic_create(int fullscreen);

// The warm-up alone: each kind of drawing of the frame once, unseen.
void graphic_warm_up();

// The GL state, then the camera's start-up view.
void graphic_init();

// Projection, the viewport on the fitted picture, and the GL state that stays for the whole run;
// the spheres recorded in an earlier context are forgotten.
void graphic_init_opengl();

// The start of every frame: light, clear, camera.
void graphic_prepare_display();

// Draws and shows one frame.
void graphic_display();

// The two halves of it, for a screen drawn over the frame (the game over): the frame of the game
// as it stands, with the pause's words when it is paused, into the back buffer; then shown.
void graphic_draw_frame();
void graphic_show_frame();

} // namespace cirkulon
