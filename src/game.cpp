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

void game_create() {
    game_init();
    menu_create(0);
    menu_display();
    graphic_create(0);
    input_create();
    player_create(0);
    map_create();
    physics_create();
    g_game->score = 0;
}

void game_update() {
    input_update();
    physics_update();
    graphic_update();
}

} // namespace cirkulon
