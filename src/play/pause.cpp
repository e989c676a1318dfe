// pause.cpp: pausing, by a key or when the window is left, and going on.
#include "play/pause.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "rules/bonus.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/player.hpp"

#include <cstdint>

namespace cirkulon {

namespace {

// A timer that stood still through the pause; above 2^24 ms the sum is rounded to a float
// again, which moves the expiry by at most half a float step.
void shift_timer(float &timer, std::uint32_t length_ms) {
    if (timer != kBonusOff) {
        timer = static_cast<float>(static_cast<double>(timer) + static_cast<double>(length_ms));
    }
}

void go_on() {
    game &record = *g_game;
    // Unsigned, like every elapsed time, so a pause across the clock's wrap measures right.
    const std::uint32_t length_ms = platform_ticks() - record.pause_tick;
    record.paused = 0;
    record.last_tick += length_ms;
    record.start_tick += length_ms;
    player &paddle = *record.players[0];
    shift_timer(paddle.transverser_tick, length_ms);
    shift_timer(paddle.speed_tick, length_ms);
    shift_timer(paddle.inverser_tick, length_ms);
    shift_timer(paddle.size_tick, length_ms);
    happenings_note({.kind = happening_kind::resumed});
}

void stand_still() {
    g_game->paused = 1;
    g_game->pause_tick = platform_ticks();
    happenings_note({.kind = happening_kind::paused});
}

} // namespace

bool pause_is_key(SDLKey key) {
    return key == kKeyP || key == kKeyPause;
}

void pause_key_down() {
    game &record = *g_game;
    if (record.pause_held != 0) {
        return;
    }
    record.pause_held = 1;
    if (record.paused == 0) {
        stand_still();
    } else {
        go_on();
    }
}

void pause_key_up() {
    g_game->pause_held = 0;
}

bool pause_is_leaving(const SDL_ActiveEvent &event) {
    return event.gain == 0 && (event.state & (kActiveInputFocus | kActiveShown)) != 0;
}

void pause_window_left() {
    game &record = *g_game;
    // The keys held go with the focus, and their releases to the other window: none of them
    // may turn the paddle on, or count as held, once the player comes back.
    record.turn_inc = 0;
    record.turn_dec = 0;
    record.pause_held = 0;
    if (record.paused == 0) {
        stand_still();
    }
}

} // namespace cirkulon
