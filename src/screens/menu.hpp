// menu.hpp: the title screen: the picture, its start and quit areas.
#pragma once

#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "scores/scores.hpp"

#include <functional>

namespace cirkulon {

struct menu {
    rgb_picture image;  // the title picture, as loaded: the best scores go on a copy
    window_area window; // the title's plain 16-bit window: its size in pixels
    bool window_open;   // false while play's window stands in the title's place
    int image_scale;    // the multiple of 640x480 the picture was made at: 1 for menu.bmp
    int fullscreen;     // the title asks for the full screen, each time it opens its window
};

// Sets up the title screen and loads its picture; a non-zero flag asks for the full screen.
void menu_create(int fullscreen);

// The best games while the title stands, when they may still change: the start-up's tidying of
// the high scores runs beside the title, and may enter a game that crashed.
struct menu_best_source {
    std::function<bool()> may_change;  // true while the table may still change
    std::function<score_table()> read; // the table as it is now
};

// Shows the picture, with the best three of the table in its sky, until the player starts play
// (true) or quits (false): Escape, a click on the quit area, or closing the window. The title
// waits for each event, and draws the picture once, and again only when the window needs it.
// With a source whose table may still change, it looks again every tenth of a second until the
// table may not, and then shows the best three that the source reads. Called again after a
// game, it opens the title's window again in place of play's.
bool menu_display(const score_table &best, const menu_best_source &later = {});

} // namespace cirkulon
