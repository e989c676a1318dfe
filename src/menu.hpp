// menu.hpp: the title screen: the picture, its start and quit areas.
#pragma once

#include "scores.hpp"

#include <SDL.h>

namespace cirkulon {

struct menu {
    SDL_Surface *image;  // the title picture, as loaded: the best scores go on a copy
    SDL_Surface *screen; // the title screen's plain 16-bit video surface; none while play's
                         // window stands in its place
    int image_scale;     // the multiple of 640x480 the picture was made at: 1 for menu.bmp
    int fullscreen;      // the title asks for the full screen, each time it opens its window
};

// The picture the title screen shows, opened by its bare name from the working directory, or
// from beside the executable when the working directory has none.
constexpr const char *kMenuPicture = "menu.bmp";

// Sets up the title screen and loads its picture; a non-zero flag asks for the full screen.
void menu_create(int fullscreen);

// Shows the picture, with the best three of the table in its sky, until the player starts play
// (true) or quits (false): Escape, a click on the quit area, or closing the window. The title
// waits for each event, and draws the picture once, and again only when the window needs it.
// Called again after a game, it opens the title's window again in place of play's.
bool menu_display(const score_table &best);

} // namespace cirkulon
