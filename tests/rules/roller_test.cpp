// roller_test.cpp: the balls: creation, the angle helpers, motion, bounces, falling away, limit.
#include "rules/roller.hpp"

#include "game_fixture.hpp"
#include "rules/player.hpp"
#include "rules/roller_internal.hpp"

#include "float_match.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cirkulon::testing {
namespace {

class RollerTest : public GameTest {
  protected:
    // One simulation step of the balls, dt ms after the previous one; the clock stands still
    // during the step unless a test sets g_clock.step.
    void step(std::uint32_t dt) {
        g_game->last_tick = g_clock.now;
        g_clock.now += dt;
        roller_update();
    }

    // A step that must not end play.
    void step_alive(std::uint32_t dt) {
        step(dt);
        ASSERT_EQ(g_game->ending, play_ending::none) << "play ended with balls still in play";
    }

    // A step that must end play; returns how it ended. The step sets the ending and returns:
    // it never ends the process.
    play_ending step_ending(std::uint32_t dt) {
        try {
            step(dt);
        } catch (const exit_called &) {
            ADD_FAILURE() << "the step ended the process";
        }
        return g_game->ending;
    }

    std::size_t count() { return balls().size(); }
};

// ---- creation ------------------------------------------------------------------------------

TEST_F(RollerTest, CreateStoresItsArgumentsOneUnitAboveThePlane) {
    struct row {
        float r, theta, phi;
        vec3 pos; // sphere2cart(r, theta) raised to height 1
    };
    const row rows[] = {
        {35.0f, 0.0f, 0.0f, {35.0f, 1.0f, -0.0f}},
        {10.0f, 90.0f, 0.0f, {-4.37113897078234e-07f, 1.0f, -10.0f}},
        {10.0f, -90.0f, 0.0f, {-4.37113897078234e-07f, 1.0f, 10.0f}},
        // Kept as given, not reduced: 725 stays 725 until the first committed move.
        {20.0f, 725.0f, 3.5f, {19.92389488220215f, 1.0f, -1.7431119680404663f}},
    };
    for (const row &c : rows) {
        roller_create(c.r, c.theta, c.phi, 0.9f, 0.0f, -0.1f);
        const roller &ball = *field().rollers;
        SCOPED_TRACE(::testing::Message() << "r " << c.r << " theta " << c.theta);
        EXPECT_TRUE(same_vec(c.pos, ball.pos));
        EXPECT_TRUE(same_float(c.r, ball.r));
        EXPECT_TRUE(same_float(c.theta, ball.theta));
        EXPECT_TRUE(same_float(c.phi, ball.phi));
        EXPECT_TRUE(same_float(0.015f, ball.speed));
        EXPECT_TRUE(same_float(0.4f, ball.radius));
        // Not normalised: this ball covers speed * |dir| per ms.
        EXPECT_TRUE(same_vec({0.9f, 0.0f, -0.1f}, ball.dir));
    }
}

TEST_F(RollerTest, StartingBallIsTheOnlyEntryAndNewBallsGoAtTheHead) {
    build_starting_field();
    ASSERT_EQ(count(), 1u);
    roller &first = *field().rollers;
    EXPECT_TRUE(same_vec({35.0f, 1.0f, -0.0f}, first.pos));
    EXPECT_TRUE(same_vec({1.0f, 0.0f, 0.0f}, first.dir));
    EXPECT_EQ(first.next, nullptr);

    // Whatever height the ball it came from had, a new ball starts at height 1.
    first.pos.y = -12.0f;
    roller_create(first.r, first.theta, first.phi, first.dir.x, first.dir.y, first.dir.z);
    ASSERT_EQ(count(), 2u);
    EXPECT_NE(field().rollers, &first);
    EXPECT_EQ(field().rollers->next, &first);
    EXPECT_TRUE(same_float(1.0f, field().rollers->pos.y));
}

// ---- the angle helpers ---------------------------------------------------------------------

TEST(NormAngle, ReducesIntoTheClosedTurn) {
    const float rows[][2] = {
        {-10.0f, 350.0f}, {725.0f, 5.0f}, {-360.0f, 0.0f}, {360.0f, 360.0f}, {720.0f, 360.0f},
    };
    for (const auto &row : rows) {
        EXPECT_TRUE(same_float(row[1], norm_angle(row[0]))) << "x = " << row[0];
    }
}

TEST(IsCollision, ArcsOfHalfAngleSeven) {
    struct row {
        float a, b;
        int hit;
        const char *note;
    };
    const row rows[] = {
        {180.0f, 186.0f, 1, "inside"},
        {180.0f, 188.0f, 0, "beyond the upper end"},
        {10.0f, 3.0f, 1, "lower end included"},
        {10.0f, 2.5f, 0, "below the lower end"},
        {355.0f, 2.0f, 1, "turned back once; upper end included"},
        {3.0f, 358.0f, 1, "turned back twice"},
        {0.5f, 0.0f, 1, "turned back once"},
    };
    for (const row &c : rows) {
        EXPECT_EQ(c.hit, is_collision(c.a, c.b, 7.0f))
            << "a " << c.a << " b " << c.b << ": " << c.note;
    }
}

// ---- the paddle bounce ---------------------------------------------------------------------

TEST_F(RollerTest, BounceAimsFromBeyondThePaddleAndLeavesTheBallWhereItWas) {
    roller &ball = add_ball({43.7f, 0.4f, 2.0f}, {1.0f, 0.0f, 0.0f});
    const float r = ball.r;
    const float theta = ball.theta;
    step_alive(16);
    // From the reference point (49, 0, 0) through the stored (43.7, 2): (-5.3, 2) over 5.3.
    EXPECT_TRUE(same_vec({-1.0f, 0.0f, 0.3773585557937622f}, ball.dir));
    EXPECT_TRUE(same_vec({43.7f, 0.4f, 2.0f}, ball.pos));
    EXPECT_TRUE(same_float(r, ball.r));
    EXPECT_TRUE(same_float(theta, ball.theta));
}

// The band is inclusive and formed in double: the float nearest 43.8 lies just outside it (in
// float arithmetic it would be inside), the float nearest 45.8 just inside.
TEST_F(RollerTest, BandEdgesAreTestedInDouble) {
    struct row {
        float x;
        bool bounces;
    };
    const row rows[] = {
        {43.79999923706055f, false},
        {43.80000305175781f, true},
        {45.79999923706055f, true},
        {45.80000305175781f, false},
    };
    for (const row &c : rows) {
        roller &ball = add_ball({c.x, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f});
        step_alive(0);
        EXPECT_TRUE(same_float(c.bounces ? -1.0f : 1.0f, ball.dir.x)) << "x " << c.x;
        EXPECT_TRUE(same_float(c.x, ball.pos.x)) << "x " << c.x;
    }
}

// asin(4 / 45) is about 5.1 degrees; widened by 40% the window reaches about 7.14 on each side.
// The paddle's angle is never wrapped, and the ball's measured angle runs the other way.
TEST_F(RollerTest, WindowIsWidenedAndCentredOnThePaddle) {
    struct row {
        float paddle_theta;
        float angle; // of the ball's point, the paddle's way
        bool bounces;
    };
    const row rows[] = {
        {0.0f, 6.0f, true},      {0.0f, -6.0f, true},     {0.0f, 8.0f, false},
        {0.0f, -8.0f, false},    {450.0f, 96.0f, true},   {450.0f, 84.0f, true},
        {450.0f, -84.0f, false}, {450.0f, -96.0f, false}, {-270.0f, 90.0f, true},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(::testing::Message() << "paddle " << c.paddle_theta << " ball " << c.angle);
        paddle().theta = c.paddle_theta;
        roller &ball = add_ball(sphere2cart(45.0f, c.angle, 0.0f), {1.0f, 0.0f, 0.0f});
        ball.pos.y = 0.4f;
        step_alive(0);
        const bool turned = !(ball.dir.x == 1.0f && ball.dir.z == 0.0f);
        EXPECT_EQ(c.bounces, turned);
    }
}

TEST_F(RollerTest, CommittedMoveStoresTheMeasuredPolarForm) {
    roller_create(20.0f, 30.0f, 5.5f, 1.0f, 0.0f, 0.0f);
    roller &ball = *field().rollers;
    step_alive(10);
    EXPECT_TRUE(same_vec({17.47050666809082f, 0.8500000238418579f, -10.0f}, ball.pos));
    EXPECT_TRUE(same_float(20.130043029785156f, ball.r));
    // The angle now runs the other way, as cart2sphere measures it.
    EXPECT_TRUE(same_float(-29.786529541015625f, ball.theta));
    EXPECT_TRUE(same_float(0.0f, ball.phi));
}

TEST_F(RollerTest, StartingBallSettlesThenBouncesStraightBackAfter587Ms) {
    build_starting_field();
    roller &ball = *field().rollers;
    for (int ms = 1; ms <= 586; ++ms) {
        step_alive(1);
        ASSERT_TRUE(same_vec({1.0f, 0.0f, 0.0f}, ball.dir)) << "at " << ms << " ms";
        if (ms == 40) {
            EXPECT_GT(ball.pos.y, 0.4f) << "still settling";
        }
        if (ms >= 41) {
            // Stops at the first step at or below its radius, without clamping.
            ASSERT_TRUE(same_float(0.3850005865097046f, ball.pos.y)) << "at " << ms << " ms";
        }
    }
    const vec3 before = ball.pos;
    EXPECT_TRUE(same_float(43.789642333984375f, before.x));

    step_alive(1);
    EXPECT_TRUE(same_vec({-1.0f, 0.0f, 0.0f}, ball.dir));
    EXPECT_TRUE(same_vec(before, ball.pos));

    step_alive(1);
    EXPECT_TRUE(same_float(43.77464294433594f, ball.pos.x));
}

TEST_F(RollerTest, ZeroVectorBounceReversesInsteadOfDividingByZero) {
    // Stored exactly on the reference point (49, 0, 0), heading back into the band.
    roller &ball = add_ball({49.0f, 0.4f, 0.0f}, {-1.0f, 0.0f, 0.5f});
    const float r = ball.r;
    const float theta = ball.theta;
    step_alive(250);
    EXPECT_TRUE(same_float(1.0f, ball.dir.x));
    EXPECT_TRUE(same_float(0.0f, ball.dir.y));
    EXPECT_TRUE(same_float(-0.5f, ball.dir.z));
    EXPECT_TRUE(same_float(49.0f, ball.pos.x));
    EXPECT_TRUE(same_float(0.0f, ball.pos.z));
    EXPECT_TRUE(same_float(r, ball.r));
    EXPECT_TRUE(same_float(theta, ball.theta));
    // Its stored r is beyond 47, so it sinks while it stays put.
    EXPECT_TRUE(same_float(-3.3499999046325684f, ball.pos.y));
}

// ---- falling away and the end ----------------------------------------------------------------

TEST_F(RollerTest, BallsPastTheRingFallAwayAndTheLastOneEndsTheProgram) {
    roller &inner = add_ball({46.5f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f});
    roller &outer = add_ball({47.5f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f});

    for (int ms = 1; ms <= 33; ++ms) {
        step_alive(1);
    }
    // Between 45.8 and 47 a ball rolls on outwards without falling.
    EXPECT_TRUE(same_float(0.4f, inner.pos.y));
    EXPECT_LT(outer.pos.y, 0.0f);
    step_alive(1);
    EXPECT_TRUE(same_float(0.3850000202655792f, inner.pos.y));

    for (int ms = 35; ms <= 2026; ++ms) {
        step_alive(1);
    }
    ASSERT_EQ(count(), 2u);
    step_alive(1); // 2027 ms: the outer ball sinks below -30
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(field().rollers, &inner);

    for (int ms = 2028; ms <= 2059; ++ms) {
        step_alive(1);
    }
    EXPECT_EQ(step_ending(1), play_ending::lost); // 2060 ms: the last ball goes
    EXPECT_EQ(field().rollers, nullptr);
}

TEST_F(RollerTest, RemovalLinksThePreviousBallToTheNext) {
    roller &last = add_ball({10.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.0f});
    add_ball({60.0f, -29.99f, 0.0f}, {0.0f, 0.0f, 0.0f}); // falls below -30 in this step
    roller &first = add_ball({-10.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.0f});
    step_alive(1);
    const std::vector<roller *> expected = {&first, &last};
    EXPECT_EQ(balls(), expected);
}

TEST_F(RollerTest, EmptyListEndsTheProgramAtOnce) {
    EXPECT_EQ(step_ending(5), play_ending::lost);
}

// The ball motion ends play and returns; with the real platform in place, nothing ends the
// process.
TEST_F(RollerTest, AnEmptyListEndsPlayAndReturnsOnTheRealPlatformToo) {
    fake_platform_remove();
    roller_update();
    EXPECT_EQ(g_game->ending, play_ending::lost);
}

// ---- the speed bonus and the clock ---------------------------------------------------------

TEST_F(RollerTest, SpeedBonusEndsAtTheFirstBallThatFindsItOver) {
    struct row {
        std::uint32_t clock;
        bool expires;
    };
    // Taken at 1000: at exactly 10000 ms later it still runs.
    const row rows[] = {{11000, false}, {11001, true}};
    for (const row &c : rows) {
        SCOPED_TRACE(::testing::Message() << "clock " << c.clock);
        release_game();
        SetUp();
        roller &second = add_ball({-10.0f, 0.4f, 5.0f}, {1.0f, 0.0f, 0.0f});
        roller &first = add_ball({10.0f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f});
        paddle().speed_tick = 1000.0f;
        g_clock.now = c.clock - 10;
        step_alive(10);
        EXPECT_TRUE(same_float(10.300000190734863f, first.pos.x)) << "0.03 units per ms";
        EXPECT_TRUE(
            same_float(c.expires ? -9.850000381469727f : -9.699999809265137f, second.pos.x));
        EXPECT_TRUE(same_float(c.expires ? -1.0f : 1000.0f, paddle().speed_tick));
    }
}

// The clock enters the expiry test unrounded: as a float 16787217 would be 16787216.
TEST_F(RollerTest, SpeedBonusExpiryUsesTheExactClock) {
    add_ball({10.0f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f});
    paddle().speed_tick = 16777216.0f;
    g_clock.now = 16787216;
    step_alive(0);
    EXPECT_TRUE(same_float(16777216.0f, paddle().speed_tick));
    step_alive(1);
    EXPECT_TRUE(same_float(-1.0f, paddle().speed_tick));
}

TEST_F(RollerTest, SinkingUsesTheBallsOwnSpeedEvenUnderTheBonus) {
    roller &ball = add_ball({10.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    paddle().speed_tick = 0.0f;
    g_clock.now = 100;
    step_alive(10);
    EXPECT_TRUE(same_float(10.300000190734863f, ball.pos.x));
    EXPECT_TRUE(same_float(0.8500000238418579f, ball.pos.y));
}

// Each coordinate and the sinking read the clock anew: with a clock that ticks on every
// reading, x, y, z and the sinking see 10, 11, 12 and 13 ms (one later each with the bonus on,
// whose expiry test reads first). Each product dir * s is rounded before dt multiplies it.
TEST_F(RollerTest, EveryCoordinateReadsTheClockAnew) {
    struct row {
        bool bonus;
        std::uint64_t readings;
        vec3 pos;
    };
    const row rows[] = {
        {false, 4, {10.135000228881836f, 0.8050000071525574f, 0.12399999797344208f}},
        {true, 5, {10.29699993133545f, 0.7900000214576721f, -0.022999996319413185f}},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.bonus ? "speed bonus on" : "speed bonus off");
        release_game();
        SetUp();
        roller &ball = add_ball({10.0f, 1.0f, 0.25f}, {0.9f, 0.0f, -0.7f});
        if (c.bonus) {
            paddle().speed_tick = 5.0f;
        }
        g_game->last_tick = 0;
        g_clock.now = 10;
        g_clock.step = 1;
        g_clock.readings = 0;
        roller_update();
        EXPECT_EQ(c.readings, g_clock.readings);
        EXPECT_TRUE(same_vec(c.pos, ball.pos));
    }
}

// ---- the limit on live balls ---------------------------------------------------------------

TEST_F(RollerTest, NoMoreThan4096BallsAndRemovalMakesRoomAgain) {
    for (int i = 0; i < kBallLimit; ++i) {
        roller_create(10.0f, static_cast<float>(i), 0.0f, 0.0f, 0.0f, 0.0f);
    }
    ASSERT_EQ(count(), 4096u);
    roller *const head = field().rollers;
    EXPECT_TRUE(same_float(4095.0f, head->theta)) << "the 4096th ball was still made";

    roller_create(20.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(field().rollers, head);
    EXPECT_EQ(count(), 4096u);

    // One ball falls out of the field; the next creation takes its place.
    head->pos = {60.0f, -29.99f, 0.0f};
    head->r = 60.0f;
    step_alive(1);
    ASSERT_EQ(count(), 4095u);
    roller_create(20.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(count(), 4096u);
    EXPECT_TRUE(same_float(20.0f, field().rollers->r));
    roller_create(20.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(count(), 4096u);
    EXPECT_TRUE(same_float(1.0f, field().rollers->theta));
}

} // namespace
} // namespace cirkulon::testing
