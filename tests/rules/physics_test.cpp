// physics_test.cpp: the simulation step's order, its clock readings and the inversion's end.
#include "game_fixture.hpp"
#include "rules/bonus.hpp"
#include "rules/physics.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace cirkulon::testing {
namespace {

// A ball lying still on the field, far inside the paddle: it reads the clock once per
// coordinate and never sinks, bounces or falls away.
constexpr vec3 kRestingPos{10.0f, 0.4f, 0.0f};
constexpr vec3 kStill{0.0f, 0.0f, 0.0f};

class PhysicsTest : public GameTest {
  protected:
    roller &add_resting_ball() { return add_ball(kRestingPos, kStill); }

    // Takes the inversion with the clock reading t.
    void take_inversion_at(std::uint32_t t) {
        g_clock.now = t;
        g_clock.step = 0;
        bonus_inverser();
    }

    // One step in which every reading is `clock` and no time passes for the moves.
    void step_at(std::uint32_t clock) {
        g_clock.now = clock;
        g_clock.step = 0;
        g_game->last_tick = clock;
        physics_update();
    }
};

TEST_F(PhysicsTest, MinimalStepReadsTheClockOnlyForTheBallAndLastTick) {
    // No turn flag, no bonus, no brick: the ball's three coordinates, then last_tick.
    add_resting_ball();
    g_clock.now = 100;
    g_clock.step = 1;
    physics_update();
    EXPECT_EQ(g_clock.readings, 4u);
    EXPECT_EQ(g_game->last_tick, 103u);
}

TEST_F(PhysicsTest, UpdatesPaddleThenBallsThenBricksThenStoresTheClock) {
    // Every reading is one ms later than the one before, so each update shows by its elapsed
    // time which reading it took. last_tick stays 0 until the end of the step.
    g_game->turn_inc = 1;
    roller &ball = add_ball(kRestingPos, {1.0f, 0.0f, 0.0f});
    bricker &brick = add_brick(20.0f, 90.0f);
    brick.pos.y = 20.0f; // still sinking into the field
    g_clock.now = 100;
    g_clock.step = 1;

    physics_update();

    // Paddle: reading 100. 100 x 0.075f in double, rounded once.
    EXPECT_EQ(paddle().theta, 7.500000476837158f);
    // Ball: x with reading 101 (its y and z take 102 and 103 and do not move).
    EXPECT_EQ(ball.pos.x, static_cast<float>(10.0 + 101.0 * static_cast<double>(0.015f)));
    EXPECT_EQ(ball.pos.x, 11.515000343322754f);
    EXPECT_EQ(ball.pos.y, 0.4f);
    // Brick: reading 104, sinking at 0.015 per ms.
    EXPECT_EQ(brick.pos.y, 18.440000534057617f);
    // The step's own reading, 105, taken after every update.
    EXPECT_EQ(g_game->last_tick, 105u);
    EXPECT_EQ(g_clock.readings, 6u);
}

TEST_F(PhysicsTest, LosingTheLastBallEndsTheStepBeforeBricksAndClock) {
    bricker &brick = add_brick(20.0f, 90.0f);
    brick.pos.y = 20.0f;
    g_game->last_tick = 7;
    g_clock.now = 50;
    physics_update();
    EXPECT_EQ(g_game->ending, play_ending::lost) << "a step with no ball ends play";
    EXPECT_EQ(brick.pos.y, 20.0f);
    EXPECT_EQ(g_game->last_tick, 7u);
}

TEST_F(PhysicsTest, CreateStoresTheClockSoTheFirstStepMeasuresFromIt) {
    // However long the title screen ran, the first turn covers only the time since then.
    g_clock.now = 5000;
    physics_create();
    EXPECT_EQ(g_game->last_tick, 5000u);
    EXPECT_EQ(g_clock.readings, 1u);

    add_resting_ball();
    g_game->turn_inc = 1;
    g_clock.now = 5040;
    physics_update();
    EXPECT_EQ(paddle().theta, 3.0f); // 40 ms, not 5040
}

TEST_F(PhysicsTest, InversionExpiresStrictlyAfterItsLimitMovedByTheTimersRounding) {
    // The timer holds the clock rounded to a float; the expiry subtracts it from the exact
    // clock. Below 2^24 the timer is exact; above, the expiry moves by the rounding, up to
    // half the float spacing (1 ms just above 2^24, 128 ms near 2^32).
    struct row {
        std::uint32_t taken;
        std::uint32_t last_on;   // ms after `taken` of the last step that keeps it on
        std::uint32_t first_off; // ms after `taken` of the step that turns it off
    };
    const row rows[] = {
        {1000u, 10000u, 10001u},
        // The clock crosses 2^24 during the bonus but enters the test unrounded.
        {16777215u, 10000u, 10001u},
        {16777217u, 9999u, 10000u},    // 2^24 + 1, held as 2^24
        {16777219u, 10001u, 10002u},   // 2^24 + 3, held as 2^24 + 4
        {4294901888u, 9872u, 9873u},   // 2^32 - 65408, held as 2^32 - 65536
        {4294902144u, 10128u, 10129u}, // 2^32 - 65152, held as 2^32 - 65024
    };
    add_resting_ball();
    for (const row &r : rows) {
        take_inversion_at(r.taken);
        step_at(r.taken + r.last_on);
        EXPECT_NE(paddle().inverser_tick, kBonusOff) << "taken at " << r.taken;
        step_at(r.taken + r.first_off);
        EXPECT_EQ(paddle().inverser_tick, kBonusOff) << "taken at " << r.taken;
    }
}

TEST_F(PhysicsTest, InversionExpiryTakesItsOwnReadingAfterLastTick) {
    add_resting_ball();
    constexpr std::uint32_t taken = 2000;
    // Readings: three for the ball, one for last_tick, one for the expiry.
    struct row {
        std::uint32_t last_tick_reading;
        bool still_on;
    };
    const row rows[] = {
        {taken + 9999, true},   // the expiry reads taken + 10000: not yet
        {taken + 10000, false}, // the expiry reads taken + 10001: over
    };
    for (const row &r : rows) {
        take_inversion_at(taken);
        g_clock.readings = 0;
        g_clock.now = r.last_tick_reading - 3;
        g_clock.step = 1;
        g_game->last_tick = g_clock.now;
        physics_update();
        EXPECT_EQ(g_game->last_tick, r.last_tick_reading);
        EXPECT_EQ(g_clock.readings, 5u);
        EXPECT_EQ(paddle().inverser_tick != kBonusOff, r.still_on)
            << "last_tick reading " << r.last_tick_reading;
    }
}

TEST_F(PhysicsTest, InversionEndingLeavesTheTurnFlagsAsTheyWere) {
    add_resting_ball();
    for (int inc : {0, 1}) {
        for (int dec : {0, 1}) {
            take_inversion_at(100);
            g_game->turn_inc = inc;
            g_game->turn_dec = dec;
            step_at(100 + 10001);
            EXPECT_EQ(paddle().inverser_tick, kBonusOff);
            EXPECT_EQ(g_game->turn_inc, inc);
            EXPECT_EQ(g_game->turn_dec, dec);
        }
    }
}

TEST(GameInit, GivesAnAllZeroRecord) {
    fake_platform_install();
    // Leave a dirty block of the record's size behind, so fresh memory that happens to be
    // zero cannot hide a record that is not cleared.
    void *dirty = ::operator new(sizeof(game));
    std::memset(dirty, 0xA5, sizeof(game));
    ::operator delete(dirty);

    game_init();
    ASSERT_NE(g_game, nullptr);
    const game &record = *g_game;
    EXPECT_EQ(record.players[0], nullptr);
    EXPECT_EQ(record.players[1], nullptr);
    EXPECT_EQ(record.map, nullptr);
    EXPECT_EQ(record.graphic, nullptr);
    EXPECT_EQ(record.camera, nullptr);
    EXPECT_EQ(record.menu, nullptr);
    EXPECT_EQ(record.score, 0);
    EXPECT_EQ(record.last_tick, 0u);
    EXPECT_EQ(record.turn_inc, 0);
    EXPECT_EQ(record.turn_dec, 0);
    const unsigned char zero_bytes[sizeof(SDL_Event)] = {};
    EXPECT_EQ(std::memcmp(&record.event, zero_bytes, sizeof record.event), 0);

    // Paddle 0 and a step leave slot 1 empty.
    player_create(0);
    g_game->map = new map{};
    roller_create(10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    physics_update();
    EXPECT_NE(g_game->players[0], nullptr);
    EXPECT_EQ(g_game->players[1], nullptr);

    release_game();
    fake_platform_remove();
}

} // namespace
} // namespace cirkulon::testing
