// toolkit_sphere_test.cpp: the polar toolkit against worked examples, compared to the bit.
#include "toolkit_sphere.hpp"

#include "float_match.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace cirkulon {
namespace {

using testing::same_float;

TEST(Fmodf, ReducesByRepeatedSubtractionIntoClosedRange) {
    struct row {
        float a;
        float expected;
    };
    // The range is closed at 360: 725 goes to 365 and then 5, but 720 stops at 360, where the C
    // library's fmodf would give 0. Negative angles are raised instead: -30 becomes 330, and
    // -0.0000001 plus 360 rounds to 360 itself. Negative zero is not below zero, so it keeps its
    // sign.
    const row rows[] = {
        {725.0f, 5.0f}, {365.5f, 5.5f},        {360.0f, 360.0f}, {720.0f, 360.0f},
        {0.0f, 0.0f},   {-30.0f, 330.0f},      {-360.0f, 0.0f},  {-720.0f, 0.0f},
        {-0.0f, -0.0f}, {-0.0000001f, 360.0f}, {359.5f, 359.5f},
    };
    for (const row &r : rows) {
        EXPECT_TRUE(same_float(r.expected, fmodf(r.a, 360.0f))) << "a = " << r.a;
    }
    EXPECT_TRUE(std::isnan(fmodf(std::numeric_limits<float>::quiet_NaN(), 360.0f)));
}

// Negative zero comes back with its sign, unlike from the C library's fabsf; only a comparison to
// the bit can tell the two zeros apart.
TEST(Fabsf, ClearsOnlyANegativeSign) {
    EXPECT_TRUE(same_float(2.5f, fabsf(-2.5f)));
    EXPECT_TRUE(same_float(-0.0f, fabsf(-0.0f)));
    EXPECT_TRUE(same_float(3.0f, fabsf(3.0f)));
    EXPECT_TRUE(std::isnan(fabsf(-std::numeric_limits<float>::quiet_NaN())));
}

TEST(AngleConversion, DividesFirstAndRoundsOnce) {
    EXPECT_TRUE(same_float(3.1415927410125732f, deg2rad(180.0f)));
    // The float nearest pi lies slightly above it, at about 180.000005 degrees, which still rounds
    // to exactly 180.
    EXPECT_TRUE(same_float(180.0f, rad2deg(3.1415927410125732f)));
    EXPECT_TRUE(same_float(57.295780181884766f, rad2deg(1.0f)));
}

struct point_case {
    float r, theta;
    float x, z;
};

TEST(Sphere2cart, PlacesTheAngleCounterClockwiseSeenFromAbove) {
    // x is r cos(theta) and z is -r sin(theta), so 30 degrees gives z = -22.5. The tiny values at
    // 90 and 180 come from pi rounded to a float; they are expected as they stand, not as zero.
    const point_case rows[] = {
        {45.0f, 0.0f, 45.0f, -0.0f},
        {45.0f, 30.0f, 38.97114181518555f, -22.5f},
        {45.0f, 90.0f, -0.0000019670126f, -45.0f},
        {45.0f, 180.0f, -45.0f, 3.9340252442343626e-06f},
    };
    for (const point_case &row : rows) {
        // phi must change nothing: y stays 0 at either value.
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
    // The angle is atan(z / x), plus 180 when x is negative: (-3, 4) gives -53.13 + 180 = 126.87,
    // and (-3, -4) gives 53.13 + 180 = 233.13.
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
        // The height takes no part: with y = -7 the radius is still 5, measured in the plane.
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
    // sphere2cart negates z and cart2sphere does not, so 30 comes back as -30, and 120 as 240,
    // which is -120 a full turn on. At 90, x is a tiny negative number rather than zero, so 180 is
    // added and the result is 270, not the 90 of a point exactly on the axis.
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
    // A full turn leaves z just below zero, so the angle comes back slightly negative and is not
    // wrapped to 0 or 360.
    const vec3 full = sphere2cart(45.0f, 360.0f, 0.0f);
    const float turned = cart2sphere(full.x, full.y, full.z).y;
    EXPECT_LT(turned, 0.0f);
    EXPECT_GT(turned, -0.0001f);
}

TEST(Normalize, DividesThePlaneByItsLargerComponent) {
    struct row {
        vec3 in, out;
    };
    // The divisor is the larger of |x| and |z|, so signs survive and the larger component becomes
    // 1 or -1; the length is generally not 1. For (3, 7, -4) it is 4, giving 0.75 and -1, while y
    // passes through as 7. The last row divides in double and rounds to float once.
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

} // namespace
} // namespace cirkulon
