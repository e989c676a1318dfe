// fake_platform.cpp: the test side of the platform seam.
#include "fake_platform.hpp"

namespace cirkulon::testing {

fake_clock g_clock;
std::deque<SDL_Event> g_events;

namespace {

std::uint32_t fake_ticks() {
    ++g_clock.readings;
    const std::uint32_t reading = g_clock.now;
    g_clock.now += g_clock.step;
    return reading;
}

int fake_poll_event(SDL_Event *event) {
    if (g_events.empty()) {
        return 0;
    }
    *event = g_events.front();
    g_events.pop_front();
    return 1;
}

void fake_exit(int status) {
    throw exit_called{status};
}

SDL_Event key_event(Uint8 type, SDLKey sym, SDLMod mod) {
    SDL_Event event{};
    event.type = type;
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
    g_clock = fake_clock{};
    g_events.clear();
    platform_set_hooks({fake_ticks, fake_poll_event, fake_exit, nullptr});
}

void fake_platform_remove() {
    platform_set_hooks(platform_sdl_hooks());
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
