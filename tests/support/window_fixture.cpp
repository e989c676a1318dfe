// window_fixture.cpp: the play window and the starting field for the tests under Xvfb.
#include "window_fixture.hpp"

#include "fake_platform.hpp"
#include "game.hpp"
#include "game_fixture.hpp"
#include "graphic.hpp"
#include "input.hpp"
#include "map.hpp"
#include "physics.hpp"
#include "player.hpp"

#include <SDL.h>

#include <cstdlib>

namespace cirkulon::testing {

void WindowTest::SetUpTestSuite() {
    fake_platform_install();
    game_init();
    graphic_create(0);
    input_create();
}

void WindowTest::TearDownTestSuite() {
    release_game();
    fake_platform_remove();
}

void WindowTest::SetUp() {
    ASSERT_NE(g_game->graphic, nullptr);
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    ASSERT_NE(SDL_GetVideoSurface()->flags & SDL_OPENGL, 0u);
    scripted_platform_reset();
    g_clock.now = 1000;
    player_create(0);
    field_random_seed(g_game->random, kFieldRandomUnseeded); // the field every game builds
    map_create();
    physics_create();
    g_game->score = 0;
}

void WindowTest::TearDown() {
    release_field();
}

} // namespace cirkulon::testing
