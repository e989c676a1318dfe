// fake_platform.cpp: the test side of the platform seam: the script, and an exit that throws.
#include "fake_platform.hpp"

namespace cirkulon::testing {

// Puts a script in place of the platform's clock, event queue and exit, and builds the SDL events
// that tests feed to it. g_clock and g_events are references into the one g_scripted object, so
// what a test sets through them is what the installed hooks work from. The wall clock is separate
// and reads g_wall_now. Install before the code under test runs, and remove afterwards.
scripted_platform &g_clock = g_scripted;
std::deque<SDL_Event> &g_events = g_scripted.events;
std::uint32_t g_wall_now = 0;

namespace {

std::uint32_t fake_wall_ticks() {
    return g_wall_now;
}

void fake_exit(int status) {
    // Throwing leaves the calling code at once, as a real exit would, but unwinds the stack up to
    // the test that catches it.
    throw exit_called{status};
}

SDL_Event key_event(Uint8 type, SDLKey sym, SDLMod mod) {
    SDL_Event event{};
    event.type = type;
    // SDL_Event is a union whose members begin with the type, so this stores the same value in the
    // same place.
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event mouse_event(Uint8 type, Uint8 button, Uint16 x, Uint16 y) {
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

} // namespace

void fake_platform_install() {
    scripted_platform_reset();
    platform_set_hooks(scripted_platform_hooks(fake_exit));
    g_wall_now = 0;
    platform_set_wall_clock(fake_wall_ticks);
}

void fake_platform_remove() {
    // Only the hooks change here: g_wall_now and the queued events are left for the next install
    // to reset.
    platform_set_hooks(platform_system_hooks());
    platform_set_wall_clock(nullptr);
}

SDL_Event key_down(SDLKey sym, SDLMod mod) {
    return key_event(SDL_KEYDOWN, sym, mod);
}
SDL_Event key_up(SDLKey sym, SDLMod mod) {
    return key_event(SDL_KEYUP, sym, mod);
}
SDL_Event mouse_down(Uint8 button, Uint16 x, Uint16 y) {
    return mouse_event(SDL_MOUSEBUTTONDOWN, button, x, y);
}
SDL_Event mouse_up(Uint8 button, Uint16 x, Uint16 y) {
    return mouse_event(SDL_MOUSEBUTTONUP, button, x, y);
}
SDL_Event window_closed() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

SDL_Event window_activation(Uint8 gain, Uint8 state) {
    SDL_Event event{};
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    event.active.gain = gain;
    event.active.state = state;
    return event;
}

} // namespace cirkulon::testing
