// game.hpp: the game record, the root of all state, and the start-up and one pass of the loop.
#pragma once

#include <SDL.h>

#include <cstdint>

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
};

// The one global: set once by game_init, never changed or released.
extern game *g_game;

// Milliseconds since the previous simulation step, from a fresh clock reading. Unsigned
// arithmetic keeps it small across the clock's wrap at 2^32.
double game_elapsed_ms();

// Allocates the zero-filled game record and stores it in g_game.
void game_init();

// Start-up: title screen, play window, paddle, field, clock.
void game_create();

// One pass of the loop's logic: every pending event, then one simulation step.
void game_update();

} // namespace cirkulon
