// input.cpp: play input: every event of the pass enters the game here.
#include "play/input.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "platform/platform_window.hpp"
#include "play/pause.hpp"
#include "rules/bonus.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/player.hpp"

namespace cirkulon {

namespace {

constexpr int kRepeatDelayMs = 20;
constexpr int kRepeatIntervalMs = 20;

bool inversion_on() {
    return g_game->players[0]->inverser_tick != kBonusOff;
}

// The flag a turn key drives right now: the inversion swaps them, and it is read anew for
// every event, so a key released in the other state than it was pressed in clears the other
// flag and leaves the first one set.
std::int32_t *turn_flag(SDLKey key) {
    const bool increasing = (key == kKeyRight) != inversion_on();
    return increasing ? &g_game->turn_inc : &g_game->turn_dec;
}

void handle_key_down(SDLKey key) {
    if (pause_is_key(key)) {
        pause_key_down();
        return;
    }
    // Paused, only Escape still acts: a bonus or a turn would start with time standing still.
    if (g_game->paused != 0 && key != kKeyEscape) {
        return;
    }
    switch (key) {
    case kKeyD:
        bonus_split();
        break;
    case kKeyF:
        bonus_transverser();
        break;
    case kKeyG:
        bonus_speed();
        break;
    case kKeyH:
        bonus_inverser();
        break;
    case kKeyUp:
        bonus_bigger();
        break;
    case kKeyDown:
        bonus_smaller();
        break;
    case kKeyRight:
    case kKeyLeft:
        *turn_flag(key) = 1;
        break;
    case kKeyEscape:
        game_end(play_ending::escape);
        break;
    default:
        break;
    }
}

// A turn key released during a pause still clears its flag, so no turn outlasts its key.
void handle_key_up(SDLKey key) {
    if (pause_is_key(key)) {
        pause_key_up();
    } else if (key == kKeyRight || key == kKeyLeft) {
        *turn_flag(key) = 0;
    }
}

// Modifiers are not looked at: Shift+D splits like D. A mouse button does nothing in play.
void handle_event(const SDL_Event &event) {
    // The sound is the player's, not the game's: M is only heard, paused or not. Its repeats
    // come as presses; the sound tells them apart by the release.
    if (const std::optional<happening> mute = happenings_mute_key(event)) {
        happenings_note(*mute);
        return;
    }
    switch (event.type) {
    case kEventKeyDown:
        handle_key_down(event.key.keysym.sym);
        break;
    case kEventKeyUp:
        handle_key_up(event.key.keysym.sym);
        break;
    case kEventActive:
        if (pause_is_leaving(event.active)) {
            pause_window_left();
        }
        break;
    case kEventQuit:
        game_end(play_ending::window);
        break;
    default:
        break;
    }
}

} // namespace

void input_create() {
    platform_key_repeat(kRepeatDelayMs, kRepeatIntervalMs);
    g_game->turn_inc = 0;
    g_game->turn_dec = 0;
}

void input_update() {
    SDL_Event event = g_game->event;
    // Play's end stops the draining: an event behind Escape is left in the queue.
    while (g_game->ending == play_ending::none && platform_poll_event(&event) != 0) {
        handle_event(event);
    }
}

} // namespace cirkulon
