// platform_system.cpp: the browser's clock and event queue: emscripten's SDL queue with its
// numbers translated into the game's (the desktop's), and the page's own events beside it.
#include "platform/platform_system.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "platform/web/frames.hpp"
#include "platform/web/page_events.hpp"
#include "platform/web/web_loop.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace cirkulon {

namespace {

// Emscripten's SDL numbers the keys that have no character as their USB scan code with this
// bit set; the others are their characters, as on the desktop, or the browser's own key codes.
constexpr SDL_Keycode kScanCodeBit = 1 << 10;

struct key_pair {
    int from; // emscripten's
    int to;   // the game's
};

// The keys with no character, by scan code.
constexpr key_pair kScanCodeKeys[] = {
    {57, kKeyCapsLock},
    {58, kKeyF1},
    {59, kKeyF1 + 1},
    {60, kKeyF1 + 2},
    {61, kKeyF1 + 3},
    {62, kKeyF1 + 4},
    {63, kKeyF1 + 5},
    {64, kKeyF1 + 6},
    {65, kKeyF1 + 7},
    {66, kKeyF1 + 8},
    {67, kKeyF1 + 9},
    {68, kKeyF1 + 10},
    {69, kKeyF1 + 11},
    {71, kKeyScrollLock},
    {72, kKeyPause},
    {73, kKeyInsert},
    {74, kKeyHome},
    {75, kKeyPageUp},
    {77, kKeyEnd},
    {78, kKeyPageDown},
    {79, kKeyRight},
    {80, kKeyLeft},
    {81, kKeyDown},
    {82, kKeyUp},
    {83, kKeyNumLock},
    {84, kKeyKeypadDivide},
    {85, kKeyKeypadMultiply},
    {86, kKeyKeypadMinus},
    {87, kKeyKeypadPlus},
    {88, kKeyKeypadEnter},
    {89, kKeyKeypad0 + 1},
    {90, kKeyKeypad0 + 2},
    {91, kKeyKeypad0 + 3},
    {92, kKeyKeypad0 + 4},
    {93, kKeyKeypad0 + 5},
    {94, kKeyKeypad0 + 6},
    {95, kKeyKeypad0 + 7},
    {96, kKeyKeypad0 + 8},
    {97, kKeyKeypad0 + 9},
    {98, kKeyKeypad0},
    {99, kKeyKeypadPeriod},
    {101, kKeyMenu},
    {103, kKeyKeypadEquals},
    {104, kKeyF1 + 12},
    {105, kKeyF1 + 13},
    {106, kKeyF1 + 14},
    {117, kKeyHelp},
    {224, kKeyLeftControl},
    {225, kKeyLeftShift},
    {226, kKeyLeftAlt},
    {227, kKeyLeftSuper},
    {228, kKeyRightControl},
    {229, kKeyRightShift},
    {230, kKeyRightAlt},
    {231, kKeyRightSuper},
    {70, kKeyPrint},
    {76, '\177'},
    {40, kKeyReturn},
    {41, kKeyEscape},
    {42, '\b'},
    {43, '\t'},
    {44, kKeySpace},
};

// The browser's key codes that emscripten hands on as they are, for punctuation.
constexpr key_pair kBrowserKeys[] = {
    {186, ';'}, {187, '='}, {188, ','},  {189, '-'}, {190, '.'},  {191, '/'},
    {192, '`'}, {219, '['}, {220, '\\'}, {221, ']'}, {222, '\''},
};

int looked_up(int from, const key_pair *first, const key_pair *last) {
    for (const key_pair *pair = first; pair != last; ++pair) {
        if (pair->from == from) {
            return pair->to;
        }
    }
    return kKeyUnknown;
}

// The desktop's number of emscripten's key; unknown for a key the desktop has no number for.
int game_key(SDL_Keycode key) {
    if ((key & kScanCodeBit) != 0) {
        const int scan = key & ~kScanCodeBit;
        return looked_up(scan, std::begin(kScanCodeKeys), std::end(kScanCodeKeys));
    }
    if (key >= 0 && key < 128) {
        return key; // its character, as on the desktop
    }
    if (key == kKeyPrint) {
        return key; // emscripten gives the print key the desktop's number
    }
    return looked_up(key, std::begin(kBrowserKeys), std::end(kBrowserKeys));
}

// A pointer's coordinate as the desktop's SDL gives it: 16 bits, none below 0 (a button let
// go outside the canvas may lie there).
int pointer_coordinate(Sint32 at) {
    return static_cast<int>(std::clamp<Sint32>(at, 0, std::numeric_limits<Uint16>::max()));
}

// The event in the game's numbers, or false for an event the desktop never gives: the text
// typed, the wheel, fingers (the page gives touch as the arrow keys), and the window's focus and
// visibility (the page gives them, through cirkulon_web_focus).
bool translated(const SDL_Event &given, SDL_Event &event) {
    event = SDL_Event{};
    switch (given.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.type = given.type == SDL_KEYDOWN ? kEventKeyDown : kEventKeyUp;
        event.key.state = given.type == SDL_KEYDOWN ? kPressed : kReleased;
        event.key.keysym.sym = game_key(given.key.keysym.sym);
        event.key.keysym.mod = given.key.keysym.mod;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.type = given.type == SDL_MOUSEBUTTONDOWN ? kEventButtonDown : kEventButtonUp;
        event.button.button = given.button.button;
        event.button.state = given.type == SDL_MOUSEBUTTONDOWN ? kPressed : kReleased;
        event.button.x = pointer_coordinate(given.button.x);
        event.button.y = pointer_coordinate(given.button.y);
        return true;
    case SDL_MOUSEMOTION:
        event.type = kEventMouseMotion;
        event.motion.x = pointer_coordinate(given.motion.x);
        event.motion.y = pointer_coordinate(given.motion.y);
        return true;
    case SDL_QUIT:
        event.type = kEventQuit;
        return true;
    default:
        return false;
    }
}

// SDL's waiting events, translated, onto the end of the page's queue: one queue, in the order
// the events came (SDL's emulation cannot look at its queue without taking from it).
void take_sdl_events() {
    SDL_Event event;
    for (;;) {
        // Cleared before each poll: an event emscripten fills only in part keeps nothing of the
        // one before.
        SDL_Event given{};
        if (SDL_PollEvent(&given) == 0) {
            return;
        }
        if (translated(given, event)) {
            page_events_queue(event);
        }
    }
}

// The time at the page's start, in ms of the page's monotonic clock.
const double g_start_ms = emscripten_get_now();

// A browser frame runs steps for at most this long when none of them draws or asks to wait:
// the page must get its frame back to stay alive.
constexpr std::uint32_t kLongestFrameMs = 50;

// The program's loop as the browser runs it: its step, and the wait the last step asked for.
struct web_loop {
    bool (*step)(std::uint32_t &wait_ms) = nullptr;
    int (*status)() = nullptr;
    std::uint32_t wait_ms = 0;   // 0: step at the next frame
    std::uint32_t waited_at = 0; // ms: when the wait began
    bool stepping = false;       // a step is under way
};

web_loop g_loop;

// Whether the wait the last step asked for is over: an event came, or its time did.
bool wait_over(const web_loop &loop) {
    if (loop.wait_ms == 0 || system_events_waiting()) {
        return true;
    }
    return loop.wait_ms != kPlatformWaitForEver && system_ticks() - loop.waited_at >= loop.wait_ms;
}

// One step, and the wait it asks for. The program's end cancels the loop and exits, which hands
// the page the status.
void step_once(web_loop &loop) {
    loop.stepping = true;
    const bool goes_on = loop.step(loop.wait_ms);
    loop.stepping = false;
    if (!goes_on) {
        emscripten_cancel_main_loop();
        platform_exit(loop.status());
    }
    if (loop.wait_ms != 0) {
        loop.waited_at = system_ticks();
    }
}

// One frame of the browser's: the steps until one draws a frame or asks to wait.
void run_frame() {
    web_loop &loop = g_loop;
    if (!wait_over(loop)) {
        return; // nothing to do: the page stands still
    }
    const std::uint64_t frames = web_frames_shown();
    const std::uint32_t began = system_ticks();
    for (;;) {
        step_once(loop);
        if (loop.wait_ms != 0 || web_frames_shown() != frames ||
            system_ticks() - began >= kLongestFrameMs) {
            return;
        }
    }
}

} // namespace

std::uint32_t system_ticks() {
    // Wrapped to 32 bits as SDL's counter is; the page's clock never goes back.
    const double since = std::floor(emscripten_get_now() - g_start_ms);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(since));
}

int system_poll_event(SDL_Event *event) {
    take_sdl_events();
    return page_events_take(*event) ? 1 : 0;
}

bool system_events_waiting() {
    take_sdl_events();
    return page_events_waiting();
}

void system_sleep(std::uint32_t /*ms*/) {
    // A page cannot stop and wait: its loop waits between the browser's frames instead.
}

void system_shut_down() {
    SDL_Quit();
}

std::string system_given_recording() {
    return page_events_given_recording();
}

void web_loop_step_now() {
    web_loop &loop = g_loop;
    if (loop.step != nullptr && !loop.stepping) {
        step_once(loop);
    }
}

void system_run_loop(bool (*step)(std::uint32_t &wait_ms), int (*status)()) {
    g_loop = web_loop{step, status};
    // One call of run_frame at each of the browser's frames (requestAnimationFrame); this never
    // returns: main's stack unwinds to the browser, and the program lives on in its frames.
    emscripten_set_main_loop(run_frame, 0, 1);
    std::abort(); // emscripten_set_main_loop never comes back here
}

} // namespace cirkulon
