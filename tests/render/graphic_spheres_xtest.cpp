// graphic_spheres_xtest.cpp: spheres from display lists draw the literal frame, to the pixel.
#include "literal_frame.hpp"
#include "render/graphic.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"
#include "sdl_swap.hpp"
#include "window_fixture.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Both buffers as they stand when the frame asks for the swap.
struct frame {
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint32_t> depth;
};

frame g_swapped;
int g_sphere_calls = 0; // glutSolidSphere calls, wherever they come from

frame read_back_buffer() {
    frame f;
    const auto pixels = static_cast<std::size_t>(cirkulon::kWindowWidth * cirkulon::kWindowHeight);
    f.rgba.resize(pixels * 4);
    f.depth.resize(pixels);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, cirkulon::kWindowWidth, cirkulon::kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 f.rgba.data());
    glReadPixels(0, 0, cirkulon::kWindowWidth, cirkulon::kWindowHeight, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, f.depth.data());
    return f;
}

} // namespace

// The swap, taken here first so the back buffer is read while it holds the whole frame.
extern "C" void SDL_GL_SwapBuffers(void) {
    g_swapped = read_back_buffer();
    cirkulon::testing::sdl_swap_buffers();
}

// freeglut's sphere, counted on the way.
extern "C" void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
    ++g_sphere_calls;
    using sphere_fn = void (*)(GLdouble, GLint, GLint);
    static const auto glut_sphere =
        reinterpret_cast<sphere_fn>(dlsym(RTLD_NEXT, "glutSolidSphere"));
    glut_sphere(radius, slices, stacks);
}

namespace cirkulon::testing {
namespace {

int lit_pixels(const frame &f) {
    int lit = 0;
    for (std::size_t i = 0; i < f.rgba.size(); i += 4) {
        lit += (f.rgba[i] | f.rgba[i + 1] | f.rgba[i + 2]) != 0 ? 1 : 0;
    }
    return lit;
}

// Where the two frames part: the number of pixels whose colour or depth differs.
int differing_pixels(const frame &a, const frame &b) {
    int differ = 0;
    for (std::size_t p = 0; p < a.depth.size(); ++p) {
        const bool colour = !std::equal(&a.rgba[p * 4], &a.rgba[p * 4 + 4], &b.rgba[p * 4]);
        differ += colour || a.depth[p] != b.depth[p] ? 1 : 0;
    }
    return differ;
}

int sphere_count() {
    int spheres = 0;
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        ++spheres;
    }
    for (const bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
        spheres += 2;
    }
    return spheres;
}

// The four spheres of the starting field: the ball, the brick's halo and core, and the mother
// brick's halo (its core is the size of a brick's halo).
constexpr int kStartingSpheres = 4;

// The starting field in the play window, with no sphere recorded yet, whatever test ran before.
class Spheres : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!HasFatalFailure()) {
            graphic_init_opengl();
        }
    }

    // A literal frame first, so that both frames place the light by the same view; then the
    // game's frame and the literal one, compared. Returns the game's frame.
    frame expect_same_frame(int expected_recordings) {
        literal::draw_frame();
        g_sphere_calls = 0;
        graphic_display();
        frame game = g_swapped;
        EXPECT_EQ(g_sphere_calls, expected_recordings) << "spheres built by freeglut";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        g_sphere_calls = 0;
        literal::draw_frame();
        const frame literal = g_swapped;
        EXPECT_EQ(g_sphere_calls, sphere_count());

        EXPECT_EQ(differing_pixels(game, literal), 0);
        return game;
    }

    static void stand_the_bricks() {
        for (bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
            brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
        }
    }

    // Balls spread over the field and the sky around it, above, on and below the plane.
    static void add_balls(int count, std::mt19937 &random) {
        std::uniform_real_distribution<float> across(-50.0f, 50.0f);
        std::uniform_real_distribution<float> height(-30.0f, 12.0f);
        for (int i = 0; i < count; ++i) {
            roller_create(10.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
            g_game->map->rollers->pos = {across(random), i % 3 == 0 ? 0.4f : height(random),
                                         across(random)};
        }
    }
};

TEST_F(Spheres, TheStartingFrameIsTheLiteralOne) {
    const frame f = expect_same_frame(kStartingSpheres);
    EXPECT_GT(lit_pixels(f), 20000);
}

// Thousands of spheres, handed to the renderer 128 at a time by the game and all at once by the
// literal frame.
TEST_F(Spheres, ManyBallsOverStandingBricksAreTheLiteralFrame) {
    struct row {
        const char *what;
        int balls;
        float paddle_theta;
    };
    const row rows[] = {
        {"1024 balls", 1024, 0.0f},
        {"1024 balls, the paddle turned", 1024, 37.5f},
        {"4096 balls, the paddle turned back", 4095, -211.0f},
    };
    std::mt19937 random(5);
    stand_the_bricks();
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        add_balls(c.balls + 1 - g_game->map->ball_count, random);
        g_game->players[0]->theta = c.paddle_theta;
        player_update(0);
        const frame f = expect_same_frame(&c == &rows[0] ? kStartingSpheres : 0);
        EXPECT_GT(lit_pixels(f), 40000);
    }
}

// A ball of its own size is recorded in the first frame that draws it, and a ball out of view
// is not drawn: each is put where the view sees it, in a row across the field.
void in_view(roller &ball, int index) {
    ball.pos = {0.0f, 2.0f, -24.0f + 2.0f * static_cast<float>(index % 25)};
}

// Balls, a brick and the mother brick of odd sizes, falling or hit. A fresh GL set-up forgets
// every recorded sphere; each new size is then recorded in the frame that first shows it, and
// that frame is already the literal one. Past the sixteen sizes kept, spheres come straight
// from freeglut in every frame, and still the same.
TEST_F(Spheres, SpheresOfEverySizeAreTheLiteralFrame) {
    std::mt19937 random(9);
    add_balls(30, random);
    int ball = 0;
    for (roller *b = g_game->map->rollers; b != nullptr; b = b->next, ++ball) {
        b->radius = ball < 22 ? 0.4f : 0.25f * static_cast<float>(ball - 20); // 0.5 ... 2.5
        if (ball >= 22) {
            in_view(*b, ball);
        }
    }
    bricker_create(30.0f, 100.0f, 0.0f, 1.5f, 2.5f);
    bricker &mother = *g_game->map->brickers->next;
    mother.pos.y = -12.0f;
    mother.is_hit = 1;
    g_game->map->remaining = -1;
    g_game->score = 3020;
    g_game->players[0]->width = 8.0f;
    player_update(0);

    // Ten ball sizes, and five brick spheres: the ordinary brick's halo is the mother's core.
    expect_same_frame(15);
    expect_same_frame(0);

    // Twenty more sizes: the first one seen takes the last list, the other nineteen are drawn
    // directly in every frame.
    add_balls(20, random);
    ball = 0;
    for (roller *b = g_game->map->rollers; ball < 20; b = b->next, ++ball) {
        b->radius = 3.0f + 0.125f * static_cast<float>(ball);
        in_view(*b, ball);
    }
    expect_same_frame(20);
    expect_same_frame(19);
}

// Recorded once: a fresh GL set-up forgets them and the next frame records them again.
TEST_F(Spheres, AFreshSetUpRecordsTheSpheresAgain) {
    expect_same_frame(kStartingSpheres);
    expect_same_frame(0);
    graphic_init_opengl();
    expect_same_frame(kStartingSpheres);
}

} // namespace
} // namespace cirkulon::testing
