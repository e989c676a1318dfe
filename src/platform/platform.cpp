// platform.cpp: the seam: the hooks in force, the record of each pass, and what the system's
// queue hands on while a window is being made.
#include "platform/platform.hpp"

#include "platform/keys.hpp"
#include "platform/platform_system.hpp"

#include <algorithm>
#include <cstdlib>

namespace cirkulon {

namespace {

// How long a new window's activations stay the window manager's: until the window has held the
// keyboard focus this long, or at most this long from the first look at its queue. The window
// manager answers a window's making within a few milliseconds; a bare server never gives the
// focus at all.
constexpr std::uint32_t kSettledAfterFocusMs = 100;
constexpr std::uint32_t kLongestSettlingMs = 1000;

// SDL 1.2 waits for events by polling: so does the seam, at its pace.
constexpr std::uint32_t kWaitStepMs = 10;

std::uint32_t (*g_wall_ticks)() = system_ticks;

// The window's making, as the seam follows it through the activations it drops.
struct window_settling {
    bool on = false;         // the window is still being made and mapped
    bool looked = false;     // the queue was looked at since: the longest settling counts from it
    std::uint32_t since = 0; // ms of the real clock: that first look
    bool focused = false;    // the window has gained the keyboard focus
    std::uint32_t focused_at = 0;
};

window_settling g_settling;
bool g_redraw = false;

bool settling_now() {
    window_settling &settling = g_settling;
    if (!settling.on) {
        return false;
    }
    const std::uint32_t now = g_wall_ticks();
    if (!settling.looked) {
        settling.looked = true;
        settling.since = now;
    }
    const bool settled = now - settling.since >= kLongestSettlingMs ||
                         (settling.focused && now - settling.focused_at >= kSettledAfterFocusMs);
    settling.on = !settled;
    return settling.on;
}

// Whether SDL's event is the window manager's answer to the window's making, and is dropped.
bool made_by_window_manager(const SDL_Event &event) {
    if (!settling_now() || event.type != kEventActive) {
        return false;
    }
    if (event.active.gain != 0 && (event.active.state & kActiveInputFocus) != 0 &&
        !g_settling.focused) {
        g_settling.focused = true;
        g_settling.focused_at = g_wall_ticks();
    }
    return true;
}

void note_redraw(const SDL_Event &event) {
    const bool back_in_front = event.type == kEventActive && event.active.gain != 0 &&
                               (event.active.state & (kActiveInputFocus | kActiveShown)) != 0;
    if (back_in_front || event.type == kEventExpose || event.type == kEventResize) {
        g_redraw = true;
    }
}

int system_poll_settled(SDL_Event *event) {
    settling_now(); // the first look at the queue starts the longest settling
    while (system_poll_event(event) != 0) {
        if (!made_by_window_manager(*event)) {
            return 1;
        }
        note_redraw(*event); // a window manager's exposure still asks for a frame
    }
    return 0;
}

void system_exit(int status) {
    system_shut_down();
    std::exit(status);
}

platform_hooks g_hooks = platform_system_hooks();

// The pass under way, as far as the seam has handed it out: its last run of readings is still
// counting in g_runs.
platform_pass g_pass;

} // namespace

platform_detail::reading_runs platform_detail::g_runs{system_ticks, 0, 0, 0};

void platform_detail::reading_moved(std::uint32_t reading) {
    const std::uint64_t count = g_runs.readings - g_runs.run_start;
    if (count != 0) {
        g_pass.runs.push_back({g_runs.value, count});
    }
    g_runs.value = reading;
    g_runs.run_start = g_runs.readings;
}

bool operator==(const platform_reading_run &a, const platform_reading_run &b) {
    return a.value == b.value && a.count == b.count;
}

void platform_take_pass(platform_pass &pass) {
    platform_detail::reading_runs &runs = platform_detail::g_runs;
    if (const std::uint64_t count = runs.readings - runs.run_start; count != 0) {
        g_pass.runs.push_back({runs.value, count});
    }
    runs.run_start = runs.readings;
    // Copied, not swapped: both keep their memory, so that after the first pass none is taken.
    pass.events.assign(g_pass.events.begin(), g_pass.events.end());
    pass.runs.assign(g_pass.runs.begin(), g_pass.runs.end());
    g_pass.events.clear();
    g_pass.runs.clear();
}

platform_hooks platform_system_hooks() {
    return {system_ticks, system_poll_settled, system_exit};
}

void platform_set_hooks(const platform_hooks &hooks) {
    g_hooks = hooks;
    // What was handed out under the hooks before is none of the new hooks'.
    platform_detail::g_runs.ticks = hooks.ticks;
    platform_detail::g_runs.run_start = platform_detail::g_runs.readings;
    g_pass.events.clear();
    g_pass.runs.clear();
}

platform_hooks platform_current_hooks() {
    return g_hooks;
}

int platform_poll_event(SDL_Event *event) {
    const int taken = g_hooks.poll_event(event);
    if (taken != 0) {
        g_pass.events.push_back(*event);
        note_redraw(*event);
    }
    return taken;
}

std::string platform_given_recording() {
    return system_given_recording();
}

int platform_take_event(SDL_Event *event) {
    const int taken = g_hooks.poll_event(event);
    if (taken != 0) {
        note_redraw(*event);
    }
    return taken;
}

void platform_exit(int status) {
    g_hooks.exit(status);
    std::abort();
}

void platform_run(bool (*step)(std::uint32_t &wait_ms), int (*status)()) {
    system_run_loop(step, status);
}

std::uint32_t platform_wall_ticks() {
    return g_wall_ticks();
}

void platform_set_wall_clock(std::uint32_t (*ticks)()) {
    g_wall_ticks = ticks != nullptr ? ticks : system_ticks;
}

int platform_wall_poll_event(SDL_Event *event) {
    return system_poll_event(event);
}

void platform_wait(std::uint32_t ms) {
    system_sleep(ms);
}

void platform_wait_for_events(std::uint32_t timeout_ms) {
    const std::uint32_t start = g_wall_ticks();
    for (;;) {
        if (system_events_waiting()) {
            return;
        }
        const std::uint32_t waited = g_wall_ticks() - start;
        if (waited >= timeout_ms) {
            return;
        }
        system_sleep(std::min(kWaitStepMs, timeout_ms - waited));
    }
}

void platform_window_made() {
    g_settling = window_settling{};
    g_settling.on = true;
}

bool platform_take_redraw() {
    const bool asked = g_redraw;
    g_redraw = false;
    return asked;
}

} // namespace cirkulon
