// menu.hpp: the title screen: the picture, its start and quit areas.
#pragma once

#include <SDL.h>

namespace cirkulon {

struct menu {
    SDL_Surface *image;  // the title picture
    SDL_Surface *screen; // the title screen's plain 16-bit video surface
    int image_scale;     // the multiple of 640x480 the picture was made at: 1 for menu.bmp
};

// The picture the title screen shows, opened by its bare name from the working directory, or
// from beside the executable when the working directory has none.
constexpr const char *kMenuPicture = "menu.bmp";

// Sets up the title screen and loads its picture; a non-zero flag asks for the full screen.
void menu_create(int fullscreen);

// Shows the picture until the player starts play (true) or quits (false): Escape, a click on
// the quit area, or closing the window.
bool menu_display();

} // namespace cirkulon
