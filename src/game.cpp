// game.cpp: the game record, start-up order and one pass of the loop.
#include "game.hpp"

#include "graphic.hpp"
#include "happenings.hpp"
#include "input.hpp"
#include "map.hpp"
#include "physics.hpp"
#include "platform.hpp"
#include "player.hpp"

#include <cstdio>
#include <new>

namespace cirkulon {

// Play is started, stepped and ended through one shared record, so game_init has to run before the
// functions that reach their state through g_game. game_start builds the paddle and then the
// field, and game_update takes input before the simulation step. An end of play travels through
// the record's ending field, which game_update reads again after each of those two stages.
game *g_game = nullptr;

namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kSecondsPerMinute = 60;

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

void game_init() {
    g_game = new (std::nothrow) game{};
    if (g_game == nullptr) {
        // Nothing can run without the root of all state.
        std::fprintf(stderr, "cirkulon: out of memory for the game record\n");
        platform_exit(1);
    }
}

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

void game_end(play_ending how) {
    g_game->ending = how;
    happenings_note({.kind = happening_kind::play_ended, .ending = how});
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
    graphic_update();
    return play_ending::none;
}

std::string game_summary() {
    const game &record = *g_game;
    // Needs a field, which a failed game_start may not have left.
    const std::int32_t left = record.map->remaining;
    return "Score " + std::to_string(record.score) + ", " + std::to_string(left) +
           (left == 1 ? " brick" : " bricks") + " left, " + game_time_played();
}

std::string game_time_played() {
    return game_time_text(game_played_ms());
}

std::uint32_t game_played_ms() {
    // Counts up to the last step's clock, not a fresh reading.
    return g_game->last_tick - g_game->start_tick;
}

std::string game_time_text(std::uint32_t played_ms) {
    // Part seconds are dropped: 192999 ms gives "3 min 12 s". Minutes never become hours, so
    // 3600000 ms gives "60 min 0 s".
    const std::uint32_t played_s = played_ms / kMsPerSecond;
    std::string text;
    if (played_s >= kSecondsPerMinute) {
        text = std::to_string(played_s / kSecondsPerMinute) + " min ";
    }
    return text + std::to_string(played_s % kSecondsPerMinute) + " s";
}

} // namespace cirkulon
