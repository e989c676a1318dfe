// field_display_test.cpp: the view test that skips the balls wholly out of view.
#include "render/field_display_internal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace cirkulon::testing {
namespace {

// The play projection (45 degrees, 4:3, near 1, far 100) built from its formula, with the eye
// at the origin looking down -z: the planes are then known by hand.
std::array<double, 16> play_projection() {
    const double f = 1.0 / std::tan(45.0 / 2.0 * 3.14159265358979323846 / 180.0);
    const double aspect = 640.0 / 480.0;
    std::array<double, 16> m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (100.0 + 1.0) / (1.0 - 100.0);
    m[11] = -1.0;
    m[14] = 2.0 * 100.0 * 1.0 / (1.0 - 100.0);
    return m;
}

TEST(ViewPlanes, ASphereIsSkippedOnlyWhenWhollyOutsideByTheMargin) {
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const view_planes view = view_planes_of(play_projection(), identity);
    // At depth 10 the view reaches 10 tan(22.5) = 4.142 up and 5.523 to each side.
    struct row {
        double x, y, z, radius;
        bool outside;
    };
    const row rows[] = {
        {0.0, 0.0, -50.0, 0.4, false},   // straight ahead
        {0.0, 0.0, -101.3, 0.4, false},  // past the far plane by less than radius and margin
        {0.0, 0.0, -101.5, 0.4, true},   // ... and by more
        {0.0, 0.0, 0.3, 0.4, false},     // at the eye, reaching the near plane within the margin
        {0.0, 0.0, 5.0, 0.4, true},      // behind the eye
        {-5.9, 0.0, -10.0, 0.4, false},  // its centre just out to the left, its edge still in
        {-7.5, 0.0, -10.0, 0.4, true},   // out to the left by 1.7 units across the plane
        {0.0, 5.5, -10.0, 0.4, false},   // above by 1.25 across the plane: within 1.4
        {0.0, 6.0, -10.0, 0.4, true},    // above by 1.72
        {2800.0, -20.0, 0.0, 0.4, true}, // a ball that fell far out of the field
        {2800.0, -20.0, -2000.0, 3000.0, false}, // so large it reaches into the view
    };
    for (const row &r : rows) {
        EXPECT_EQ(sphere_outside_view(view, r.x, r.y, r.z, r.radius, 1.0), r.outside)
            << r.x << "," << r.y << "," << r.z << " r " << r.radius;
    }
    // The planes are normalised: the near plane's sum is the distance in front of it.
    EXPECT_NEAR(view.planes[4][0] * 0.0 + view.planes[4][2] * -3.0 + view.planes[4][3], 2.0, 1e-9);
}

// The same test after the camera moved: the planes follow the modelview matrix.
TEST(ViewPlanes, ThePlanesFollowTheView) {
    // The eye moved 70 along +x: a view matrix that shifts the field by -70.
    const std::array<double, 16> moved{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -70, 0, 0, 1};
    const view_planes view = view_planes_of(play_projection(), moved);
    EXPECT_FALSE(sphere_outside_view(view, 70.0, 0.0, -50.0, 0.4, 1.0));
    EXPECT_TRUE(sphere_outside_view(view, 0.0, 0.0, -50.0, 0.4, 1.0));
}

} // namespace
} // namespace cirkulon::testing
