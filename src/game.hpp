// game.hpp: the game record, the root of all state, and the start-up and one pass of the loop.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace cirkulon {

struct player;
struct map;
struct graphic;
struct camera;
struct menu;

struct game {
    struct player *players[2]; // paddle of each player index; only slot 0 is ever used
    struct map *map;           // the field: bricks, balls, remaining-bricks counter
    struct graphic *graphic;   // the OpenGL video surface
    struct camera *camera;     // the eye of the last frame
    SDL_Event event;           // all zero: the starting value of every poll buffer
    struct menu *menu;         // the title picture and its screen
    std::int32_t score;        // points, 20 for each counted brick hit
    std::uint32_t last_tick;   // ms: clock at the end of the previous simulation step
    std::int32_t turn_inc;     // 1 while the paddle angle increases
    std::int32_t turn_dec;     // 1 while the paddle angle decreases
    std::int32_t paused;       // 1 while play is paused: no simulation step runs
    std::uint32_t pause_tick;  // ms: clock when the pause began
    std::int32_t pause_held;   // 1 while P or Pause is down: its key repeats do not toggle
    std::uint32_t start_tick;  // ms: clock when play began, moved on by the length of each pause
};

// The one global: set once by game_init, never changed or released.
extern game *g_game;

// Milliseconds since the previous simulation step, from a fresh clock reading. Unsigned
// arithmetic keeps it small across the clock's wrap at 2^32.
double game_elapsed_ms();

// Allocates the zero-filled game record and stores it in g_game.
void game_init();

// Start-up: title screen, play window, then game_start. The game passes fullscreen 0 unless the
// player asks for the full screen; before_play, when given, runs between the play window and
// game_start (a recording begins there, with play's own start-up).
void game_create(int fullscreen = 0, void (*before_play)() = nullptr);

// The start-up of play itself, after the play window: input, paddle, field, clock, score.
void game_start();

// One line for the player when play ends: the score, the bricks left and the time played,
// pauses left out ("Score 1240, 88 bricks left, 3 min 12 s").
std::string game_summary();

// One pass of the loop's logic: every pending event, then one simulation step.
void game_update();

} // namespace cirkulon
