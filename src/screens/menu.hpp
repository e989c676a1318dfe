// menu.hpp: the title screen: the picture, its start and quit areas.
#pragma once

#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "scores/scores.hpp"

#include <cstdint>
#include <functional>

namespace cirkulon {

// The best games while the title stands, when they may still change: the start-up's tidying of
// the high scores runs beside the title, and may enter a game that crashed.
struct menu_best_source {
    std::function<bool()> may_change;  // true while the table may still change
    std::function<score_table()> read; // the table as it is now
};

struct menu {
    rgb_picture image;  // the title picture, as loaded: the best scores go on a copy
    window_area window; // the title's plain 16-bit window: its size in pixels
    bool window_open;   // false while play's window stands in the title's place
    int image_scale;    // the multiple of 640x480 the picture was made at: 1 for menu.bmp
    int fullscreen;     // the title asks for the full screen, each time it opens its window
    // While the title stands: the picture as the window shows it, with the best three, and
    // where; the table's source while it may still change.
    window_area fit;
    rgb_picture shown;
    int shown_x;
    int shown_y;
    menu_best_source later;
    score_table best; // the table whose best three the picture shows
};

// Sets up the title screen and loads its picture; a non-zero flag asks for the full screen.
void menu_create(int fullscreen);

// Shows the picture, with the best three of the table in its sky: once now, and again only
// when the window needs it. With a source whose table may still change, the title looks again
// every tenth of a second until it may not, and then shows the best three that the source
// reads. Shown again after a game, it opens the title's window again in place of play's.
void menu_show(const score_table &best, const menu_best_source &later = {});

// The title's window opened again at the size the platform now gives it (see
// platform_window_resized), and the picture shown for it.
void menu_follow_resize();

// What the player chose on the title: play, a recording the platform was given to play back
// (see platform_given_recording), or the way out: Escape, a click on the quit area, or the
// window closed.
enum class menu_choice { none, start, play_recording, quit };

// Takes the events waiting, up to the first that chooses; with none chosen, wait_ms says how
// long the title may wait for the next event.
menu_choice menu_step(std::uint32_t &wait_ms);

} // namespace cirkulon
