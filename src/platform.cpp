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

platform_detail::reading_runs platform_detail::g_runs{sdl_ticks, 0, 0, 0, nullptr};

// Runs before platform_ticks counts the new reading, so the difference is the old run's length:
// with readings at 7 and run_start at 4, three readings are reported, and the new run starts at 7.
void platform_detail::reading_moved(std::uint32_t reading) {
    const std::uint64_t count = g_runs.readings - g_runs.run_start;
    // The count is 0 at the first reading and right after a take or a change of hooks: there is no
    // run to report.
    if (count != 0 && g_runs.runs_ended != nullptr) {
        g_runs.runs_ended({g_runs.value, count});
    }
    g_runs.value = reading;
    g_runs.run_start = g_runs.readings;
}

platform_reading_run platform_take_reading_run() {
    platform_detail::reading_runs &runs = platform_detail::g_runs;
    const platform_reading_run run{runs.value, runs.readings - runs.run_start};
    // The value stays, so a next reading that repeats it skips reading_moved and still counts from
    // here.
    runs.run_start = runs.readings;
    return run;
}

platform_hooks platform_sdl_hooks() {
    return {sdl_ticks, sdl_poll_event, sdl_exit};
}

void platform_set_hooks(const platform_hooks &hooks) {
    // platform_ticks reads the clock from g_runs, not from g_hooks, so both must change together.
    g_hooks = hooks;
    // The readings so far were made under the hooks before: none of them is the new hooks'.
    platform_detail::g_runs.ticks = hooks.ticks;
    platform_detail::g_runs.runs_ended = hooks.runs_ended;
    // A run still under way is dropped here, and neither listener hears of it.
    platform_detail::g_runs.run_start = platform_detail::g_runs.readings;
}

platform_hooks platform_current_hooks() {
    return g_hooks;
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
    // Takes one activation a turn; 0 (none left) and -1 (an error) both end the loop.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ACTIVEEVENTMASK) > 0) {
    }
}

} // namespace cirkulon
