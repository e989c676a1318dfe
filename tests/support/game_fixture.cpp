// game_fixture.cpp: building and releasing a game for the unit tests.
#include "game_fixture.hpp"

#include "record/replay.hpp"
#include "record/timeline.hpp"
#include "render/camera.hpp"
#include "render/graphic.hpp"
#include "screens/menu.hpp"

#include <cstdlib>
#include <fstream>

namespace cirkulon::testing {

// Builds a game around the global g_game for each test and takes it down again. The fake platform
// is installed before game_init and removed only after the game is released. Tests start from a
// blank map, to which the helpers add balls and bricks through the game's own create functions, or
// ask for the full starting field. Replaying a recording uses the same release step to clear the
// field before each game in it.
void release_field() {
    map_release();
    player_release(0);
}

void release_game() {
    // Makes a second call harmless, so a test may release the game midway and still go through
    // TearDown.
    if (g_game == nullptr) {
        return;
    }
    // The field goes first, while g_game and what it points to still exist.
    release_field();
    delete g_game->players[1];
    delete g_game->camera;
    delete g_game->graphic;
    delete g_game->menu;
    delete g_game;
    g_game = nullptr;
}

std::vector<int> draws_after_seed(unsigned seed, std::size_t count) {
    field_random_seed(g_game->random, seed);
    std::vector<int> draws(count);
    for (int &draw : draws) {
        draw = field_random_draw(g_game->random);
    }
    // Seeding again rewinds the generator, so the game's next draws are the very numbers returned
    // here.
    field_random_seed(g_game->random, seed);
    return draws;
}

void GameTest::SetUp() {
    fake_platform_install();
    game_init();
    player_create(0);
    g_game->map = new map{};
    g_game->last_tick = 0;
}

void GameTest::TearDown() {
    release_game();
    fake_platform_remove();
}

void GameTest::build_starting_field() {
    delete g_game->map;
    g_game->map = nullptr;
    // The fixed seed gives map_create the same draws each time, whatever was drawn before.
    field_random_seed(g_game->random, kFieldRandomUnseeded);
    map_create();
}

roller &GameTest::add_ball(vec3 pos, vec3 dir) {
    const int before = field().ball_count;
    roller_create(10.0f, 0.0f, 0.0f, dir.x, dir.y, dir.z);
    // A refused ball fails the test here; otherwise the reference below would quietly name an
    // older ball.
    EXPECT_EQ(field().ball_count, before + 1);
    roller &ball = *field().rollers;
    ball.pos = pos;
    // The polar coordinates are worked out again from the new position, since those set by
    // roller_create belong to the place it was given.
    const vec3 polar = cart2sphere(pos.x, pos.y, pos.z);
    ball.r = polar.x;
    ball.theta = polar.y;
    ball.phi = 0.0f;
    return ball;
}

bricker &GameTest::add_brick(float r, float theta) {
    bricker_create(r, theta, 0.0f, 0.5f, 1.0f);
    bricker &brick = *field().brickers;
    brick.pos.y = brick.halo_radius;
    return brick;
}

bricker &GameTest::add_mother() {
    bricker_mother_create(0.0f, 0.0f, 0.0f);
    return *field().brickers;
}

std::vector<roller *> GameTest::balls() {
    // The pointers still belong to the field, so they are good only while their balls live.
    std::vector<roller *> list;
    for (roller *ball = field().rollers; ball != nullptr; ball = ball->next) {
        list.push_back(ball);
    }
    return list;
}

std::vector<bricker *> GameTest::bricks() {
    std::vector<bricker *> list;
    for (bricker *brick = field().brickers; brick != nullptr; brick = brick->next) {
        list.push_back(brick);
    }
    return list;
}

namespace {

// Each game of a recording begins from the field every game builds.
void new_field() {
    release_field();
    delete g_game->players[0];
    // Cleared so that nothing later reaches the deleted player; g_game itself lives on from one
    // game to the next.
    g_game->players[0] = nullptr;
    field_random_seed(g_game->random, kFieldRandomUnseeded);
}

} // namespace

void replay_kept_recording(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const timeline script = timeline_parse(file);
    ASSERT_FALSE(script.error) << script.error->message;
    runner play;
    // Only new_field is supplied; the other callbacks stay null. A failed ASSERT leaves this
    // function only, and the calling test runs on.
    const replay_result result =
        replay_run(script, {new_field, nullptr, nullptr, nullptr, nullptr, nullptr}, play);
    ASSERT_EQ(result.outcome, replay_outcome::ended) << path;
    ASSERT_EQ(result.status, 0) << path;
}

} // namespace cirkulon::testing
