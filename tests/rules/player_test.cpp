// player_test.cpp: the paddle's creation, its turning by the two flags and the size bonus's end.
#include "game_fixture.hpp"
#include "rules/bonus.hpp"

#include "float_match.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace cirkulon::testing {
namespace {

using PlayerTest = GameTest;

TEST_F(PlayerTest, CreationPlacesThePaddleOnTheRingWithEveryBonusOff) {
    const player &p = paddle();
    // sin(-0) keeps its sign: the plane point of (45, 0) is (45, 0, -0).
    EXPECT_TRUE(same_vec({45.0f, 0.0f, -0.0f}, p.pos));
    EXPECT_TRUE(same_float(45.0f, p.r));
    EXPECT_TRUE(same_float(0.0f, p.theta));
    EXPECT_TRUE(same_float(0.0f, p.phi));
    EXPECT_TRUE(same_float(0.075f, p.speed));
    EXPECT_TRUE(same_float(4.0f, p.width));
    EXPECT_TRUE(same_float(4.0f, p.base_width));
    for (float tick :
         {p.transverser_tick, p.speed_tick, p.spare_tick, p.inverser_tick, p.size_tick}) {
        EXPECT_TRUE(same_float(-1.0f, tick));
    }
    EXPECT_EQ(g_game->players[1], nullptr);
    EXPECT_EQ(g_clock.readings, 0u);
}

TEST_F(PlayerTest, TurnsByElapsedTimeWithoutWrapping) {
    // theta + dt x 0.075f, formed in double and rounded once; theta is never brought back
    // into 0..360.
    struct row {
        const char *name;
        float theta;
        int inc, dec;
        std::uint32_t dt;
        float expected;
    };
    const row rows[] = {
        {"increase", 0.0f, 1, 0, 40, 3.0f},
        {"decrease", 0.0f, 0, 1, 40, -3.0f},
        {"no flag", 12.5f, 0, 0, 40, 12.5f},
        // Rounding the product before the sum would give 8.575000762939453.
        {"rounded once", 7.3f, 1, 0, 17, 8.574999809265137f},
        {"same millisecond", 12.5f, 1, 0, 0, 12.5f},
        {"same millisecond, both", 12.5f, 1, 1, 0, 12.5f},
        {"4.8 s make a full turn", 0.0f, 1, 0, 4800, 360.0f},
        {"on past 360", 350.0f, 1, 0, 200, 365.0f},
        {"on past 720", 720.0f, 1, 0, 16, 721.2000122070312f},
        {"below 0", 10.0f, 0, 1, 200, -5.000000476837158f},
    };
    for (const row &r : rows) {
        paddle().theta = r.theta;
        g_game->turn_inc = r.inc;
        g_game->turn_dec = r.dec;
        g_game->last_tick = 1000;
        g_clock.now = 1000 + r.dt;
        g_clock.step = 0;
        player_update(0);
        EXPECT_TRUE(same_float(r.expected, paddle().theta)) << r.name;
    }
}

TEST_F(PlayerTest, BothFlagsTakeOneReadingEachAndNearlyCancel) {
    // The increase sees 100 ms, the decrease 103 ms: net -3 ms x speed, about -0.225.
    g_game->turn_inc = 1;
    g_game->turn_dec = 1;
    g_clock.now = 100;
    g_clock.step = 3;
    player_update(0);
    EXPECT_EQ(g_clock.readings, 2u);
    // 0 + 100 x 0.075f rounds to 7.500000476837158; minus 103 x 0.075f rounds to this.
    EXPECT_TRUE(same_float(-0.2249998301267624f, paddle().theta));
    EXPECT_NEAR(paddle().theta, -3 * 0.075, 1e-6);
    EXPECT_EQ(g_game->last_tick, 0u); // the paddle never writes it
}

TEST_F(PlayerTest, PositionIsRecomputedInEveryStep) {
    struct row {
        float r, theta;
        int inc;
    };
    const row rows[] = {
        {45.0f, 30.0f, 0}, {45.0f, -400.0f, 0}, {20.0f, 90.0f, 0}, {45.0f, 30.0f, 1}};
    for (const row &r : rows) {
        player &p = paddle();
        p.r = r.r;
        p.theta = r.theta;
        p.phi = 7.0f;
        p.pos = {1.0f, 2.0f, 3.0f};
        g_game->turn_inc = r.inc;
        g_game->last_tick = 0;
        g_clock.now = 16;
        player_update(0);
        EXPECT_TRUE(same_vec(sphere2cart(p.r, p.theta, 0.0f), p.pos)) << r.theta;
    }
    // A worked point: the paddle at 30 degrees.
    paddle().r = 45.0f;
    paddle().theta = 30.0f;
    g_game->turn_inc = 0;
    player_update(0);
    EXPECT_TRUE(same_vec({38.97114181518555f, 0.0f, -22.5f}, paddle().pos));
}

TEST_F(PlayerTest, SizeBonusEndsStrictlyAfterTenSecondsBackToBaseWidth) {
    using take_fn = void (*)();
    struct row {
        const char *name;
        take_fn take;
        float base_width;
        float bonus_width;
        int inc;          // with a turn, the size test takes the reading after it
        std::uint32_t at; // first reading of the step, ms after the bonus was taken
        bool ends;
    };
    constexpr std::uint32_t taken = 3000;
    const row rows[] = {
        {"bigger, at the limit", bonus_bigger, 4.0f, 8.0f, 0, 10000, false},
        {"bigger, just past", bonus_bigger, 4.0f, 8.0f, 0, 10001, true},
        {"smaller, at the limit", bonus_smaller, 4.0f, 2.0f, 0, 10000, false},
        {"smaller, just past", bonus_smaller, 4.0f, 2.0f, 0, 10001, true},
        {"after a turn's reading", bonus_bigger, 4.0f, 8.0f, 1, 10000, true},
        {"back to base_width", bonus_bigger, 6.0f, 10.0f, 0, 10001, true},
    };
    for (const row &r : rows) {
        paddle().base_width = r.base_width;
        paddle().width = r.base_width;
        g_clock.now = taken;
        g_clock.step = 0;
        r.take();
        ASSERT_TRUE(same_float(r.bonus_width, paddle().width)) << r.name;

        g_game->turn_inc = r.inc;
        g_game->last_tick = taken;
        g_clock.now = taken + r.at;
        g_clock.step = 1;
        player_update(0);
        if (r.ends) {
            EXPECT_TRUE(same_float(-1.0f, paddle().size_tick)) << r.name;
            EXPECT_TRUE(same_float(r.base_width, paddle().width)) << r.name;
        } else {
            EXPECT_TRUE(same_float(static_cast<float>(taken), paddle().size_tick)) << r.name;
            EXPECT_TRUE(same_float(r.bonus_width, paddle().width)) << r.name;
        }
    }
}

TEST_F(PlayerTest, SizeTimerOffTakesNoReading) {
    g_clock.now = 50000;
    player_update(0);
    EXPECT_EQ(g_clock.readings, 0u);
    EXPECT_TRUE(same_float(4.0f, paddle().width));
}

} // namespace
} // namespace cirkulon::testing
