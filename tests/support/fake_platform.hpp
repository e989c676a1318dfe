// fake_platform.hpp: the scripted clock and event queue behind the seam, and an exit the test
// sees.
#pragma once

#include "platform/platform.hpp"
#include "platform/scripted_platform.hpp"

#include <cstdint>
#include <deque>

namespace cirkulon::testing {

// Thrown by the fake exit, so a test sees the status instead of losing the process.
struct exit_called {
    int status;
};

// The scripted clock (now, step, readings) and its event queue, under the names the tests use.
extern scripted_platform &g_clock;
extern std::deque<SDL_Event> &g_events;

// The real clock underneath, as the recorder and the playback read it: it stands still unless
// the test moves it.
extern std::uint32_t g_wall_now;

// Installs the script, with the clock at 0, step 0 and an empty queue.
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
