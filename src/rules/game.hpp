// game.hpp: the game record, the root of all of play's state.
#pragma once

#include "platform/platform.hpp"
#include "rules/ending.hpp"
#include "rules/field_random.hpp"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cirkulon {

struct happening;
struct player;
struct map;
struct graphic;
struct camera;
struct menu;

struct game {
    struct player *players[2]; // paddle of each player index; only slot 0 is ever used
    struct map *map;           // the field: bricks, balls, remaining-bricks counter
    struct graphic *graphic;   // the play window's frame: its size and fitted picture
    struct camera *camera;     // the eye of the last frame
    SDL_Event event;           // all zero: the starting value of every poll buffer
    struct menu *menu;         // the title picture and its window
    std::int32_t score;        // points, 20 for each counted brick hit
    std::uint32_t last_tick;   // ms: clock at the end of the previous simulation step
    std::int32_t turn_inc;     // 1 while the paddle angle increases
    std::int32_t turn_dec;     // 1 while the paddle angle decreases
    std::int32_t paused;       // 1 while play is paused: no simulation step runs
    std::uint32_t pause_tick;  // ms: clock when the pause began
    std::int32_t pause_held;   // 1 while P or Pause is down: its key repeats do not toggle
    std::uint32_t start_tick;  // ms: clock when play began, moved on by the length of each pause
    play_ending ending;        // how play ended; none while it goes on
    std::vector<happening>
        *happenings;     // the runner's list for the pass under way; none: none noted
    field_random random; // the field's draws: every game's start-up seeds it as unseeded
};

// The one global: set once by game_init, never changed or released.
extern game *g_game;

// Milliseconds since the previous simulation step, from a fresh clock reading. Unsigned
// arithmetic keeps it small across the clock's wrap at 2^32. Inline: a step at the ball limit
// takes twelve thousand of them.
inline double game_elapsed_ms() {
    const std::uint32_t dt = platform_ticks() - g_game->last_tick;
    return static_cast<double>(dt);
}

// Allocates the zero-filled game record and stores it in g_game.
void game_init();

} // namespace cirkulon
