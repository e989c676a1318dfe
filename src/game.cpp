// game.cpp: the game record, start-up order and one pass of the loop.
#include "game.hpp"

#include "graphic.hpp"
#include "input.hpp"
#include "map.hpp"
#include "menu.hpp"
#include "physics.hpp"
#include "platform.hpp"
#include "player.hpp"

#include <cstdio>
#include <new>

namespace cirkulon {

game *g_game = nullptr;

namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kSecondsPerMinute = 60;

} // namespace

double game_elapsed_ms() {
    const std::uint32_t dt = platform_ticks() - g_game->last_tick;
    return static_cast<double>(dt);
}

void game_init() {
    g_game = new (std::nothrow) game{};
    if (g_game == nullptr) {
        // Nothing can run without the root of all state.
        std::fprintf(stderr, "cirkulon: out of memory for the game record\n");
        platform_exit(1);
    }
}

void game_create(int fullscreen, void (*before_play)()) {
    game_init();
    menu_create(fullscreen);
    menu_display();
    graphic_create(fullscreen);
    if (before_play != nullptr) {
        before_play();
    }
    game_start();
}

void game_start() {
    input_create();
    player_create(0);
    map_create();
    physics_create();
    g_game->score = 0;
}

void game_update() {
    input_update();
    // Paused, the game's time stands still: the step would measure the pause.
    if (g_game->paused == 0) {
        physics_update();
    }
    graphic_update();
}

std::string game_summary() {
    const game &record = *g_game;
    const std::uint32_t played_s = (record.last_tick - record.start_tick) / kMsPerSecond;
    const std::int32_t left = record.map->remaining;
    std::string line = "Score " + std::to_string(record.score) + ", " + std::to_string(left) +
                       (left == 1 ? " brick" : " bricks") + " left, ";
    if (played_s >= kSecondsPerMinute) {
        line += std::to_string(played_s / kSecondsPerMinute) + " min ";
    }
    return line + std::to_string(played_s % kSecondsPerMinute) + " s";
}

} // namespace cirkulon
