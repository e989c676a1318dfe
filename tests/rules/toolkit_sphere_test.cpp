// toolkit_sphere_test.cpp: the polar toolkit against worked examples, compared to the bit.
#include "rules/toolkit_sphere.hpp"

#include "float_match.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace cirkulon {
namespace {

using testing::same_float;

TEST(Fmodf, ReducesByRepeatedSubtractionIntoClosedRange) {
    struct row {
        float a;
        float expected;
    };
    const row rows[] = {
        {725.0f, 5.0f}, {365.5f, 5.5f},        {360.0f, 360.0f}, {720.0f, 360.0f},
        {0.0f, 0.0f},   {-30.0f, 330.0f},      {-360.0f, 0.0f},  {-720.0f, 0.0f},
        {-0.0f, -0.0f}, {-0.0000001f, 360.0f}, {359.5f, 359.5f},
    };
    for (const row &r : rows) {
        EXPECT_TRUE(same_float(r.expected, toolkit_fmodf(r.a, 360.0f))) << "a = " << r.a;
    }
    EXPECT_TRUE(std::isnan(toolkit_fmodf(std::numeric_limits<float>::quiet_NaN(), 360.0f)));
}

TEST(Fabsf, ClearsOnlyANegativeSign) {
    EXPECT_TRUE(same_float(2.5f, toolkit_fabsf(-2.5f)));
    EXPECT_TRUE(same_float(-0.0f, toolkit_fabsf(-0.0f)));
    EXPECT_TRUE(same_float(3.0f, toolkit_fabsf(3.0f)));
    EXPECT_TRUE(std::isnan(toolkit_fabsf(-std::numeric_limits<float>::quiet_NaN())));
}

TEST(AngleConversion, DividesFirstAndRoundsOnce) {
    EXPECT_TRUE(same_float(3.1415927410125732f, deg2rad(180.0f)));
    EXPECT_TRUE(same_float(180.0f, rad2deg(3.1415927410125732f)));
    EXPECT_TRUE(same_float(57.295780181884766f, rad2deg(1.0f)));
}

struct point_case {
    float r, theta;
    float x, z;
};

TEST(Sphere2cart, PlacesTheAngleCounterClockwiseSeenFromAbove) {
    const point_case rows[] = {
        {45.0f, 0.0f, 45.0f, -0.0f},
        {45.0f, 30.0f, 38.97114181518555f, -22.5f},
        {45.0f, 90.0f, -0.0000019670126f, -45.0f},
        {45.0f, 180.0f, -45.0f, 3.9340252442343626e-06f},
    };
    for (const point_case &row : rows) {
        for (float phi : {0.0f, 12.5f}) {
            const vec3 v = sphere2cart(row.r, row.theta, phi);
            EXPECT_TRUE(same_float(row.x, v.x)) << "theta " << row.theta;
            EXPECT_TRUE(same_float(0.0f, v.y));
            EXPECT_TRUE(same_float(row.z, v.z)) << "theta " << row.theta;
        }
    }
}

TEST(Cart2sphere, ReturnsTheOppositeAngleInMinus90To270) {
    struct row {
        float x, z;
        float r, theta;
    };
    const row rows[] = {
        {3.0f, 4.0f, 5.0f, 53.13010025024414f},
        {-3.0f, 4.0f, 5.0f, 126.86990356445312f},
        {3.0f, -4.0f, 5.0f, -53.13010025024414f},
        {-3.0f, -4.0f, 5.0f, 233.13009643554688f},
        {-5.0f, 0.0f, 5.0f, 180.0f},
        // On the z axis the angle is 90 on both sides, and at the centre too.
        {0.0f, 5.0f, 5.0f, 90.0f},
        {0.0f, -5.0f, 5.0f, 90.0f},
        {-0.0f, -5.0f, 5.0f, 90.0f},
        {0.0f, 0.0f, 0.0f, 90.0f},
    };
    for (const row &r : rows) {
        for (float y : {0.0f, -7.0f}) {
            const vec3 polar = cart2sphere(r.x, y, r.z);
            EXPECT_TRUE(same_float(r.r, polar.x)) << r.x << ", " << r.z;
            EXPECT_TRUE(same_float(r.theta, polar.y)) << r.x << ", " << r.z;
            EXPECT_TRUE(same_float(0.0f, polar.z));
        }
    }
}

TEST(Cart2sphere, RoundTripNegatesTheAngle) {
    struct row {
        float theta;
        float back;
    };
    const row rows[] = {{30.0f, -30.0f},  {45.0f, -45.0f}, {60.0f, -60.0f},
                        {120.0f, 240.0f}, {90.0f, 270.0f}, {-90.0f, 90.00000762939453f}};
    for (const row &r : rows) {
        const vec3 v = sphere2cart(45.0f, r.theta, 0.0f);
        const vec3 polar = cart2sphere(v.x, v.y, v.z);
        EXPECT_NEAR(45.0f, polar.x, 1e-5f) << r.theta;
        EXPECT_NEAR(r.back, polar.y, 1e-4f) << r.theta;
    }
    const vec3 v = sphere2cart(45.0f, -90.0f, 0.0f);
    EXPECT_TRUE(same_float(90.00000762939453f, cart2sphere(v.x, v.y, v.z).y));
    const vec3 full = sphere2cart(45.0f, 360.0f, 0.0f);
    const float turned = cart2sphere(full.x, full.y, full.z).y;
    EXPECT_LT(turned, 0.0f);
    EXPECT_GT(turned, -0.0001f);
}

TEST(Normalize, DividesThePlaneByItsLargerComponent) {
    struct row {
        vec3 in, out;
    };
    const row rows[] = {
        {{3.0f, 7.0f, -4.0f}, {0.75f, 7.0f, -1.0f}},
        {{-2.0f, 0.0f, 2.0f}, {-1.0f, 0.0f, 1.0f}},
        {{0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{-5.3f, 0.0f, 2.0f}, {-1.0f, 0.0f, static_cast<float>(2.0 / static_cast<double>(5.3f))}},
    };
    for (const row &r : rows) {
        const vec3 v = normalize(r.in.x, r.in.y, r.in.z);
        EXPECT_TRUE(same_float(r.out.x, v.x));
        EXPECT_TRUE(same_float(r.out.y, v.y));
        EXPECT_TRUE(same_float(r.out.z, v.z));
    }
}

// The modulo as the plain loop computes it, pass by pass: the reference for toolkit_fmodf, which
// takes the passes far from 0 many at a time. Empty where a pass leaves the value unchanged, so
// that the loop would never end.
std::optional<float> modulo_by_loop(float a, float b) {
    while (a > b) {
        const float next = static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
        if (next == a) {
            return std::nullopt;
        }
        a = next;
    }
    while (a < 0) {
        const float next = static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
        if (next == a) {
            return std::nullopt;
        }
        a = next;
    }
    return a;
}

// Values where the loop's rounding changes its pattern: each side of every power of two from
// 2^20 up to 2^34, the middle of each binade, and values spread evenly in the logarithm.
std::vector<float> far_values(int lowest_power, int highest_power, int spread) {
    std::vector<float> values;
    for (int k = lowest_power; k <= highest_power; ++k) {
        const float power = std::ldexp(1.0f, k);
        const float below = std::ldexp(1.0f, k - 24); // the float step under 2^k
        const float above = std::ldexp(1.0f, k - 23); // and over it
        for (int j = 0; j <= 4; ++j) {
            values.push_back(power - static_cast<float>(j) * below);
            values.push_back(power + static_cast<float>(j) * above);
            values.push_back(1.5f * power + static_cast<float>(j) * above);
        }
    }
    std::mt19937 bits(20240601u); // its sequence is fixed by the standard
    for (int i = 0; i < spread; ++i) {
        const double fraction = static_cast<double>(bits()) / 4294967296.0;
        const double power = lowest_power + fraction * (highest_power - lowest_power);
        values.push_back(static_cast<float>(std::exp2(power)));
    }
    const std::size_t positive = values.size();
    for (std::size_t i = 0; i < positive; ++i) {
        values.push_back(-values[i]);
    }
    return values;
}

TEST(Fmodf, FarFromZeroGivesTheLoopsResultToTheBit) {
    struct modulus {
        float b;
        int lowest_power, highest_power, spread;
    };
    // 360 is the game's; 1 ties at every float step of 2 (2^24 to 2^25) and then sticks on
    // every other value; 7.25 and 0.1 do not divide any float step.
    const modulus moduli[] = {
        {360.0f, 20, 34, 160}, {1.0f, 12, 27, 40}, {7.25f, 15, 27, 40}, {0.1f, 10, 20, 20}};
    int ending = 0;
    int never_ending = 0;
    for (const modulus &m : moduli) {
        for (const float a : far_values(m.lowest_power, m.highest_power, m.spread)) {
            const std::optional<float> looped = modulo_by_loop(a, m.b);
            if (!looped) {
                ++never_ending;
                continue;
            }
            ++ending;
            EXPECT_TRUE(same_float(*looped, toolkit_fmodf(a, m.b)))
                << std::hexfloat << "a = " << a << ", b = " << m.b;
        }
    }
    // Both kinds are in the table: the loop ends below 2^33 for 360 and sticks above it.
    EXPECT_GT(ending, 1000);
    EXPECT_GT(never_ending, 100);
}

// Where the loop would never end, the exact remainder is given, in the loop's own range: a
// positive value gives (0, b], a negative one [0, b], and an infinite one NaN.
TEST(Fmodf, GivesTheExactRemainderWhereTheLoopWouldNeverEnd) {
    struct row {
        float a, b, expected;
    };
    const row rows[] =
        {
            {8589935616.0f, 360.0f, 96.0f},   // 2^33 + 1024: 360 is below half its float step
            {-8589935616.0f, 360.0f, 264.0f}, // -96 brought up by one turn
            {1099511627776.0f, 360.0f, 16.0f}, {3.4e38f, 360.0f, 224.0f},
            {-3.4e38f, 360.0f, 136.0f},        {1e10f, 360.0f, 280.0f},
            {16777220.0f, 1.0f, 1.0f}, // a whole multiple of 1 gives 1, as the loop's 2 -> 1 does
            {-16777220.0f, 1.0f, 0.0f},
        };
    for (const row &r : rows) {
        ASSERT_FALSE(modulo_by_loop(r.a, r.b).has_value()) << "the loop ends for " << r.a;
        EXPECT_TRUE(same_float(r.expected, toolkit_fmodf(r.a, r.b)))
            << "a = " << r.a << ", b = " << r.b;
    }
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(toolkit_fmodf(inf, 360.0f)));
    EXPECT_TRUE(std::isnan(toolkit_fmodf(-inf, 360.0f)));
}

} // namespace
} // namespace cirkulon
