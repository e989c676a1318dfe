// platform_system.cpp: the desktop's clock and event queue, SDL's.
#include "platform/platform_system.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"

namespace cirkulon {

namespace {

// The game's numbers are SDL 1.2's own on the desktop: its queue hands events on untranslated.
static_assert(kEventActive == SDL_ACTIVEEVENT && kEventKeyDown == SDL_KEYDOWN &&
              kEventKeyUp == SDL_KEYUP && kEventMouseMotion == SDL_MOUSEMOTION &&
              kEventButtonDown == SDL_MOUSEBUTTONDOWN && kEventButtonUp == SDL_MOUSEBUTTONUP &&
              kEventQuit == SDL_QUIT && kEventResize == SDL_VIDEORESIZE &&
              kEventExpose == SDL_VIDEOEXPOSE && kEventUser == SDL_USEREVENT &&
              kEventTypes == SDL_NUMEVENTS);
// Compared while compiling, so an SDL header with other numbers stops the build instead of letting
// a focus change or a button be misread in play.
static_assert(kActiveMouseFocus == SDL_APPMOUSEFOCUS && kActiveInputFocus == SDL_APPINPUTFOCUS &&
              kActiveShown == SDL_APPACTIVE && kButtonLeft == SDL_BUTTON_LEFT &&
              kReleased == SDL_RELEASED && kPressed == SDL_PRESSED);
// The last comparison ties kKeys to SDLK_LAST, which is one past SDL's highest key number.
static_assert(kKeyUnknown == SDLK_UNKNOWN && kKeyReturn == SDLK_RETURN && kKeyPause == SDLK_PAUSE &&
              kKeyEscape == SDLK_ESCAPE && kKeySpace == SDLK_SPACE && kKeyD == SDLK_d &&
              kKeyF == SDLK_f && kKeyG == SDLK_g && kKeyH == SDLK_h && kKeyM == SDLK_m &&
              kKeyP == SDLK_p && kKeyKeypad0 == SDLK_KP0 && kKeyKeypadPeriod == SDLK_KP_PERIOD &&
              kKeyKeypadDivide == SDLK_KP_DIVIDE && kKeyKeypadMultiply == SDLK_KP_MULTIPLY &&
              kKeyKeypadMinus == SDLK_KP_MINUS && kKeyKeypadPlus == SDLK_KP_PLUS &&
              kKeyKeypadEnter == SDLK_KP_ENTER && kKeyKeypadEquals == SDLK_KP_EQUALS &&
              kKeyUp == SDLK_UP && kKeyDown == SDLK_DOWN && kKeyRight == SDLK_RIGHT &&
              kKeyLeft == SDLK_LEFT && kKeyInsert == SDLK_INSERT && kKeyHome == SDLK_HOME &&
              kKeyEnd == SDLK_END && kKeyPageUp == SDLK_PAGEUP && kKeyPageDown == SDLK_PAGEDOWN &&
              kKeyF1 == SDLK_F1 && kKeyNumLock == SDLK_NUMLOCK && kKeyCapsLock == SDLK_CAPSLOCK &&
              kKeyScrollLock == SDLK_SCROLLOCK && kKeyRightShift == SDLK_RSHIFT &&
              kKeyLeftShift == SDLK_LSHIFT && kKeyRightControl == SDLK_RCTRL &&
              kKeyLeftControl == SDLK_LCTRL && kKeyRightAlt == SDLK_RALT &&
              kKeyLeftAlt == SDLK_LALT && kKeyLeftSuper == SDLK_LSUPER &&
              kKeyRightSuper == SDLK_RSUPER && kKeyHelp == SDLK_HELP && kKeyPrint == SDLK_PRINT &&
              kKeyMenu == SDLK_MENU && kKeys == SDLK_LAST);

} // namespace

// The count is 32 bits of milliseconds and wraps after about 49.7 days, so elapsed times must be
// taken by unsigned subtraction.
std::uint32_t system_ticks() {
    return SDL_GetTicks();
}

int system_poll_event(SDL_Event *event) {
    return SDL_PollEvent(event);
}

// Looks without taking: the event found stays queued for a later system_poll_event.
bool system_events_waiting() {
    // SDL_PeepEvents only looks at the queue and does not gather input itself; without this pump,
    // new key presses would go unnoticed.
    SDL_PumpEvents();
    SDL_Event pending;
    // SDL's -1 for an error also counts as waiting here, not just a found event.
    return SDL_PeepEvents(&pending, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) != 0;
}

// Sleeps through arriving events, and may last longer than asked, as the scheduler decides.
void system_sleep(std::uint32_t ms) {
    SDL_Delay(ms);
}

void system_shut_down() {
    SDL_Quit();
}

std::string system_given_recording() {
    return {}; // a desktop player gives recordings on the command line (--play)
}

// Control does not come back to the caller: the loop ends in platform_exit. Each step may set the
// wait before the next one: 10 waits with a limit of 10 ms, 0 goes straight on. The variable
// outlives the step, so one that leaves it alone repeats the previous wait. When step returns
// false, its wait is skipped.
void system_run_loop(bool (*step)(std::uint32_t &wait_ms), int (*status)()) {
    std::uint32_t wait_ms = 0;
    while (step(wait_ms)) {
        if (wait_ms != 0) {
            platform_wait_for_events(wait_ms);
        }
    }
    // Asked only after the last step, so the status can reflect how the run ended.
    platform_exit(status());
}

} // namespace cirkulon
