// menu_internal.hpp: the title picture's smooth scaling, open to the tests.
#pragma once

#include <SDL.h>

namespace cirkulon {

// A new 32-bit surface of the given size holding the picture scaled smoothly: each pixel's
// centre is placed in the picture and weighed from the four pixels around it (halving it
// averages each two by two). The caller frees it; null when SDL has no memory for it.
SDL_Surface *menu_scale_picture(SDL_Surface *picture, int width, int height);

} // namespace cirkulon
