// platform.cpp: the seam's SDL implementation and the hooks in force.
#include "platform.hpp"

#include <cstdlib>

namespace cirkulon {

namespace {

std::uint32_t sdl_ticks() {
    return SDL_GetTicks();
}

int sdl_poll_event(SDL_Event *event) {
    return SDL_PollEvent(event);
}

void sdl_exit(int status) {
    SDL_Quit();
    std::exit(status);
}

platform_hooks g_hooks = platform_sdl_hooks();
std::uint32_t (*g_wall_ticks)() = sdl_ticks;

} // namespace

platform_hooks platform_sdl_hooks() {
    return {sdl_ticks, sdl_poll_event, sdl_exit, nullptr};
}

void platform_set_hooks(const platform_hooks &hooks) {
    g_hooks = hooks;
}

platform_hooks platform_current_hooks() {
    return g_hooks;
}

std::uint32_t platform_ticks() {
    const std::uint32_t reading = g_hooks.ticks();
    platform_reading_tally *tally = g_hooks.tally;
    if (tally != nullptr) {
        if (tally->value == reading && tally->count != 0) {
            ++tally->count;
        } else {
            tally->changed(reading);
        }
    }
    return reading;
}

int platform_poll_event(SDL_Event *event) {
    return g_hooks.poll_event(event);
}

void platform_exit(int status) {
    g_hooks.exit(status);
    std::abort();
}

std::uint32_t platform_wall_ticks() {
    return g_wall_ticks();
}

void platform_set_wall_clock(std::uint32_t (*ticks)()) {
    g_wall_ticks = ticks != nullptr ? ticks : sdl_ticks;
}

int platform_wall_poll_event(SDL_Event *event) {
    return SDL_PollEvent(event);
}

void platform_wait(std::uint32_t ms) {
    SDL_Delay(ms);
}

void platform_drop_activations() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ACTIVEEVENTMASK) > 0) {
    }
}

} // namespace cirkulon
