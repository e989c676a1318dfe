// renderer_xtest.cpp: the choice of renderer in a real play window: the shader renderer's own
// matrices against GLU's, and the fall-back to the classic when a program does not build.
#include "fake_platform.hpp"
#include "game_fixture.hpp"
#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "render/graphic.hpp"
#include "render/matrix.hpp"
#include "render/renderer.hpp"
#include "render/renderer_internal.hpp"
#include "render/shader_program.hpp"
#include "rules/game.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace cirkulon::testing {
namespace {

// Standard error of the calls made while it stands, read back whole.
class captured_stderr {
  public:
    captured_stderr() : path_("renderer_xtest_stderr.txt") {
        std::fflush(stderr);
        saved_ = dup(2);
        std::FILE *file = std::fopen(path_.c_str(), "w");
        dup2(fileno(file), 2);
        std::fclose(file);
    }
    ~captured_stderr() { restore(); }
    captured_stderr(const captured_stderr &) = delete;
    captured_stderr &operator=(const captured_stderr &) = delete;

    std::string text() {
        restore();
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
    }
    std::string path_;
    int saved_ = -1;
};

std::array<double, 16> gl_matrix(GLenum which) {
    std::array<double, 16> m{};
    glGetDoublev(which, m.data());
    return m;
}

void expect_near_matrix(const matrix4 &ours, const std::array<double, 16> &glu) {
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i], glu[i], 1e-6 * std::max(1.0, std::abs(glu[i]))) << "element " << i;
    }
}

class Renderer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        platform_window_choose({kPictureWidth, kPictureHeight, window_mode::window});
        fake_platform_install();
        game_init();
    }

    static void TearDownTestSuite() {
        release_game();
        fake_platform_remove();
    }
};

TEST_F(Renderer, MatricesAreGlusOwn) {
    renderer_choose(renderer_kind::classic);
    renderer_create(0);
    struct view {
        std::array<double, 3> eye;
        std::array<double, 3> up;
    };
    // The start-up view, an eye behind the paddle, one straight above the centre but for a
    // hair, and one with the up leaning.
    const view views[] = {{{5.0, 5.0, -5.0}, {0.0, 1.0, 0.0}},
                          {{-43.1, 18.0, 61.7}, {0.0, 1.0, 0.0}},
                          {{0.001, 80.0, 0.0}, {0.0, 1.0, 0.0}},
                          {{3.0, -2.0, 7.0}, {0.3, 0.9, -0.2}}};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (const view &v : views) {
        glLoadIdentity();
        gluLookAt(v.eye[0], v.eye[1], v.eye[2], 0.0, 0.0, 0.0, v.up[0], v.up[1], v.up[2]);
        expect_near_matrix(matrix_look_at(v.eye, {0.0, 0.0, 0.0}, v.up),
                           gl_matrix(GL_MODELVIEW_MATRIX));
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    for (const double fovy : {45.0, 90.0, 10.0}) {
        glLoadIdentity();
        gluPerspective(fovy, static_cast<double>(kAspect), kNearPlane, kFarPlane);
        expect_near_matrix(
            matrix_perspective(fovy, static_cast<double>(kAspect), kNearPlane, kFarPlane),
            gl_matrix(GL_PROJECTION_MATRIX));
    }
    glLoadIdentity();
    gluOrtho2D(0.0, kPictureWidth, 0.0, kPictureHeight);
    expect_near_matrix(matrix_picture(kPictureWidth, kPictureHeight),
                       gl_matrix(GL_PROJECTION_MATRIX));
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(Renderer, AShaderThatDoesNotCompileLeavesTheClassicWithOneLine) {
    renderer_choose(renderer_kind::shader);
    shader_sources broken = shader_renderer_sources();
    broken.sphere_fragment = "void main() { gl_FragColor = no_such_colour; }\n";
    captured_stderr capture;
    renderer_create_from(0, broken);
    EXPECT_EQ(renderer_running(), renderer_kind::classic);
    // The next play window does not try again, nor say it again.
    renderer_create_from(0, broken);
    EXPECT_EQ(renderer_running(), renderer_kind::classic);
    const std::string said = capture.text();
    const std::string prefix =
        "cirkulon: no shader renderer: the fragment shader does not compile: ";
    EXPECT_EQ(said.rfind(prefix, 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_GT(said.size(), prefix.size() + 1) << said;
    renderer_choose(renderer_kind::classic);
}

// The sources are written once for desktop GL and for OpenGL ES 2.0 / WebGL 1: Mesa compiles
// GLSL ES 1.00 in a desktop context too, where it has the extension of per-pixel depth.
TEST_F(Renderer, TheSourcesBuildAsGlslEs) {
    renderer_choose(renderer_kind::classic);
    renderer_create(0);
    std::string why;
    EXPECT_TRUE(shader_renderer_create_from(shader_renderer_sources(), kEmbeddedPrelude, why))
        << why;
    EXPECT_TRUE(shader_renderer_create_from(shader_renderer_sources(), kDesktopPrelude, why))
        << why;
    renderer_use(renderer_kind::classic);
}

} // namespace
} // namespace cirkulon::testing
