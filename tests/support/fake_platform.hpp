// fake_platform.hpp: a clock the test sets and counts, a scripted event queue, an exit it sees.
#pragma once

#include "platform.hpp"

#include <cstdint>
#include <deque>

namespace cirkulon::testing {

// Each reading returns now and then advances it by step (wrapping like the real clock).
struct fake_clock {
    std::uint32_t now = 0;
    std::uint32_t step = 0;
    int readings = 0; // how many times the game has read the clock
};

// Thrown by the fake exit, so a test sees the status instead of losing the process.
struct exit_called {
    int status;
};

extern fake_clock g_clock;
extern std::deque<SDL_Event> g_events;

// Installs the fakes, with the clock at 0, step 0 and an empty queue.
void fake_platform_install();

// Restores SDL's clock, queue and exit.
void fake_platform_remove();

SDL_Event key_down(SDLKey sym, SDLMod mod = KMOD_NONE);
SDL_Event key_up(SDLKey sym, SDLMod mod = KMOD_NONE);
SDL_Event mouse_down(Uint8 button, Uint16 x, Uint16 y);
SDL_Event mouse_up(Uint8 button, Uint16 x, Uint16 y);
SDL_Event window_closed();
// The window gained (gain 1) or lost (gain 0) what state names: SDL_APPMOUSEFOCUS,
// SDL_APPINPUTFOCUS, SDL_APPACTIVE (shown, not iconified), or several of them.
SDL_Event window_activation(Uint8 gain, Uint8 state);

} // namespace cirkulon::testing
