// game_fixture.hpp: a game record with paddle 0 and a field, on the fake platform, per test.
#pragma once

#include "fake_platform.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/map_setup.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace cirkulon::testing {

// Set up: fake platform, game record, paddle 0 at angle 0, an empty field, last_tick 0.
// Torn down: every record released and g_game cleared, so each test starts from nothing.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    player &paddle() { return *g_game->players[0]; }
    map &field() { return *g_game->map; }

    // Builds the real starting field, from the generator's unseeded state.
    void build_starting_field();

    // A ball placed directly, pushed at the head of the list like roller_create does.
    roller &add_ball(vec3 pos, vec3 dir);
    // A standing ordinary brick (halo 1, core 0.5) at the polar point (r, theta).
    bricker &add_brick(float r, float theta);
    // The mother brick at the centre.
    bricker &add_mother();

    std::vector<roller *> balls();
    std::vector<bricker *> bricks();
};

// The first `count` draws of the field's generator seeded with seed; it is seeded again after,
// so that the code under test draws these same numbers.
std::vector<int> draws_after_seed(unsigned seed, std::size_t count);

// Releases the field with its lists and paddle 0, keeping the rest of g_game.
void release_field();

// Releases the field's lists and every record of g_game, and clears g_game.
void release_game();

// Replays a kept recording (tests/recordings/) through the runner to where it was cut, each
// game from the field that a fresh game builds: the field it ends with then stands in g_game.
// A recording that cannot be read, or that does not end as it was recorded, fails the test.
void replay_kept_recording(const std::string &path);

} // namespace cirkulon::testing
