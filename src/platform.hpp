// platform.hpp: the one seam between the game and the operating system: clock, events, exit.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace cirkulon {

// A recorder's count of the clock's readings. A pass reads the clock thousands of times within
// one millisecond, so the seam itself counts a reading that returns the value of the one
// before, with no call; any other reading goes to changed, which starts the next run.
struct platform_reading_tally {
    std::uint32_t value;                    // the value of the run being counted
    std::uint64_t count;                    // its readings so far; 0 while there is none
    void (*changed)(std::uint32_t reading); // a reading that starts a run
};

// What the game asks of the platform. The game installs SDL's versions; tests and the
// replay tool install a fake clock, a scripted event queue and an exit they can observe.
struct platform_hooks {
    std::uint32_t (*ticks)();                // milliseconds since start-up, wrapping at 2^32
    int (*poll_event)(SDL_Event *event);     // 1 when an event was taken from the queue, else 0
    void (*exit)(int status);                // shuts the platform down and ends the process
    platform_reading_tally *tally = nullptr; // when set, every reading is counted in it
};

// SDL's clock and queue, and SDL_Quit followed by exit().
platform_hooks platform_sdl_hooks();

// Replaces the hooks in force; the game starts with SDL's.
void platform_set_hooks(const platform_hooks &hooks);

// The hooks in force, for a set of hooks that wraps them (the recorder's).
platform_hooks platform_current_hooks();

// Every use of the clock reads it anew: nothing caches a reading.
std::uint32_t platform_ticks();
int platform_poll_event(SDL_Event *event);

// Ends the process with the given status. Never returns: a hook that returns aborts.
[[noreturn]] void platform_exit(int status);

// The real platform underneath whatever hooks are in force: the viewer's own clock and keys
// while a recording plays back, and the rest between two frames. No rule of the game reads them.
// The wall clock is SDL's unless a test sets its own (null gives SDL's back).
std::uint32_t platform_wall_ticks();
void platform_set_wall_clock(std::uint32_t (*ticks)());
int platform_wall_poll_event(SDL_Event *event);
void platform_wait(std::uint32_t ms);

// Forgets the window activations that the platform has queued, and nothing else: those of the
// play window's making are not play's (sdl12-compat makes a new window for play, and the
// title's window loses the focus as it goes).
void platform_drop_activations();

} // namespace cirkulon
