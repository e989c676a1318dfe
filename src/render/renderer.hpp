// renderer.hpp: the two ways of drawing the frame, the classic's fixed functions and the
// shader renderer, behind one choice made at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cirkulon {

enum class renderer_kind : std::uint8_t { classic, shader };

// The renderer of a name on the command line ("classic", "shader"), or none.
std::optional<renderer_kind> renderer_named(std::string_view name);

// The renderer asked for, before any play window opens; the classic when none is.
void renderer_choose(renderer_kind wanted);

// The renderer that draws: the one chosen, unless the shader renderer could not be had.
renderer_kind renderer_running();

// Opens the play window and sets the chosen renderer up in it. Where the shader renderer
// cannot be had (no OpenGL 2.0, a program that fails to build), one line says why on standard
// error, the first time only, and the classic draws from then on.
void renderer_create(int fullscreen);

// The frame as the game stands after the pass, into the back buffer, by the renderer running.
void renderer_draw_frame();

// The back buffer shown.
void renderer_show_frame();

// Both: one frame drawn and shown.
void renderer_display();

// Draws with the given renderer from now on, in a window where it was set up: for the frame
// benchmark, which takes turns with both in one window.
void renderer_use(renderer_kind kind);

} // namespace cirkulon
