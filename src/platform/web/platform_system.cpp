// platform_system.cpp: the browser's clock and event queue: emscripten's SDL queue with its
// numbers translated into the game's (the desktop's), and the page's own events beside it.
#include "platform/platform_system.hpp"

#include "platform/keys.hpp"
#include "platform/web/page_events.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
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

// The time at the page's start, in ms of the page's monotonic clock.
const double g_start_ms = emscripten_get_now();

} // namespace

std::uint32_t system_ticks() {
    // Wrapped to 32 bits as SDL's counter is; the page's clock never goes back.
    const double since = std::floor(emscripten_get_now() - g_start_ms);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(since));
}

int system_poll_event(SDL_Event *event) {
    SDL_Event given;
    while (SDL_PollEvent(&given) != 0) {
        if (translated(given, *event)) {
            return 1;
        }
    }
    return page_events_take(*event) ? 1 : 0;
}

bool system_events_waiting() {
    SDL_Event pending;
    return page_events_waiting() ||
           SDL_PeepEvents(&pending, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 0;
}

void system_sleep(std::uint32_t ms) {
    emscripten_sleep(ms);
}

void system_shut_down() {
    SDL_Quit();
}

} // namespace cirkulon
