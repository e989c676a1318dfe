// shader_renderer.hpp: the frame drawn with GLSL programs and vertex buffers only, the spheres
// computed per pixel.
#pragma once

#include "render/overlay.hpp"

#include <string>

namespace cirkulon {

// Builds the renderer's programs and buffers in the play window's context (opened by
// graphic_open_window), and draws each kind of drawing once, unseen, as the classic's warm-up
// does. False, with why on one line, where OpenGL 2.0 cannot be had or a program fails to build.
bool shader_renderer_create(std::string &why);

// The frame as the classic draws it, from the game's record after the pass: each ball, brick
// core and halo is one quad whose pixels find the sphere's surface, normal and depth, lit as
// GL's fixed functions light the classic's; then the paddle, the counters, the bonus status and
// the pause's words. Into the back buffer; the overlay must be using the sink below.
void shader_renderer_draw_frame();

// Where the overlay's panels and words go on the frames of this renderer.
const overlay_sink *shader_renderer_overlay_sink();

} // namespace cirkulon
