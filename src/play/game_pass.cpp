// game_pass.cpp: play's start-up in the game's order, and one pass: the input, then the step.
#include "play/game_pass.hpp"

#include "play/input.hpp"
#include "rules/field_random.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/map.hpp"
#include "rules/map_setup.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"

namespace cirkulon {

namespace {

// A game after another starts from the record a fresh process has: the earlier game's paddle
// and field go, and every value of play is zero again. The window's records stay.
void forget_earlier_play() {
    map_release();
    player_release(0);
    game &record = *g_game;
    record.score = 0;
    record.last_tick = 0;
    record.turn_inc = 0;
    record.turn_dec = 0;
    record.paused = 0;
    record.pause_tick = 0;
    record.pause_held = 0;
    record.start_tick = 0;
    record.ending = play_ending::none;
}

} // namespace

play_ending game_start() {
    forget_earlier_play();
    // The field's generator starts in the state of a program that never seeds it: every game
    // meets the same field as the first, and its recording replays in a fresh process.
    field_random_seed(g_game->random, kFieldRandomUnseeded);
    input_create();
    player_create(0);
    if (g_game->players[0] == nullptr) {
        game_end(play_ending::failed);
        return g_game->ending;
    }
    map_create();
    if (g_game->map == nullptr) {
        game_end(play_ending::failed);
        return g_game->ending;
    }
    physics_create();
    g_game->score = 0;
    return g_game->ending;
}

play_ending game_update() {
    input_update();
    if (g_game->ending != play_ending::none) {
        return g_game->ending;
    }
    // Paused, the game's time stands still: the step would measure the pause.
    if (g_game->paused == 0) {
        physics_update();
        if (g_game->ending != play_ending::none) {
            return g_game->ending;
        }
    }
    return play_ending::none;
}

} // namespace cirkulon
