// window_fixture.cpp: the play window and the starting field for the tests under Xvfb.
#include "window_fixture.hpp"

#include "fake_platform.hpp"
#include "game_fixture.hpp"
#include "play/input.hpp"
#include "render/graphic.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/map_setup.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"

#include <SDL.h>

#include <cstdlib>

namespace cirkulon::testing {

// Runs once for the suite: each test then shares the g_game, window and input made here, in this
// order.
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
    // A failed assertion returns from SetUp, and gtest then skips the test body.
    ASSERT_NE(g_game->graphic, nullptr);
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    ASSERT_NE(SDL_GetVideoSurface()->flags & SDL_OPENGL, 0u);
    scripted_platform_reset();
    g_clock.now = 1000;
    player_create(0);
    // The generator outlives each test in g_game, so without seeding before map_create the field
    // would depend on earlier tests' draws.
    field_random_seed(g_game->random, kFieldRandomUnseeded); // the field every game builds
    map_create();
    physics_create();
    g_game->score = 0;
}

// g_game and the window stay for the next test.
void WindowTest::TearDown() {
    release_field();
}

} // namespace cirkulon::testing
