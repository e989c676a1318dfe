// bricker_test.cpp: brick creation, the sink/stand/fall/remove cycle, hits, bounces, counting.
#include "game_fixture.hpp"

#include "rules/bonus.hpp"

#include "failing_allocation.hpp"
#include "float_match.hpp"
#include "record_match.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace cirkulon::testing {
namespace {

// The centre of a brick at r 12, angle 30: (12 cos 30, 0, -12 sin 30) in float radians.
constexpr float kCentreX = 10.392304420471191f;
constexpr float kCentreZ = -6.0f;

// A step of the brick update that measures dt ms since the previous one.
void step_bricks(std::uint32_t dt) {
    g_game->last_tick = g_clock.now;
    g_clock.now += dt;
    bricker_update();
}

// A step at a given clock that measures no time, so falling bricks stay where they are.
void step_bricks_at(std::uint32_t now) {
    g_clock.now = now;
    g_game->last_tick = now;
    bricker_update();
}

class Bricks : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        field().remaining = 150;
    }

    // A ball that overlaps nothing and heads along +z, so any bounce shows in its direction.
    roller &add_idle_ball() { return add_ball({200.0f, 0.4f, 200.0f}, {0.0f, 0.0f, 1.0f}); }
};

TEST_F(Bricks, AnOrdinaryBrickTakesItsArgumentsAndFourDraws) {
    const std::vector<int> draws = draws_after_seed(7, 5);

    bricker_create(12.0f, 30.0f, 3.0f, 0.75f, 1.5f);
    EXPECT_EQ(field_random_draw(g_game->random), draws[4]); // red, green, blue, height and no more

    ASSERT_EQ(bricks().size(), 1u);
    const bricker &brick = *field().brickers;
    EXPECT_EQ(brick.next, nullptr);
    // phi is stored but plays no part in the plane point.
    EXPECT_TRUE(same_record(new_brick({kCentreX, static_cast<float>(draws[3] % 10 + 20), kCentreZ},
                                      12.0f, 30.0f, 3.0f,
                                      {static_cast<float>(draws[0] % 1000) / 1000.0f + 0.5f,
                                       static_cast<float>(draws[1] % 1000) / 1000.0f + 0.5f,
                                       static_cast<float>(draws[2] % 1000) / 1000.0f + 0.5f},
                                      0.75f, 1.5f, false),
                            brick));

    bricker_create(5.0f, 0.0f, 0.0f, 0.5f, 1.0f);
    ASSERT_EQ(bricks().size(), 2u);
    EXPECT_EQ(field().brickers->next, &brick); // pushed at the head
}

TEST_F(Bricks, TheMotherBrickIsRedStandsInThePlaneAndDrawsNothing) {
    field_random_seed(g_game->random, 7);
    const int first_draw = field_random_draw(g_game->random);

    bricker &other = add_brick(10.0f, 0.0f);
    field_random_seed(g_game->random, 7);
    bricker_mother_create(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(field_random_draw(g_game->random), first_draw);

    const bricker &mother = *field().brickers;
    EXPECT_EQ(mother.next, &other);
    // Red, and at the centre: sin(-0) * 0 is -0.
    EXPECT_TRUE(same_record(
        new_brick({0.0f, 0.0f, -0.0f}, 0.0f, 0.0f, 0.0f, {1.0f, 0.0f, 0.0f}, 1.0f, 4.0f, true),
        mother));

    // Away from the centre it still sits at height 0 on its plane point.
    bricker_mother_create(3.0f, 90.0f, 0.0f);
    EXPECT_TRUE(same_vec({-1.3113417196564114e-07f, 0.0f, -3.0f}, field().brickers->pos));
}

// A brick that cannot be allocated has made its colour draws but not its height draw.
TEST_F(Bricks, ABrickThatCannotBeAllocatedIsLeftOutAfterItsColourDraws) {
    const std::vector<int> draws = draws_after_seed(7, 4);

    bricker &kept = add_brick(10.0f, 0.0f);
    field_random_seed(g_game->random, 7);
    fail_nth_allocation(1);
    bricker_create(12.0f, 30.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(field_random_draw(g_game->random), draws[3]);
    EXPECT_EQ(bricks(), std::vector<bricker *>{&kept});

    field_random_seed(g_game->random, 7);
    fail_nth_allocation(1);
    bricker_mother_create(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(field_random_draw(g_game->random), draws[0]);
    EXPECT_EQ(bricks(), std::vector<bricker *>{&kept});
}

// One step of 100 ms with a ball resting on the brick. A ball beside the centre in x bounces to
// (1, 0, 0); one that is not tested keeps heading along +z.
TEST_F(Bricks, EachStateSinksStandsOrFallsAsItShould) {
    const float just_above_halo = std::nextafter(1.0f, 2.0f);
    const float just_beyond_ring = std::nextafter(47.0f, 48.0f);
    struct row {
        const char *state;
        float ring; // the paddle's r
        float r;
        float y;
        std::uint8_t is_hit;
        float expected_y;
        bool counted;
    };
    // A fall of 100 ms is 100 * 0.015f = 1.4999999664723873 units.
    const row rows[] = {
        {"sinking", 45.0f, 10.0f, 25.0f, 0, 23.5f, false},
        {"sinking just above the halo", 45.0f, 10.0f, just_above_halo, 0, -0.49999985098838806f,
         false},
        {"sinking stops below the halo", 45.0f, 10.0f, 2.0f, 0, 0.5000000596046448f, false},
        {"standing exactly at the halo", 45.0f, 10.0f, 1.0f, 0, 1.0f, true},
        {"standing below the halo", 45.0f, 10.0f, 0.5f, 0, 0.5f, true},
        {"falling once hit", 45.0f, 10.0f, 1.0f, 1, -0.4999999701976776f, false},
        {"standing on the edge, r 47", 45.0f, 47.0f, 1.0f, 0, 1.0f, true},
        {"beyond r 47", 45.0f, just_beyond_ring, 1.0f, 0, -0.4999999701976776f, false},
        {"standing within a paddle at 30", 30.0f, 32.0f, 1.0f, 0, 1.0f, true},
        {"beyond a paddle at 30", 30.0f, 33.0f, 1.0f, 0, -0.4999999701976776f, false},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.state);
        TearDown();
        SetUp();
        paddle().r = c.ring;
        bricker &brick = add_brick(c.r, 0.0f);
        brick.pos.y = c.y;
        brick.is_hit = c.is_hit;
        roller &ball = add_ball({brick.pos.x + 0.5f, 0.4f, brick.pos.z}, {0.0f, 0.0f, 1.0f});

        step_bricks(100);

        EXPECT_TRUE(same_float(c.expected_y, brick.pos.y));
        EXPECT_EQ(brick.is_hit, c.is_hit != 0 || c.counted ? 1 : 0);
        EXPECT_EQ(field().remaining, c.counted ? 149 : 150);
        EXPECT_EQ(g_game->score, c.counted ? 20 : 0);
        EXPECT_TRUE(
            same_vec(c.counted ? vec3{1.0f, 0.0f, 0.0f} : vec3{0.0f, 0.0f, 1.0f}, ball.dir));
    }
}

TEST_F(Bricks, EveryMovingBrickReadsTheClockAnew) {
    bricker &tail = add_brick(10.0f, 0.0f);
    bricker &head = add_brick(20.0f, 0.0f);
    tail.pos.y = 25.0f;
    head.pos.y = 25.0f;
    g_clock.step = 10;

    step_bricks(100); // the head sees 100 ms, the tail 110 ms

    EXPECT_TRUE(same_float(23.5f, head.pos.y));
    EXPECT_TRUE(same_float(23.350000381469727f, tail.pos.y));
}

// Three bricks, some of which drop below -30 in this step; the rest must stay linked in order.
TEST_F(Bricks, ARemovedBrickIsUnlinkedWhereverItSits) {
    struct row {
        bool removed[3]; // head, middle, tail
    };
    const row rows[] = {
        {{true, false, false}}, {{false, true, false}},  {{false, false, true}},
        {{true, true, false}},  {{false, true, true}},   {{true, false, true}},
        {{true, true, true}},   {{false, false, false}},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "removed " << c.removed[0] << c.removed[1] << c.removed[2]);
        TearDown();
        SetUp();
        add_brick(10.0f, 0.0f);
        add_brick(15.0f, 0.0f);
        add_brick(20.0f, 0.0f);
        const std::vector<bricker *> before = bricks();
        std::vector<bricker *> kept;
        for (int i = 0; i < 3; ++i) {
            before[i]->is_hit = 1;
            before[i]->pos.y = c.removed[i] ? -29.0f : 0.0f;
            if (!c.removed[i]) {
                kept.push_back(before[i]);
            }
        }

        step_bricks(100); // -29 falls to -30.5, 0 to -1.5

        EXPECT_EQ(bricks(), kept);
        for (const bricker *brick : kept) {
            EXPECT_TRUE(same_float(-1.5f, brick->pos.y));
        }
    }
}

TEST_F(Bricks, RemovalNeedsAHeightStrictlyBelowMinus30) {
    bricker &brick = add_brick(10.0f, 0.0f);
    brick.is_hit = 1;
    brick.pos.y = -28.5f;
    step_bricks(100);
    EXPECT_TRUE(same_float(-30.0f, brick.pos.y));
    EXPECT_EQ(bricks().size(), 1u);
    step_bricks(100);
    EXPECT_TRUE(bricks().empty());

    // Removal follows whichever branch ran: a standing brick far below goes too, after its test.
    bricker &deep = add_brick(10.0f, 0.0f);
    deep.pos.y = -31.0f;
    roller &ball = add_ball({10.5f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f});
    step_bricks(0);
    EXPECT_TRUE(bricks().empty());
    EXPECT_EQ(field().remaining, 149);
    EXPECT_TRUE(same_vec({1.0f, 0.0f, 0.0f}, ball.dir));
}

// Made from the unseeded generator its height is 20 + 5. It never stops at its halo: falling
// 1.5 a step, with a ball on it all the way, it is gone after 37 steps (25 - 37 * 1.5 < -30).
TEST_F(Bricks, ABrickBeyondThePaddleRingSinksThroughAndIsNeverCounted) {
    field_random_seed(g_game->random, 1);
    bricker_create(48.0f, 0.0f, 0.0f, 0.5f, 1.0f);
    ASSERT_TRUE(same_float(25.0f, field().brickers->pos.y));
    roller &ball = add_ball({48.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f});

    int steps = 0;
    while (!bricks().empty() && steps < 100) {
        step_bricks(100);
        ++steps;
    }
    EXPECT_EQ(steps, 37);
    EXPECT_EQ(field().remaining, 150);
    EXPECT_EQ(g_game->score, 0);
    EXPECT_TRUE(same_vec({0.0f, 0.0f, 1.0f}, ball.dir));
}

TEST_F(Bricks, EmptyListsChangeNothing) {
    add_idle_ball();
    step_bricks(100);
    EXPECT_TRUE(bricks().empty());
    EXPECT_EQ(balls().size(), 1u);
    EXPECT_EQ(field().remaining, 150);

    TearDown();
    SetUp();
    bricker &brick = add_brick(10.0f, 0.0f);
    step_bricks(100);
    EXPECT_TRUE(same_float(1.0f, brick.pos.y));
    EXPECT_EQ(brick.is_hit, 0);
    EXPECT_EQ(field().remaining, 150);
}

struct hit_case {
    float dx, dz; // ball minus brick centre
    float ball_y; // heights play no part
    float brick_y;
    bool hit;
};

// Places a ball at the offset from the brick's plane point and runs one step without time.
void check_hit_table(bricker &brick, const hit_case &c) {
    SCOPED_TRACE(::testing::Message() << "offset (" << c.dx << ", " << c.dz << ") ball y "
                                      << c.ball_y << " brick y " << c.brick_y);
    brick.pos.y = c.brick_y;
    const float centre_x = brick.pos.x;
    const float centre_z = brick.pos.z;
    roller &ball = *g_game->map->rollers;
    ball.pos = {centre_x + c.dx, c.ball_y, centre_z + c.dz};
    ball.dir = {0.25f, 0.0f, 0.25f};

    step_bricks(0);

    EXPECT_EQ(brick.is_hit, c.hit ? 1 : 0);
    EXPECT_EQ(g_game->map->remaining, c.hit ? 149 : 150);
    // A hit turns the ball: the larger part of its new direction is 1 in size.
    const float larger = std::fmax(std::fabs(ball.dir.x), std::fabs(ball.dir.z));
    EXPECT_EQ(larger, c.hit ? 1.0f : 0.25f);
}

TEST_F(Bricks, AnOrdinaryBrickIsHitInsideATruncatedSquareOfHalfWidthTwo) {
    const hit_case rows[] = {
        {1.99f, 0.0f, 0.4f, 1.0f, true},
        {-1.99f, 0.0f, 0.4f, 1.0f, true},
        {2.0f, 0.0f, 0.4f, 1.0f, false},
        {-2.0f, 0.0f, 0.4f, 1.0f, false},
        {0.0f, 1.99f, 0.4f, 1.0f, true},
        {0.0f, -1.99f, 0.4f, 1.0f, true},
        {0.0f, 2.0f, 0.4f, 1.0f, false},
        {0.0f, -2.0f, 0.4f, 1.0f, false},
        // A square, not a circle: its corners hit.
        {1.99f, 1.99f, 0.4f, 1.0f, true},
        {-1.99f, -1.99f, 0.4f, 1.0f, true},
        {1.99f, 2.0f, 0.4f, 1.0f, false},
        {2.0f, -1.99f, 0.4f, 1.0f, false},
        // Truncation widens it past halo + ball radius = 1.4.
        {1.5f, 0.0f, 0.4f, 1.0f, true},
        // Heights are ignored, for the ball and for a brick below the plane.
        {1.99f, -1.99f, 30.0f, 1.0f, true},
        {0.5f, 0.5f, -20.0f, -5.0f, true},
        {2.0f, 0.0f, 0.4f, -5.0f, false},
        {0.0f, 2.0f, -20.0f, 1.0f, false},
    };
    for (const hit_case &c : rows) {
        TearDown();
        SetUp();
        bricker &brick = add_brick(10.0f, 0.0f);
        add_idle_ball();
        check_hit_table(brick, c);
    }
}

TEST_F(Bricks, TheMotherBrickIsHitInsideATruncatedSquareOfHalfWidthFive) {
    const hit_case rows[] = {
        {4.99f, 0.0f, 0.4f, 0.0f, true},   {-4.99f, 0.0f, 0.4f, 0.0f, true},
        {5.0f, 0.0f, 0.4f, 0.0f, false},   {-5.0f, 0.0f, 0.4f, 0.0f, false},
        {0.0f, 4.99f, 0.4f, 0.0f, true},   {0.0f, -4.99f, 0.4f, 0.0f, true},
        {0.0f, 5.0f, 0.4f, 0.0f, false},   {0.0f, -5.0f, 0.4f, 0.0f, false},
        {4.99f, -4.99f, 0.4f, 0.0f, true}, {5.0f, 4.99f, 0.4f, 0.0f, false},
        {4.99f, 4.99f, 25.0f, 0.0f, true}, {-4.99f, 0.0f, -20.0f, 0.0f, true},
        {0.0f, 5.0f, -20.0f, 0.0f, false},
    };
    for (const hit_case &c : rows) {
        TearDown();
        SetUp();
        bricker &mother = add_mother(); // alone, so a hit counts
        add_idle_ball();
        check_hit_table(mother, c);
    }
}

// The difference is formed before any rounding: a brick at r 5, angle 90 lies at
// x = -2.18556948539117e-07, so a ball at x = 1.9999997615814209 is 1.9999999801383694 away,
// which truncates to 1 and hits. Rounded to a float first, the difference would be 2.0.
TEST_F(Bricks, TheHitTestTakesTheDifferenceBeforeRounding) {
    bricker &brick = add_brick(5.0f, 90.0f);
    ASSERT_TRUE(same_float(-2.18556948539117e-07f, brick.pos.x));
    add_ball({1.9999997615814209f, 0.4f, brick.pos.z}, {0.0f, 0.0f, 1.0f});
    step_bricks(0);
    EXPECT_EQ(brick.is_hit, 1);
    EXPECT_EQ(field().remaining, 149);
}

// A ball on the mother brick, at (2, 1) from its centre, bounces to (1, 0, 0.5) whether or not
// the mother brick counts.
TEST_F(Bricks, TheMotherBrickCountsOnlyWhenAloneAtTheHeadOfTheList) {
    enum class company { none, standing_brick, falling_brick, brick_ahead_of_it };
    struct row {
        const char *what;
        company others;
        bool pass_through;
        bool counted;
    };
    const row rows[] = {
        {"alone", company::none, false, true},
        {"alone, passing through", company::none, true, true},
        {"with a standing brick", company::standing_brick, false, false},
        {"with a hit brick still falling", company::falling_brick, false, false},
        {"with a hit brick still falling, passing through", company::falling_brick, true, false},
        {"last in the list behind another brick", company::brick_ahead_of_it, false, false},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        bricker *mother = nullptr;
        if (c.others == company::brick_ahead_of_it) {
            mother = &add_mother();
            add_brick(20.0f, 0.0f);
        } else {
            if (c.others != company::none) {
                bricker &other = add_brick(20.0f, 0.0f);
                if (c.others == company::falling_brick) {
                    other.is_hit = 1;
                    other.pos.y = -10.0f;
                }
            }
            mother = &add_mother();
        }
        if (c.pass_through) {
            paddle().transverser_tick = 0.0f;
        }
        roller &ball = add_ball({2.0f, 0.4f, 1.0f}, {0.0f, 0.0f, 1.0f});

        step_bricks_at(1000);

        EXPECT_EQ(mother->is_hit, c.counted ? 1 : 0);
        EXPECT_EQ(field().remaining, c.counted ? 149 : 150);
        EXPECT_EQ(g_game->score, c.counted ? 20 : 0);
        EXPECT_TRUE(
            same_vec(c.pass_through ? vec3{0.0f, 0.0f, 1.0f} : vec3{1.0f, 0.0f, 0.5f}, ball.dir));
    }
}

// The whole starting field counted brick by brick: the mother brick still does not count once
// every other brick is hit, only once they have all fallen away.
TEST_F(Bricks, TheMotherBrickCountsLastAndTakesTheCounterToMinusOne) {
    build_starting_field();
    const std::vector<bricker *> all = bricks();
    ASSERT_EQ(all.size(), 151u);
    bricker &mother = *all.front();
    for (bricker *brick : all) {
        brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
    }
    roller &ball = *field().rollers;

    for (std::size_t i = 1; i < all.size(); ++i) {
        if (all[i]->is_hit == 0) {
            ball.pos = {all[i]->pos.x, 0.4f, all[i]->pos.z};
            step_bricks(0);
        }
    }
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->is_hit, 1) << "brick " << i;
    }
    EXPECT_EQ(field().remaining, 0);
    EXPECT_EQ(g_game->score, 3000);

    // Every brick hit but still in the list: the mother brick only bounces the ball.
    ball.pos = {1.0f, 0.4f, 1.0f};
    step_bricks(0);
    EXPECT_EQ(mother.is_hit, 0);
    // In this pass the others fall from 1 to -44 and go, but the mother brick came first.
    step_bricks(3000);
    ASSERT_EQ(bricks(), std::vector<bricker *>{&mother});
    EXPECT_EQ(mother.is_hit, 0);
    EXPECT_EQ(field().remaining, 0);

    step_bricks(0);
    EXPECT_EQ(mother.is_hit, 1);
    EXPECT_EQ(field().remaining, -1);
    EXPECT_EQ(g_game->score, 3020);

    step_bricks(3000); // falls from 0 to -45 and is removed; play goes on with the ball
    EXPECT_TRUE(bricks().empty());
    EXPECT_EQ(balls().size(), 1u);
}

TEST_F(Bricks, TwoBallsOnOneBrickInOnePassBothCountItAndBothBounce) {
    bricker &brick = add_brick(10.0f, 0.0f);
    roller &first = add_ball({10.5f, 0.4f, 0.5f}, {0.0f, 0.0f, 1.0f});
    roller &second = add_ball({9.5f, 0.4f, -1.0f}, {0.0f, 0.0f, 1.0f});
    g_game->score = 100;

    step_bricks(0);

    EXPECT_EQ(field().remaining, 148);
    EXPECT_EQ(g_game->score, 140);
    EXPECT_EQ(brick.is_hit, 1);
    EXPECT_TRUE(same_vec({1.0f, 0.0f, 1.0f}, first.dir));
    EXPECT_TRUE(same_vec({-0.5f, 0.0f, -1.0f}, second.dir));
    // Positions do not change here.
    EXPECT_TRUE(same_vec({10.5f, 0.4f, 0.5f}, first.pos));
    EXPECT_TRUE(same_vec({9.5f, 0.4f, -1.0f}, second.pos));

    // From the next step on it falls and is no longer tested.
    step_bricks(100);
    EXPECT_EQ(field().remaining, 148);
    EXPECT_TRUE(same_float(-0.4999999701976776f, brick.pos.y));
}

// The ball leaves along (ball - centre) divided by its larger plane part; y stays as it was.
TEST_F(Bricks, ABounceTurnsTheBallAwayFromTheBrickCentre) {
    struct row {
        float x, z;         // ball position
        float dir_x, dir_z; // expected direction
    };
    const row rows[] = {
        {11.892304420471191f, -5.5f, 1.0f, 0.3333333432674408f},
        {10.092304229736328f, -4.800000190734863f, -0.2500002086162567f, 1.0f},
        {9.392304420471191f, -7.0f, -1.0f, -1.0f},
        {10.392304420471191f, -6.699999809265137f, 0.0f, -1.0f},
        {10.642304420471191f, -6.0f, 1.0f, 0.0f},
        {12.292304039001465f, -7.900000095367432f, 0.9999997615814209f, -1.0f},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(::testing::Message() << "ball at (" << c.x << ", " << c.z << ")");
        TearDown();
        SetUp();
        bricker &brick = add_brick(12.0f, 30.0f);
        ASSERT_TRUE(same_float(kCentreX, brick.pos.x));
        ASSERT_TRUE(same_float(kCentreZ, brick.pos.z));
        roller &ball = add_ball({c.x, 0.4f, c.z}, {0.3f, 0.25f, -0.7f});

        step_bricks(0);

        EXPECT_TRUE(same_vec({c.dir_x, 0.25f, c.dir_z}, ball.dir));
        EXPECT_TRUE(same_vec({c.x, 0.4f, c.z}, ball.pos));
    }
}

// A ball on the brick and the pass-through bonus taken at 1000 ms.
TEST_F(Bricks, PassThroughCountsWithoutBouncingAndEndsOnlyOnATouchAfter5000ms) {
    paddle().transverser_tick = 1000.0f;
    roller &ball = add_ball({100.0f, 0.4f, 100.0f}, {0.0f, 0.0f, 1.0f});

    // No touch, no expiry, however late: a sinking brick over the ball is not a touch.
    add_brick(30.0f, 0.0f);
    bricker &sinking = add_brick(40.0f, 0.0f);
    sinking.pos.y = 25.0f;
    ball.pos = {40.0f, 0.4f, 0.0f};
    step_bricks_at(100000);
    EXPECT_TRUE(same_float(1000.0f, paddle().transverser_tick));

    // Two touches, each on a brick of its own: counted, no bounce.
    struct touch {
        const char *when;
        float brick_r;
        std::uint32_t now;
        int remaining;
        float timer_after;
    };
    const touch touches[] = {
        {"5000 ms after: still on", 10.0f, 6000, 149, 1000.0f},
        {"5001 ms after: this touch ends the bonus", 20.0f, 6001, 148, kBonusOff},
    };
    for (const touch &t : touches) {
        SCOPED_TRACE(t.when);
        bricker &brick = add_brick(t.brick_r, 0.0f);
        ball.pos = {t.brick_r + 0.5f, 0.4f, 0.0f};
        step_bricks_at(t.now);
        EXPECT_EQ(brick.is_hit, 1);
        EXPECT_EQ(field().remaining, t.remaining);
        EXPECT_TRUE(same_vec({0.0f, 0.0f, 1.0f}, ball.dir));
        EXPECT_TRUE(same_float(t.timer_after, paddle().transverser_tick));
    }

    // The next touch bounces.
    ball.pos = {30.5f, 0.4f, 0.0f};
    step_bricks_at(6002);
    EXPECT_EQ(field().remaining, 147);
    EXPECT_TRUE(same_vec({1.0f, 0.0f, 0.0f}, ball.dir));
}

TEST_F(Bricks, TheBallAfterTheTouchThatEndsPassThroughBounces) {
    paddle().transverser_tick = 1000.0f;
    add_brick(10.0f, 0.0f);
    roller &tested_second = add_ball({10.5f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f});
    roller &tested_first = add_ball({9.5f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f});

    step_bricks_at(6001);

    EXPECT_EQ(field().remaining, 148);
    EXPECT_TRUE(same_vec({0.0f, 0.0f, 1.0f}, tested_first.dir));
    EXPECT_TRUE(same_vec({1.0f, 0.0f, 0.0f}, tested_second.dir));
    EXPECT_TRUE(same_float(kBonusOff, paddle().transverser_tick));
}

// The timer holds a float, but the clock enters the comparison exactly. Taken at 16777217 ms,
// the timer reads 16777216; 16782217 is then 5001 ms later, though as a float it would be
// 16782216 and only 5000.
TEST_F(Bricks, PassThroughExpiryUsesTheClockUnrounded) {
    struct row {
        std::uint32_t clock;
        bool ends;
    };
    const row rows[] = {{16782216u, false}, {16782217u, true}};
    for (const row &c : rows) {
        SCOPED_TRACE(c.clock);
        TearDown();
        SetUp();
        paddle().transverser_tick = 16777216.0f;
        add_brick(10.0f, 0.0f);
        add_ball({10.5f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f});
        step_bricks_at(c.clock);
        EXPECT_TRUE(same_float(c.ends ? kBonusOff : 16777216.0f, paddle().transverser_tick));
    }
}

TEST_F(Bricks, ACountedBrickDoesNotMoveInTheStepThatCountsIt) {
    bricker &brick = add_brick(10.0f, 0.0f);
    add_ball({10.5f, 0.4f, 0.0f}, {0.0f, 0.0f, 1.0f});

    step_bricks(100);
    EXPECT_EQ(brick.is_hit, 1);
    EXPECT_TRUE(same_float(1.0f, brick.pos.y));

    step_bricks(100);
    EXPECT_TRUE(same_float(-0.4999999701976776f, brick.pos.y));
    EXPECT_EQ(field().remaining, 149);
}

// With nothing to turn away from, the ball goes back the way it came.
TEST_F(Bricks, ABallExactlyAtTheCentreReversesInsteadOfGoingNaN) {
    struct row {
        const char *where;
        bool mother;
        vec3 ball;
    };
    const row rows[] = {
        {"ordinary brick", false, {kCentreX, 0.4f, kCentreZ}},
        {"mother brick, z 0", true, {0.0f, 0.4f, 0.0f}},
        {"mother brick, z -0", true, {0.0f, 0.4f, -0.0f}},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.where);
        TearDown();
        SetUp();
        bricker &brick = c.mother ? add_mother() : add_brick(12.0f, 30.0f);
        roller &ball = add_ball(c.ball, {0.6f, 0.1f, -0.8f});

        step_bricks(0);

        EXPECT_EQ(brick.is_hit, 1);
        EXPECT_TRUE(std::isfinite(ball.dir.x) && std::isfinite(ball.dir.z));
        EXPECT_TRUE(same_vec({-0.6f, 0.1f, 0.8f}, ball.dir));
    }
}

} // namespace
} // namespace cirkulon::testing
