// platform_system.cpp: the desktop's clock and event queue, SDL's.
#include "platform/platform_system.hpp"

#include "platform/platform.hpp"

namespace cirkulon {

std::uint32_t system_ticks() {
    return SDL_GetTicks();
}

int system_poll_event(SDL_Event *event) {
    return SDL_PollEvent(event);
}

bool system_events_waiting() {
    SDL_PumpEvents();
    SDL_Event pending;
    return SDL_PeepEvents(&pending, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) != 0;
}

void system_sleep(std::uint32_t ms) {
    SDL_Delay(ms);
}

void system_shut_down() {
    SDL_Quit();
}

std::string system_given_recording() {
    return {}; // a desktop player gives recordings on the command line (--play)
}

void system_run_loop(bool (*step)(std::uint32_t &wait_ms), int (*status)()) {
    std::uint32_t wait_ms = 0;
    while (step(wait_ms)) {
        if (wait_ms != 0) {
            platform_wait_for_events(wait_ms);
        }
    }
    platform_exit(status());
}

} // namespace cirkulon
