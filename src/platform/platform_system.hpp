// platform_system.hpp: the system's clock and event queue as the seam reaches them, which each
// platform's folder provides (the desktop's through SDL). The seam alone calls them: the game
// reads the clock and the queue through the seam, which counts and records what it hands out.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace cirkulon {

std::uint32_t system_ticks();            // milliseconds since start-up, wrapping at 2^32
int system_poll_event(SDL_Event *event); // 1 when an event was taken from the queue, else 0
bool system_events_waiting();            // whether the queue holds an event now; takes none
void system_sleep(std::uint32_t ms);
void system_shut_down(); // closes the window, the audio device and the rest before exit
// The file of the recording given with the last kUserPlayFile event; empty for none.
std::string system_given_recording();
// Runs the program's loop as the platform runs loops (see platform_run), and the exit after it.
[[noreturn]] void system_run_loop(bool (*step)(std::uint32_t &wait_ms), int (*status)());

} // namespace cirkulon
