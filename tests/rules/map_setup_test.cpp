// map_setup_test.cpp: the starting field: its lists, the ball, and the bricks drawn from the
// field's generator.
#include "game_fixture.hpp"

#include "failing_allocation.hpp"
#include "float_match.hpp"
#include "record_match.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace cirkulon::testing {
namespace {

constexpr int kBricks = 150;
constexpr int kDrawsPerBrick = 6; // r, theta, red, green, blue, height

std::uint32_t bits(float value) {
    std::uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// A colour component from one draw: the quotient is a float division.
float color_from_draw(int draw) {
    return static_cast<float>(draw % 1000) / 1000.0f + 0.5f;
}

// A brick as the field's set-up makes it: phi 0, a halo of 1 around a core of 0.5.
bricker starting_brick(vec3 pos, float r, float theta, color3 color) {
    return new_brick(pos, r, theta, 0.0f, color, 0.5f, 1.0f, false);
}

// Everything a brick holds except its link, as raw bits, so two builds compare exactly.
std::vector<std::uint32_t> brick_bits(const bricker &b) {
    return {bits(b.pos.x),       bits(b.pos.y),       bits(b.pos.z),
            bits(b.r),           bits(b.theta),       bits(b.phi),
            bits(b.color.r),     bits(b.color.g),     bits(b.color.b),
            bits(b.core_radius), bits(b.halo_radius), bits(b.fall_speed),
            bits(b.spare),       b.is_mother,         b.is_hit};
}

std::vector<std::uint32_t> ball_bits(const roller &b) {
    return {bits(b.speed), bits(b.radius), bits(b.r),     bits(b.theta),
            bits(b.phi),   bits(b.pos.x),  bits(b.pos.y), bits(b.pos.z),
            bits(b.dir.x), bits(b.dir.y),  bits(b.dir.z)};
}

class FieldSetUp : public GameTest {
  protected:
    // The whole field as bits, head first, with the counter last.
    std::vector<std::vector<std::uint32_t>> snapshot() {
        std::vector<std::vector<std::uint32_t>> out;
        for (const bricker *brick : bricks()) {
            out.push_back(brick_bits(*brick));
        }
        for (const roller *ball : balls()) {
            out.push_back(ball_bits(*ball));
        }
        out.push_back({static_cast<std::uint32_t>(field().remaining)});
        return out;
    }

    // Releases the field built so far, so the next build starts from an empty record.
    void discard_field() {
        for (roller *ball = field().rollers; ball != nullptr;) {
            roller *next = ball->next;
            delete ball;
            ball = next;
        }
        for (bricker *brick = field().brickers; brick != nullptr;) {
            bricker *next = brick->next;
            delete brick;
            brick = next;
        }
        delete g_game->map;
        g_game->map = nullptr;
    }
};

TEST_F(FieldSetUp, HoldsTheMotherFirstThenTheBricksAndOneBallInFrontOfThePaddle) {
    build_starting_field();
    ASSERT_EQ(g_game->map, &field());

    const std::vector<bricker *> list = bricks();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kBricks + 1));
    EXPECT_EQ(list.front()->is_mother, 1);
    EXPECT_TRUE(same_float(0.0f, list.front()->r));
    EXPECT_TRUE(same_float(0.0f, list.front()->theta));
    EXPECT_TRUE(same_float(0.0f, list.front()->pos.y));
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->is_mother, 0) << "brick " << i;
        EXPECT_EQ(list[i]->is_hit, 0) << "brick " << i;
    }
    EXPECT_EQ(field().remaining, kBricks);

    // The ball starts 10 inside the paddle at angle 0, one unit up, heading for the paddle.
    // sin(-0) * 35 is -0, so its z is a negative zero.
    const std::vector<roller *> ball_list = balls();
    ASSERT_EQ(ball_list.size(), 1u);
    EXPECT_TRUE(same_record(
        {
            .speed = 0.015f,
            .radius = 0.4f,
            .r = 35.0f,
            .theta = 0.0f,
            .phi = 0.0f,
            .pos = {35.0f, 1.0f, -0.0f},
            .dir = {1.0f, 0.0f, 0.0f},
            .next = nullptr,
        },
        *ball_list.front()));
}

TEST_F(FieldSetUp, TheFirstTwoBricksComeFromGlibcsUnseededDraws) {
    build_starting_field();
    const std::vector<bricker *> list = bricks();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kBricks + 1));

    struct made {
        const char *what;
        std::size_t place; // in the list, the mother brick being 0
        bricker expected;
    };
    const made rows[] = {
        // The first brick made is the tail of the list. Draws: 8, 286, colour 777 915 793,
        // height 20 + 5. The plane point is (8 cos 286, 0, -8 sin 286) in float radians.
        {"first", kBricks,
         starting_brick({2.2050976753234863f, 25.0f, 7.690093994140625f}, 8.0f, 286.0f,
                        {1.2769999504089355f, 1.4149999618530273f, 1.2929999828338623f})},
        // The second: 11, 12, colour 649 421 362, height 20 + 7. A double division would round
        // 649 to 1.1490000486373901 instead.
        {"second", kBricks - 1,
         starting_brick({10.759623527526855f, 27.0f, -2.2870285511016846f}, 11.0f, 12.0f,
                        {1.1489999294281006f, 0.9210000038146973f, 0.8619999885559082f})},
    };
    for (const made &c : rows) {
        SCOPED_TRACE(c.what);
        const bricker &brick = *list[c.place];
        EXPECT_EQ(brick.next, c.place == kBricks ? nullptr : list[c.place + 1]);
        EXPECT_TRUE(same_record(c.expected, brick));
    }
}

// Replays the generator on its own and checks every brick against its six draws, in the
// order the bricks were made (tail first). About a hundred of the colour draws round
// differently under a double division, so a wrong quotient shows here.
TEST_F(FieldSetUp, EveryBrickTakesSixConsecutiveDrawsAndNothingElseDraws) {
    const std::vector<int> draws = draws_after_seed(1, kBricks * kDrawsPerBrick + 1);

    build_starting_field();
    // The mother brick and the ball draw nothing: the next draw is the 901st.
    EXPECT_EQ(field_random_draw(g_game->random), draws.back());

    const std::vector<bricker *> list = bricks();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kBricks + 1));
    for (int made = 0; made < kBricks; ++made) {
        const bricker &brick = *list[kBricks - made];
        const int *d = &draws[made * kDrawsPerBrick];
        SCOPED_TRACE(::testing::Message() << "brick made " << made);

        EXPECT_TRUE(same_float(static_cast<float>(d[0] % 20 + 5), brick.r));
        EXPECT_TRUE(same_float(static_cast<float>(d[1] % 360), brick.theta));
        EXPECT_TRUE(same_float(0.0f, brick.phi));
        EXPECT_TRUE(same_float(color_from_draw(d[2]), brick.color.r));
        EXPECT_TRUE(same_float(color_from_draw(d[3]), brick.color.g));
        EXPECT_TRUE(same_float(color_from_draw(d[4]), brick.color.b));
        EXPECT_TRUE(same_float(static_cast<float>(d[5] % 10 + 20), brick.pos.y));

        const vec3 plane = sphere2cart(brick.r, brick.theta, 0.0f);
        EXPECT_TRUE(same_float(plane.x, brick.pos.x));
        EXPECT_TRUE(same_float(plane.z, brick.pos.z));

        // Whole distances on the ring 5 ... 24 and whole degrees 0 ... 359.
        EXPECT_EQ(brick.r, std::floor(brick.r));
        EXPECT_GE(brick.r, 5.0f);
        EXPECT_LE(brick.r, 24.0f);
        EXPECT_EQ(brick.theta, std::floor(brick.theta));
        EXPECT_GE(brick.theta, 0.0f);
        EXPECT_LE(brick.theta, 359.0f);
    }
}

// The field record is allocated first, then each brick after its colour draws. When the first
// brick is missing, it has taken five draws, and every later brick starts one draw earlier.
TEST_F(FieldSetUp, AMissingBrickShiftsTheLaterBricksDrawsByOne) {
    const std::vector<int> draws = draws_after_seed(1, kBricks * kDrawsPerBrick);

    fail_nth_allocation(2);
    build_starting_field();
    EXPECT_EQ(field_random_draw(g_game->random), draws.back()); // 899 draws so far

    const std::vector<bricker *> list = bricks();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kBricks));
    EXPECT_EQ(list.front()->is_mother, 1);
    EXPECT_EQ(field().remaining, kBricks);
    EXPECT_EQ(balls().size(), 1u);
    for (int made = 1; made < kBricks; ++made) {
        const bricker &brick = *list[kBricks - made];
        const int *d = &draws[made * kDrawsPerBrick - 1];
        SCOPED_TRACE(::testing::Message() << "brick made " << made);
        EXPECT_TRUE(same_float(static_cast<float>(d[0] % 20 + 5), brick.r));
        EXPECT_TRUE(same_float(static_cast<float>(d[1] % 360), brick.theta));
        EXPECT_TRUE(same_float(color_from_draw(d[2]), brick.color.r));
        EXPECT_TRUE(same_float(static_cast<float>(d[5] % 10 + 20), brick.pos.y));
    }
}

// Nothing can run without the field: the set-up says so and leaves it absent, drawing nothing,
// and play's start-up ends there (see the runner's tests).
TEST_F(FieldSetUp, WithoutAFieldRecordTheFieldStaysAbsent) {
    field_random_seed(g_game->random, 1);
    const int first_draw = field_random_draw(g_game->random);

    fail_nth_allocation(1);
    ::testing::internal::CaptureStderr();
    build_starting_field();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cirkulon: out of memory for the field\n");
    EXPECT_EQ(g_game->map, nullptr);
    EXPECT_EQ(field_random_draw(g_game->random), first_draw);
}

TEST_F(FieldSetUp, TwoBuildsFromTheSameGeneratorStateAreIdentical) {
    build_starting_field();
    const auto first = snapshot();
    discard_field();

    build_starting_field();
    const auto second = snapshot();

    ASSERT_EQ(first.size(), static_cast<std::size_t>(kBricks + 1 + 1 + 1));
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace cirkulon::testing
