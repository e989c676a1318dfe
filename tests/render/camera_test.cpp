// camera_test.cpp: the eye behind the paddle, and the look-at each view operation asks GLU for.
#include "game_fixture.hpp"
#include "render/camera.hpp"

#include "float_match.hpp"
#include <GL/glu.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace cirkulon::testing {
namespace {

// The nine arguments of one gluLookAt call: eye, target, up.
struct look_at {
    double v[9];
};

std::vector<look_at> g_look_ats;

} // namespace
} // namespace cirkulon::testing

// Stands in for GLU's gluLookAt in this test program: it records the arguments, then calls the
// real one. No GL context is current here, so the real call must do nothing and not crash.
extern "C" void gluLookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x,
                          GLdouble centre_y, GLdouble centre_z, GLdouble up_x, GLdouble up_y,
                          GLdouble up_z) {
    cirkulon::testing::g_look_ats.push_back(
        {{eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y, up_z}});
    using look_at_fn = void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                                GLdouble, GLdouble, GLdouble);
    static const auto real = reinterpret_cast<look_at_fn>(dlsym(RTLD_NEXT, "gluLookAt"));
    if (real != nullptr) {
        real(eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y, up_z);
    }
}

namespace cirkulon::testing {
namespace {

class CameraTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        g_look_ats.clear();
        camera_create();
    }

    const vec3 &eye() { return g_game->camera->eye; }

    // The look-at of the last view operation, compared exactly.
    void expect_last_look_at(const look_at &expected) {
        ASSERT_FALSE(g_look_ats.empty());
        const look_at &got = g_look_ats.back();
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(expected.v[i], got.v[i]) << "argument " << i;
        }
    }
};

TEST_F(CameraTest, RealLookAtIsFoundAndHarmlessWithoutContext) {
    EXPECT_NE(dlsym(RTLD_NEXT, "gluLookAt"), nullptr);
    camera_update(); // no crash with no GL context current
    EXPECT_EQ(g_look_ats.size(), 2u);
}

TEST_F(CameraTest, CreateSetsTheStartUpView) {
    ASSERT_NE(g_game->camera, nullptr);
    ASSERT_EQ(g_look_ats.size(), 1u);
    expect_last_look_at({{5, 5, -5, 0, 0, 0, 0, 1, 0}});
}

TEST_F(CameraTest, EyeStandsTwentyFiveBehindThePaddleAndLooksAtTheCentreFrom18Up) {
    // The eye is sphere2cart(70, theta): (70 cos(-t), 0, 70 sin(-t)), t being theta in float
    // radians, each rounded to a float. 90 degrees in float radians is a little over pi/2.
    struct row {
        float theta;
        float x, z;
    };
    const row rows[] = {
        {0.0f, 70.0f, -0.0f},
        {90.0f, -3.059797336391057e-06f, -70.0f},
        {45.0f, 49.497474670410156f, -49.497474670410156f},
        {360.0f, 70.0f, -1.2239189345564228e-05f},
        {-360.0f, 70.0f, 1.2239189345564228e-05f},
    };
    for (const row &r : rows) {
        paddle().theta = r.theta;
        camera_update();
        EXPECT_TRUE(same_float(r.x, eye().x)) << r.theta;
        EXPECT_TRUE(same_float(0.0f, eye().y)) << r.theta;
        EXPECT_TRUE(same_float(r.z, eye().z)) << r.theta;
        expect_last_look_at({{r.x, 18, r.z, 0, 0, 0, 0, 1, 0}});
    }
}

TEST_F(CameraTest, FullTurnsGiveTheViewOfAngleZeroWithinRounding) {
    for (float theta : {360.0f, -360.0f, 720.0f}) {
        paddle().theta = theta;
        camera_update();
        EXPECT_NEAR(eye().x, 70.0f, 1e-4f) << theta;
        EXPECT_NEAR(eye().z, 0.0f, 1e-4f) << theta;
    }
}

TEST_F(CameraTest, PaddlePhiHasNoEffect) {
    paddle().theta = 30.0f;
    camera_update();
    const vec3 flat = eye();
    const look_at flat_view = g_look_ats.back();
    for (float phi : {37.0f, -90.0f}) {
        paddle().phi = phi;
        camera_update();
        EXPECT_TRUE(same_float(flat.x, eye().x)) << phi;
        EXPECT_TRUE(same_float(flat.z, eye().z)) << phi;
        expect_last_look_at(flat_view);
    }
}

TEST_F(CameraTest, ViewIsStillPlacedWithoutARecord) {
    // A camera record that could not be allocated: the view follows the paddle regardless.
    delete g_game->camera;
    g_game->camera = nullptr;
    paddle().theta = 90.0f;
    camera_update();
    expect_last_look_at({{-3.059797336391057e-06f, 18, -70, 0, 0, 0, 0, 1, 0}});
}

} // namespace
} // namespace cirkulon::testing
