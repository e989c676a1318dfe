// platform.hpp: the one seam between the game and the operating system: clock, events, exit.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cirkulon {

// A run of equal clock readings, as a recording keeps them: a pass reads the clock thousands of
// times within one millisecond.
struct platform_reading_run {
    std::uint32_t value; // what every reading of the run returned
    std::uint64_t count; // how many readings; 0 when there was none
};

bool operator==(const platform_reading_run &a, const platform_reading_run &b);

// What the seam handed out in one pass of play (or in play's start-up): every event, in the
// order taken, and every clock reading, in runs of one value, in order. This is the one record
// of a pass: made where the pass's input is read, written by the recorder, and built again from
// a timeline by the replay, which hands out the same input through the same seam.
struct platform_pass {
    std::vector<SDL_Event> events;
    std::vector<platform_reading_run> runs;
};

// What the game asks of the platform. The game installs the system's; tests and the
// replay tool install a fake clock, a scripted event queue and an exit they can observe.
struct platform_hooks {
    std::uint32_t (*ticks)();            // milliseconds since start-up, wrapping at 2^32
    int (*poll_event)(SDL_Event *event); // 1 when an event was taken from the queue, else 0
    void (*exit)(int status);            // shuts the platform down and ends the process
};

// The seam counts the clock's readings itself, in runs, whether anybody records them or not:
// a pass at the ball limit reads the clock twelve thousand times, and a reading that repeats
// the one before must cost no more than an increment and a comparison, made where it is read.
namespace platform_detail {
struct reading_runs {
    std::uint32_t (*ticks)(); // the hooks' clock
    std::uint32_t value;      // the value of the run under way
    std::uint64_t readings;   // every reading so far
    std::uint64_t run_start;  // the first reading of the run under way
};
extern reading_runs g_runs;
void reading_moved(std::uint32_t reading); // a new value: the run under way ends
} // namespace platform_detail

// The system's clock and queue (platform_system.hpp), and its shutting down followed by exit().
platform_hooks platform_system_hooks();

// Replaces the hooks in force; the game starts with the system's. What the seam handed out under
// the hooks before belongs to no pass: the next reading starts a run.
void platform_set_hooks(const platform_hooks &hooks);

// The hooks in force, to put them back after a set of one's own.
platform_hooks platform_current_hooks();

// Every use of the clock reads it anew: nothing caches a reading.
//
// Deliberately so, and it binds: the number and the order of the clock's readings are part of
// the recording format. A recording replays by handing each reading back in turn, so a reading
// added anywhere in play (one more platform_ticks() in the paddle's update, say) shifts every
// reading after it: that one added call parts both recordings of 0.2.0, and the traces whose
// clock steps between readings, from their recorded ends. Whatever only looks at the game (the
// drawing, the sound, the scores) reads its state after the pass, never this clock.
inline std::uint32_t platform_ticks() {
    platform_detail::reading_runs &runs = platform_detail::g_runs;
    const std::uint32_t reading = runs.ticks();
    if (reading != runs.value) [[unlikely]] {
        platform_detail::reading_moved(reading);
    }
    ++runs.readings;
    return reading;
}

// Hands over what the seam handed out since the last take into pass (whose contents go; its
// memory is kept for the next), and begins the next: the run of readings under way ends here,
// so the next reading starts a run of its own even when it repeats this one's value.
void platform_take_pass(platform_pass &pass);

int platform_poll_event(SDL_Event *event);

// The file of a recording the player gave the running program to play back (in a browser,
// dropped on the page or chosen there), which the queue handed out as a user event of code
// kUserPlayFile (platform/keys.hpp). The desktop's queue never does.
std::string platform_given_recording();

// The screens that stand still between events (the title, the game over) take them here: the
// next event through the hooks, 1, or 0 when none waits. None of them is in a pass.
int platform_take_event(SDL_Event *event);

// Ends the process with the given status. Never returns: a hook that returns aborts.
[[noreturn]] void platform_exit(int status);

// A step's wait that lasts until an event comes.
constexpr std::uint32_t kPlatformWaitForEver = 0xffffffffU;

// The program's loop, which the platform runs: step does one piece of the program's work (a
// pass and a frame of play, the events waiting on the title) and returns false once the program
// is done; it sets wait_ms to how long the platform may wait for an event before the next step
// (0: step again at once). The desktop loops, waiting in between; a browser runs steps from its
// frames, as many as come before a frame is drawn or a wait is asked. Then the process ends
// with status().
[[noreturn]] void platform_run(bool (*step)(std::uint32_t &wait_ms), int (*status)());

// The real platform underneath whatever hooks are in force: the viewer's own clock and keys
// while a recording plays back, and the rest between two frames. No rule of the game reads them.
// The wall clock is the system's unless a test sets its own (null gives the system's back).
std::uint32_t platform_wall_ticks();
void platform_set_wall_clock(std::uint32_t (*ticks)());
int platform_wall_poll_event(SDL_Event *event);
void platform_wait(std::uint32_t ms);

// Waits until the system's queue holds an event, taking none, or until timeout_ms of the real clock
// have passed: a paused game sleeps here between its passes.
void platform_wait_for_events(std::uint32_t timeout_ms);

// A window was just made (the title's, or play's, which replaces it). A window manager answers
// the making with activations of its own: the window that went loses the focus, the new one
// gains it, the pointer crosses. None of them is the player leaving, so SDL's queue hands none
// of them on, until the new window has held the keyboard focus for a moment, or for at most a
// second of the real clock from the first look at the queue (a bare X server with no window
// manager gives no focus at all). Dropped below the recorder, they are in no recording, and a
// replay decides as the game did. Activations after that are the player's own.
void platform_window_made();

// True once since the window last needed drawing again: SDL's queue handed on (or dropped) an
// exposure, a resize, or the window coming back in front or into view. A frame that stands
// still is drawn again only then.
bool platform_take_redraw();

} // namespace cirkulon
