// sdl_swap.cpp: SDL's own buffer swap, found past the test program's.
#include "sdl_swap.hpp"

#include <dlfcn.h>

namespace cirkulon::testing {

void sdl_swap_buffers() {
    using swap_fn = void (*)();
    static const auto sdl_swap = reinterpret_cast<swap_fn>(dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers"));
    if (sdl_swap != nullptr) {
        sdl_swap();
    }
}

} // namespace cirkulon::testing
