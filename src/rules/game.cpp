// game.cpp: the game record, the root of all of play's state.
#include "rules/game.hpp"

#include "platform/platform.hpp"

#include <cstdio>
#include <new>

namespace cirkulon {

game *g_game = nullptr;

void game_init() {
    g_game = new (std::nothrow) game{};
    if (g_game == nullptr) {
        // Nothing can run without the root of all state.
        std::fprintf(stderr, "cirkulon: out of memory for the game record\n");
        platform_exit(1);
    }
}

} // namespace cirkulon
