// bonus_test.cpp: the bonuses: timers from the clock, the paddle sizes and the split of balls.
#include "rules/bonus.hpp"

#include "game_fixture.hpp"
#include "play/game_pass.hpp"
#include "play/input.hpp"
#include "rules/happenings.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include "float_match.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

// The copy's direction: 0.1 off in x and z, taken in double and rounded.
float split_offset(float d) {
    return static_cast<float>(static_cast<double>(d) - 0.1);
}

// What a ball holds, without its link.
struct ball_state {
    float speed, radius, r, theta, phi;
    vec3 pos, dir;
};

ball_state state_of(const roller &ball) {
    return {ball.speed, ball.radius, ball.r, ball.theta, ball.phi, ball.pos, ball.dir};
}

// Every value of the ball but its position, to the bit.
void expect_same_motion(const ball_state &expected, const roller &actual) {
    EXPECT_TRUE(same_float(expected.speed, actual.speed));
    EXPECT_TRUE(same_float(expected.radius, actual.radius));
    EXPECT_TRUE(same_float(expected.r, actual.r));
    EXPECT_TRUE(same_float(expected.theta, actual.theta));
    EXPECT_TRUE(same_float(expected.phi, actual.phi));
    EXPECT_TRUE(same_vec(expected.dir, actual.dir));
}

void expect_same(const ball_state &expected, const roller &actual) {
    expect_same_motion(expected, actual);
    EXPECT_TRUE(same_vec(expected.pos, actual.pos));
}

// The fields a copy takes from its source; its position is checked separately, because it goes
// through the polar round trip.
ball_state copy_of(const ball_state &source) {
    return {0.015f,
            0.4f,
            source.r,
            -source.theta,
            source.phi,
            {},
            {split_offset(source.dir.x), source.dir.y, split_offset(source.dir.z)}};
}

void expect_copy(const ball_state &source, const roller &copy, float x, float z) {
    expect_same_motion(copy_of(source), copy);
    EXPECT_NEAR(x, copy.pos.x, 1e-4);
    EXPECT_TRUE(same_float(1.0f, copy.pos.y)) << "a new ball starts at height 1";
    EXPECT_NEAR(z, copy.pos.z, 1e-4);
}

class BonusTest : public GameTest {
  protected:
    // Balls that have moved: their theta is the angle cart2sphere measured.
    std::vector<ball_state> add_moved_balls() {
        add_ball({40.0f, 0.4f, -3.0f}, {-1.0f, 0.0f, 0.5f});
        add_ball({-12.5f, 0.4f, 20.0f}, {0.25f, 0.0f, -1.0f});
        // 0.1 taken as a float would leave this copy's x at 0 instead of about 1.5e-9.
        add_ball({3.0f, 0.4f, 7.0f}, {0.1f, 0.0f, 1.0f});
        std::vector<ball_state> states;
        for (const roller *ball : balls()) {
            states.push_back(state_of(*ball));
        }
        return states;
    }

    // One pass of the balls with no time elapsed: each ball's position is committed as it is.
    void commit_in_place() {
        g_game->last_tick = g_clock.now;
        roller_update();
    }
};

// ---- the timed bonuses ---------------------------------------------------------------------

TEST_F(BonusTest, TimedBonusesStoreTheClockAsAFloat) {
    struct operation {
        const char *name;
        void (*start)();
        float player::*timer;
        float width; // what the bonus leaves as the half-width
    };
    const operation operations[] = {
        {"transverser", bonus_transverser, &player::transverser_tick, 4.0f},
        {"speed", bonus_speed, &player::speed_tick, 4.0f},
        {"inverser", bonus_inverser, &player::inverser_tick, 4.0f},
        {"bigger", bonus_bigger, &player::size_tick, 8.0f},
        {"smaller", bonus_smaller, &player::size_tick, 2.0f},
    };
    float player::*const timers[] = {&player::transverser_tick, &player::speed_tick,
                                     &player::spare_tick, &player::inverser_tick,
                                     &player::size_tick};
    struct reading {
        std::uint32_t clock;
        float stored;
    };
    // Above 2^24 ms the clock is rounded to the nearest float, ties to even.
    const reading readings[] = {{123457u, 123457.0f},
                                {16777217u, 16777216.0f},
                                {16777219u, 16777220.0f},
                                {33554435u, 33554436.0f},
                                {4294967295u, 4294967296.0f}};

    for (const operation &op : operations) {
        for (const reading &c : readings) {
            SCOPED_TRACE(::testing::Message() << op.name << " at " << c.clock);
            release_game();
            SetUp();
            g_clock.now = c.clock;
            op.start();
            EXPECT_EQ(1u, g_clock.readings);
            EXPECT_TRUE(same_float(c.stored, paddle().*op.timer));
            for (float player::*timer : timers) {
                if (timer != op.timer) {
                    EXPECT_TRUE(same_float(-1.0f, paddle().*timer));
                }
            }
            EXPECT_TRUE(same_float(op.width, paddle().width));
            EXPECT_TRUE(same_float(4.0f, paddle().base_width));
        }
    }
}

TEST_F(BonusTest, SizeBonusesShareOneTimerAndStartFromTheBaseWidth) {
    g_clock.now = 1000;
    bonus_bigger();
    g_clock.now = 4000;
    bonus_bigger();
    EXPECT_TRUE(same_float(8.0f, paddle().width)) << "not cumulative";
    EXPECT_TRUE(same_float(4000.0f, paddle().size_tick));

    g_clock.now = 6000;
    bonus_smaller();
    EXPECT_TRUE(same_float(2.0f, paddle().width)) << "switches at once";
    EXPECT_TRUE(same_float(6000.0f, paddle().size_tick));

    // The shared timer runs its full limit from the last press, whichever size it was.
    g_clock.now = 16000;
    player_update(0);
    EXPECT_TRUE(same_float(2.0f, paddle().width));
    g_clock.now = 16001;
    player_update(0);
    EXPECT_TRUE(same_float(4.0f, paddle().width));
    EXPECT_TRUE(same_float(-1.0f, paddle().size_tick));

    // From base_width, never from the current width.
    paddle().base_width = 5.0f;
    paddle().width = 8.0f;
    bonus_smaller();
    EXPECT_TRUE(same_float(3.0f, paddle().width));
    bonus_bigger();
    EXPECT_TRUE(same_float(9.0f, paddle().width));
}

// ---- the split -----------------------------------------------------------------------------

TEST_F(BonusTest, SplitCopiesEachBallToTheHeadInReverseOrder) {
    const std::vector<ball_state> sources = add_moved_balls();
    const std::vector<roller *> before = balls();
    bonus_split();
    const std::vector<roller *> after = balls();
    ASSERT_EQ(after.size(), 6u);

    // The copy of the last ball walked is the new head; the old list follows unchanged.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(::testing::Message() << "source " << i);
        const ball_state &source = sources[i];
        expect_copy(source, *after[2 - i], source.pos.x, source.pos.z);
        EXPECT_EQ(before[i], after[3 + i]);
        expect_same(source, *after[3 + i]);
    }
    EXPECT_EQ(after[5]->next, nullptr);
}

TEST_F(BonusTest, SplitOfABallAtRestAfterAMove) {
    // Given the paddle's sense first, as if just created there: the move measures it anew.
    roller &ball = add_ball({40.0f, 0.4f, -3.0f}, {-1.0f, 0.0f, 0.5f});
    ball.theta = -ball.theta;
    commit_in_place();
    const ball_state source = state_of(*field().rollers);
    roller *const old = field().rollers;

    bonus_split();
    ASSERT_EQ(balls().size(), 2u);
    const roller &copy = *field().rollers;
    EXPECT_EQ(copy.next, old);
    EXPECT_NEAR(40.0f, copy.pos.x, 1e-5);
    EXPECT_TRUE(same_float(1.0f, copy.pos.y));
    EXPECT_NEAR(-3.0f, copy.pos.z, 1e-5);
    EXPECT_TRUE(same_float(-1.1f, copy.dir.x));
    EXPECT_TRUE(same_float(0.0f, copy.dir.y));
    EXPECT_TRUE(same_float(0.4f, copy.dir.z));
    expect_same(source, *old);
}

TEST_F(BonusTest, SplitOfANeverMovedBallLandsOnTheMirrorPoint) {
    roller_create(20.0f, 30.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    const roller &source = *field().rollers;
    ASSERT_TRUE(same_float(-10.0f, source.pos.z));

    bonus_split();
    const roller &copy = *field().rollers;
    EXPECT_TRUE(same_float(source.pos.x, copy.pos.x));
    EXPECT_TRUE(same_float(10.0f, copy.pos.z));
    EXPECT_TRUE(same_float(-30.0f, copy.theta));
    EXPECT_TRUE(same_float(30.0f, source.theta));
}

// Two presses of D handled in one drain, before any step: the first split's copies have not
// moved, so the second split mirrors them.
TEST_F(BonusTest, TwoSplitsInOneDrainGiveFourTimesTheBalls) {
    const std::vector<ball_state> originals = add_moved_balls();
    g_events.push_back(key_down(SDLK_d));
    g_events.push_back(key_down(SDLK_d));
    input_update();

    const std::vector<roller *> after = balls();
    ASSERT_EQ(after.size(), 12u);
    // Head first: copies of the originals (last first), copies of the first copies (first
    // first), the first copies (last first), the originals.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(::testing::Message() << "original " << i);
        const ball_state &o = originals[i];
        const ball_state first_copy = copy_of(o);
        expect_copy(o, *after[2 - i], o.pos.x, o.pos.z);
        expect_copy(first_copy, *after[3 + i], o.pos.x, -o.pos.z);
        expect_copy(o, *after[8 - i], o.pos.x, o.pos.z);
        expect_same(o, *after[9 + i]);
    }
}

TEST_F(BonusTest, SplitStopsAtTheBallLimit) {
    constexpr int kBefore = 2100;
    constexpr int kRoom = kBallLimit - kBefore;
    for (int i = 0; i < kBefore; ++i) {
        add_ball({10.0f, 0.4f, static_cast<float>(i) / 100.0f},
                 {static_cast<float>(i), 0.0f, 1.0f});
    }
    std::vector<ball_state> sources;
    for (const roller *ball : balls()) {
        sources.push_back(state_of(*ball));
    }

    bonus_split();
    const std::vector<roller *> after = balls();
    ASSERT_EQ(after.size(), static_cast<std::size_t>(kBallLimit));
    // Only the first balls walked found room; every source is left as it was.
    for (int k = 0; k < kRoom; ++k) {
        const ball_state &source = sources[static_cast<std::size_t>(kRoom - 1 - k)];
        ASSERT_TRUE(
            same_float(split_offset(source.dir.x), after[static_cast<std::size_t>(k)]->dir.x))
            << "copy " << k;
    }
    for (int j = 0; j < kBefore; ++j) {
        SCOPED_TRACE(::testing::Message() << "source " << j);
        expect_same(sources[static_cast<std::size_t>(j)],
                    *after[static_cast<std::size_t>(kRoom + j)]);
    }

    // At the limit a split adds nothing and changes nothing.
    bonus_split();
    const std::vector<roller *> full = balls();
    EXPECT_EQ(after, full);
    EXPECT_TRUE(same_float(-sources[kRoom - 1].theta, full[0]->theta));
    expect_same(sources[0], *full[static_cast<std::size_t>(kRoom)]);
}

// ---- the clock's wrap -------------------------------------------------------------------------

// After 2^32 ms the clock wraps to 0. A bonus taken before the wrap counts its time on across it,
// as a step's elapsed time does; without a wrap every result is the plain double difference.
TEST_F(BonusTest, TimersCountOnAcrossTheClocksWrap) {
    struct row {
        std::uint32_t taken; // the clock when the bonus was taken
        std::uint32_t clock; // the reading that tests it
        double limit;
        bool expired;
    };
    const row rows[] = {
        // In the last 128 ms before the wrap the timer holds 2^32, which the wrapped clock
        // reaches at 0: 60 ms after the wrap the bonus has run 60 ms, not minus 2^32.
        {4294967200u, 60u, 10000.0, false},
        {4294967200u, 10000u, 10000.0, false},
        {4294967200u, 10001u, 10000.0, true},
        {4294967200u, 5001u, 5000.0, true},
        {4294967200u, 0u, 10000.0, false},
        // 4294960000 is held as 4294960128 (ties to even): 7168 ms of it are left at the wrap.
        {4294960000u, 2832u, 10000.0, false},
        {4294960000u, 2833u, 10000.0, true},
        // Before the wrap the rounding can put the timer up to 128 ms ahead of the clock: that
        // is no wrap, the bonus has only just started.
        {4294967200u, 4294967295u, 10000.0, false},
        {4294967168u, 4294967168u, 10000.0, false},
        // A pass-through left untouched for 38 days, across the wrap, is long over.
        {2000000000u, 1000000000u, 5000.0, true},
    };
    for (const row &r : rows) {
        const float timer = static_cast<float>(r.taken);
        EXPECT_EQ(r.expired, bonus_expired(timer, r.clock, r.limit))
            << "taken at " << r.taken << ", tested at " << r.clock << ", limit " << r.limit;
    }

    // Where the clock has not wrapped since the bonus was taken, the result is the plain
    // difference's, to the bit, wherever the moment of expiry falls.
    const std::uint32_t takes[] = {0u,          1000u,       16777217u,   16777219u,
                                   2147483647u, 2147483648u, 4294957296u, 4294967040u,
                                   4294967167u, 4294967168u, 4294967295u};
    const std::uint32_t waits[] = {0u,     1u,     127u,   128u,       129u,   4999u,
                                   5000u,  5001u,  5128u,  9999u,      10000u, 10001u,
                                   10127u, 10128u, 10129u, 2147483648u};
    for (const std::uint32_t taken : takes) {
        for (const std::uint32_t wait : waits) {
            if (wait > 4294967295u - taken) {
                continue; // that reading would come after the wrap
            }
            const std::uint32_t clock = taken + wait;
            const float timer = static_cast<float>(taken);
            for (const double limit : {kTransverserLimitMs, kSpeedLimitMs}) {
                EXPECT_EQ(static_cast<double>(clock) - static_cast<double>(timer) > limit,
                          bonus_expired(timer, clock, limit))
                    << "taken at " << taken << ", tested at " << clock << ", limit " << limit;
            }
        }
    }
}

// Every timed bonus taken just before the wrap ends where its test finds it over after it.
TEST_F(BonusTest, BonusesTakenJustBeforeTheWrapEndAfterIt) {
    add_brick(20.0f, 0.0f);
    add_ball({20.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f}); // on the brick: a touch every pass
    g_clock.now = 4294967200u;
    bonus_transverser();
    bonus_speed();
    bonus_inverser();
    bonus_bigger();
    ASSERT_TRUE(same_float(4294967296.0f, paddle().inverser_tick));

    // 10000 ms after the timers' 2^32: the three 10 s bonuses still run, the pass-through's
    // touch found its 5 s over.
    g_game->last_tick = 9990u;
    g_clock.now = 10000u;
    physics_update();
    EXPECT_TRUE(same_float(-1.0f, paddle().transverser_tick));
    EXPECT_TRUE(same_float(4294967296.0f, paddle().speed_tick));
    EXPECT_TRUE(same_float(4294967296.0f, paddle().inverser_tick));
    EXPECT_TRUE(same_float(4294967296.0f, paddle().size_tick));
    EXPECT_TRUE(same_float(8.0f, paddle().width));

    g_clock.now = 10001u;
    physics_update();
    EXPECT_TRUE(same_float(-1.0f, paddle().speed_tick));
    EXPECT_TRUE(same_float(-1.0f, paddle().inverser_tick));
    EXPECT_TRUE(same_float(-1.0f, paddle().size_tick));
    EXPECT_TRUE(same_float(4.0f, paddle().width));
}

// ---- the status of the running bonuses ------------------------------------------------------

// The status as words, so that a failure shows it whole: "speed 4000, smaller 10000".
std::string described(const bonus_status &status) {
    std::string text;
    for (std::size_t i = 0; i < status.count; ++i) {
        static const char *const names[] = {"transverser", "speed", "inverser", "bigger",
                                            "smaller"};
        const bonus_left &entry = status.running[i];
        const auto whole = static_cast<std::int64_t>(entry.ms);
        text += (i == 0 ? "" : ", ") + std::string(names[static_cast<int>(entry.bonus)]) + " " +
                std::to_string(whole) + (static_cast<double>(whole) == entry.ms ? "" : "+");
    }
    return text.empty() ? "none" : text;
}

// Passes of the game's loop on the fake clock, each with the keys tapped in its input, and the
// status taken after each as the frame takes it. Every time is worked out from the timers' rules
// by hand: a bonus runs its limit from the clock it was taken at, and the status counts from the
// last step's clock. The ball rests away from any brick, so play goes on and no touch ends the
// pass-through.
TEST_F(BonusTest, TheStatusFollowsEachBonusToItsEnd) {
    add_ball({10.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.0f});
    g_game->last_tick = 990;
    struct pass_row {
        std::uint32_t clock;
        std::initializer_list<SDLKey> taps; // pressed and let go in this pass's input
        const char *status;
        const char *why;
    };
    const pass_row rows[] = {
        {1000, {SDLK_f}, "transverser 5000", "F: the pass-through's 5 s"},
        {2000, {SDLK_g}, "transverser 4000, speed 10000", "G a second later"},
        {3000,
         {SDLK_h, SDLK_UP},
         "transverser 3000, speed 9000, inverser 10000, bigger 10000",
         "H and Up: all four run"},
        {6000,
         {},
         "transverser 0, speed 6000, inverser 7000, bigger 7000",
         "exactly 5000 ms: the pass-through is not over yet"},
        {6001,
         {},
         "speed 5999, inverser 6999, bigger 6999",
         "5001 ms: over, though its timer lingers until a touch"},
        {8000,
         {SDLK_DOWN},
         "speed 4000, inverser 5000, smaller 10000",
         "Down: the size's shared timer starts again, smaller"},
        {9000,
         {SDLK_p},
         "speed 4000, inverser 5000, smaller 10000",
         "P: no step, the last step's clock stands at 8000"},
        {40000, {}, "speed 4000, inverser 5000, smaller 10000", "31 s paused: nothing moves"},
        {40000,
         {SDLK_p},
         "speed 3000, inverser 4000, smaller 9000",
         "going on: the timers moved by 31000 ms, then the step counted the 1000 ms before the "
         "pause"},
        {43000, {}, "speed 0, inverser 1000, smaller 6000", "speed at its last millisecond"},
        {43001, {}, "inverser 999, smaller 5999", "speed over, its timer cleared by the ball"},
        {44000, {}, "inverser 0, smaller 5000", "inversion at its last millisecond"},
        {44001, {}, "smaller 4999", "inversion over"},
        {49000, {}, "smaller 0", "the size at its last millisecond"},
        {49001, {}, "none", "every bonus over"},
    };
    for (const pass_row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "at " << row.clock << ": " << row.why);
        g_clock.now = row.clock;
        for (const SDLKey key : row.taps) {
            g_events.push_back(key_down(key));
            g_events.push_back(key_up(key));
        }
        ASSERT_EQ(game_update(), play_ending::none);
        const std::uint64_t readings = g_clock.readings;
        EXPECT_EQ(described(bonus_status_of(*g_game)), row.status);
        EXPECT_EQ(g_clock.readings, readings) << "the status reads no clock";
    }
    // The pass-through's timer is still set, moved on by the pause: only a touch clears it.
    EXPECT_TRUE(same_float(32000.0f, paddle().transverser_tick));
    EXPECT_TRUE(same_float(-1.0f, paddle().size_tick));
    EXPECT_TRUE(same_float(4.0f, paddle().width));
}

// The status straight from timers and a last step's clock, where rounding and the wrap decide.
TEST_F(BonusTest, TheStatusCountsAsTheExpiryTestDoes) {
    struct row {
        float player::*timer;
        float width;
        float taken; // the timer's value
        std::uint32_t last_tick;
        const char *status;
    };
    const row rows[] = {
        // The size bonus is bigger or smaller by the paddle's width against its base width.
        {&player::size_tick, 8.0f, 1000.0f, 1500, "bigger 9500"},
        {&player::size_tick, 2.0f, 1000.0f, 1500, "smaller 9500"},
        // Above 2^24 ms the clock enters exactly, against the rounded timer: 16777217 was
        // stored as 16777216, so a millisecond more has passed.
        {&player::speed_tick, 4.0f, 16777216.0f, 16777217 + 5000, "speed 4999"},
        // A timer rounded up past the clock has its whole limit, not more.
        {&player::inverser_tick, 4.0f, 4294967296.0f, 4294967200u, "inverser 10000"},
        // Taken 96 ms before the wrap (held as 2^32), 60 ms after it: 60 ms have passed.
        {&player::inverser_tick, 4.0f, 4294967296.0f, 60, "inverser 9940"},
        {&player::transverser_tick, 4.0f, 4294967296.0f, 5000, "transverser 0"},
        {&player::transverser_tick, 4.0f, 4294967296.0f, 5001, "none"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(::testing::Message() << "timer " << r.taken << ", last step " << r.last_tick);
        paddle().*r.timer = r.taken;
        paddle().width = r.width;
        g_game->last_tick = r.last_tick;
        EXPECT_EQ(described(bonus_status_of(*g_game)), r.status);
        paddle().*r.timer = kBonusOff;
    }
}

} // namespace
} // namespace cirkulon::testing
