// replay.cpp: cirkulon-replay, the game's logic driven by a timeline, with no window.
#include "dump.hpp"
#include "timeline.hpp"

#include "game.hpp"
#include "input.hpp"
#include "map.hpp"
#include "physics.hpp"
#include "platform.hpp"
#include "player.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>

namespace {

using cirkulon::replay::command;
using cirkulon::replay::command_kind;

constexpr int kUsageStatus = 2; // a bad command line or a bad timeline: nothing was run

// The clock the timeline sets: each reading returns now, then moves it on by step, wrapping
// at 2^32 like the platform's millisecond counter.
struct replay_clock {
    std::uint32_t now = 0;
    std::uint32_t step = 0;
};

replay_clock g_clock;
std::deque<SDL_Event> g_events;

std::uint32_t replay_ticks() {
    const std::uint32_t reading = g_clock.now;
    g_clock.now += g_clock.step;
    return reading;
}

int replay_poll_event(SDL_Event *event) {
    if (g_events.empty()) {
        return 0;
    }
    *event = g_events.front();
    g_events.pop_front();
    return 1;
}

// The game ends the process (Escape, the window closed, the last ball lost): the timeline's
// remaining lines are not run.
void replay_exit(int status) {
    std::printf("{\"exit\":%d}\n", status);
    std::fflush(stdout);
    std::exit(status);
}

SDL_Event key_event(Uint8 type, std::uint32_t sym) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    event.key.keysym.mod = KMOD_NONE;
    return event;
}

SDL_Event mouse_event(Uint8 type, const command &c) {
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.button = static_cast<Uint8>(c.numbers[0]);
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(c.numbers[1]);
    event.button.y = static_cast<Uint16>(c.numbers[2]);
    return event;
}

SDL_Event window_closed() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

// The game's start-up without the title screen and the video set-up, in the game's order.
void start_play() {
    cirkulon::game_init();
    cirkulon::input_create();
    cirkulon::player_create(0);
    cirkulon::map_create();
    cirkulon::physics_create();
    cirkulon::g_game->score = 0;
}

void run(const command &c) {
    switch (c.kind) {
    case command_kind::clock:
        g_clock.now = c.numbers[0];
        g_clock.step = c.numbers[1];
        break;
    case command_kind::start:
        start_play();
        break;
    case command_kind::keydown:
        g_events.push_back(key_event(SDL_KEYDOWN, c.numbers[0]));
        break;
    case command_kind::keyup:
        g_events.push_back(key_event(SDL_KEYUP, c.numbers[0]));
        break;
    case command_kind::mousedown:
        g_events.push_back(mouse_event(SDL_MOUSEBUTTONDOWN, c));
        break;
    case command_kind::mouseup:
        g_events.push_back(mouse_event(SDL_MOUSEBUTTONUP, c));
        break;
    case command_kind::closewindow:
        g_events.push_back(window_closed());
        break;
    case command_kind::pass:
        for (std::uint32_t i = 0; i < c.numbers[0]; ++i) {
            cirkulon::game_update();
        }
        break;
    case command_kind::dump:
        std::puts(cirkulon::replay::dump_state(g_clock.now).c_str());
        break;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: cirkulon-replay [TIMELINE]\n");
        return kUsageStatus;
    }
    cirkulon::replay::timeline script;
    if (argc == 2) {
        std::ifstream file(argv[1]);
        if (!file) {
            std::fprintf(stderr, "cirkulon-replay: cannot open %s: %s\n", argv[1],
                         std::strerror(errno));
            return kUsageStatus;
        }
        script = cirkulon::replay::parse_timeline(file);
    } else {
        script = cirkulon::replay::parse_timeline(std::cin);
    }
    if (script.error) {
        std::fprintf(stderr, "line %d: %s\n", script.error->line, script.error->message.c_str());
        return kUsageStatus;
    }

    cirkulon::platform_set_hooks({replay_ticks, replay_poll_event, replay_exit});
    for (const command &c : script.commands) {
        run(c);
    }
    return 0;
}
