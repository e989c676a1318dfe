// sdl_swap.hpp: SDL's own buffer swap, for the tests that take the game's swap first.
#pragma once

namespace cirkulon::testing {

// Calls the SDL_GL_SwapBuffers that a test program's own one stands in front of.
void sdl_swap_buffers();

} // namespace cirkulon::testing
