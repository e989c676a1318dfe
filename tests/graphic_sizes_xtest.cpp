// graphic_sizes_xtest.cpp: the frame in larger windows: the same view, fitted, with grown counters.
#include "bricker.hpp"
#include "fake_platform.hpp"
#include "game.hpp"
#include "game_fixture.hpp"
#include "graphic.hpp"
#include "input.hpp"
#include "map.hpp"
#include "physics.hpp"
#include "player.hpp"
#include "sdl_swap.hpp"
#include "window.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The whole window as it stands in the back buffer when the game asks for the swap.
std::vector<std::uint8_t> g_swapped;

} // namespace

extern "C" void SDL_GL_SwapBuffers(void) {
    const SDL_Surface &screen = *cirkulon::g_game->graphic->screen;
    g_swapped.resize(static_cast<std::size_t>(screen.w) * screen.h * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screen.w, screen.h, GL_RGB, GL_UNSIGNED_BYTE, g_swapped.data());
    cirkulon::testing::sdl_swap_buffers();
}

namespace cirkulon::testing {
namespace {

struct box {
    int left = 1 << 30;
    int right = -1;
    int bottom = 1 << 30;
    int top = -1;
    long pixels = 0;
};

// The window of CIRKULON_TEST_WINDOW (WxH; 1280x960 when unset), opened once as the game
// does, and the starting field with every brick standing, so that the sky holds only the
// counters.
class SizedFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const char *size = std::getenv("CIRKULON_TEST_WINDOW");
        int width = 1280;
        int height = 960;
        if (size != nullptr) {
            ASSERT_EQ(std::sscanf(size, "%dx%d", &width, &height), 2) << size;
        }
        graphic_choose_window({width, height, window_mode::window});
        fake_platform_install();
        game_init();
        graphic_create(0);
        input_create();
        g_clock.now = 1000;
        player_create(0);
        std::srand(1);
        map_create();
        physics_create();
        for (bricker *brick = g_game->map->brickers; brick != nullptr; brick = brick->next) {
            brick->pos.y = std::fmin(brick->pos.y, brick->halo_radius);
        }
    }

    static void TearDownTestSuite() {
        release_game();
        fake_platform_remove();
    }

    const SDL_Surface &screen() const { return *g_game->graphic->screen; }

    // Draws two frames (the second has the light where play keeps it) and keeps the last.
    void draw() {
        graphic_display();
        graphic_display();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    const std::uint8_t *at(int x, int y) const {
        return &g_swapped[(static_cast<std::size_t>(y) * screen().w + x) * 3];
    }

    // Where a field point lands in the window, through the game's own view and viewport.
    std::array<double, 2> projected(double x, double y, double z) const {
        std::array<double, 16> modelview{};
        std::array<double, 16> projection{};
        std::array<GLint, 4> viewport{};
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        double wx = 0;
        double wy = 0;
        double wz = 0;
        gluProject(x, y, z, modelview.data(), projection.data(), viewport.data(), &wx, &wy, &wz);
        return {wx, wy};
    }

    // The white pixels in a box of window pixels (from the bottom-left corner).
    box white_within(int left, int bottom, int right, int top) const {
        box found;
        for (int y = std::max(0, bottom); y < std::min(screen().h, top); ++y) {
            for (int x = std::max(0, left); x < std::min(screen().w, right); ++x) {
                const std::uint8_t *p = at(x, y);
                if (p[0] >= 200 && p[1] >= 200 && p[2] >= 200) {
                    found.left = std::min(found.left, x);
                    found.right = std::max(found.right, x);
                    found.bottom = std::min(found.bottom, y);
                    found.top = std::max(found.top, y);
                    ++found.pixels;
                }
            }
        }
        return found;
    }
};

// The picture fills the window's width or height, centred; outside it the bars stay black, and
// the view is the one of a 640x480 window, grown: the red mother brick at the picture's middle.
TEST_F(SizedFrame, ThePictureIsFittedAndTheViewIsTheSame) {
    draw();
    const window_area fit = window_fit(screen().w, screen().h);
    const int fit_bottom = screen().h - fit.y - fit.height;
    long lit_in_bars = 0;
    for (int y = 0; y < screen().h; ++y) {
        for (int x = 0; x < screen().w; ++x) {
            const bool inside = x >= fit.x && x < fit.x + fit.width && y >= fit_bottom &&
                                y < fit_bottom + fit.height;
            const std::uint8_t *p = at(x, y);
            lit_in_bars += !inside && (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(lit_in_bars, 0);
    const std::uint8_t *middle = at(fit.x + fit.width / 2, fit_bottom + fit.height / 2);
    EXPECT_GT(middle[0], 60);
    EXPECT_GT(middle[0], 2 * middle[1]);
    EXPECT_GT(middle[0], 2 * middle[2]);
    // The paddle's front, 45 units out on the camera's side, lands where it does at 640x480
    // (y 103 of 480 from the bottom, measured there), grown.
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{fit.x, fit_bottom, fit.width, fit.height}));
    // The projection of a 640x480 window, whatever the window's shape.
    std::array<double, 16> game{};
    std::array<double, 16> wanted{};
    glGetDoublev(GL_PROJECTION_MATRIX, game.data());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(640.0f / 480.0f), 1.0, 100.0);
    glGetDoublev(GL_PROJECTION_MATRIX, wanted.data());
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(game, wanted);
}

// Each counter is as tall and as wide as the 18-point digits are at 640x480 (13 pixels tall,
// 10 apart), grown with the picture, starting at the projected point, and white.
TEST_F(SizedFrame, TheCountersGrowWithThePicture) {
    draw();
    const double grown = window_growth(window_fit(screen().w, screen().h));
    if (grown < 1.0) {
        GTEST_SKIP() << "digits under 13 pixels: lines of one pixel, too faint to measure";
    }
    struct row {
        float height;
        int digits; // the remaining 150 and the score 0
    };
    for (const row &r : {row{23.0f, 3}, row{25.0f, 1}}) {
        SCOPED_TRACE(r.digits);
        const std::array<double, 2> point = projected(0.0, r.height, 0.0);
        const int x = static_cast<int>(point[0]);
        const int y = static_cast<int>(point[1]);
        const int reach = static_cast<int>(std::ceil(40.0 * grown));
        const box digits =
            white_within(x - 2, y - 2, x + reach, y + static_cast<int>(15.0 * grown));
        ASSERT_GT(digits.pixels, 0) << "no counter at " << x << "," << y;
        // At 640x480 the bitmap digits of 150 are 27 pixels wide and 13 tall, those of 0 8 by 13.
        const double tall = (digits.top - digits.bottom + 1) / grown;
        const double wide = (digits.right - digits.left + 1) / grown;
        EXPECT_GE(tall, 12.0);
        EXPECT_LE(tall, 15.0);
        EXPECT_GE(wide, 10.0 * r.digits - 6.0);
        EXPECT_LE(wide, 10.0 * r.digits + 2.0);
        EXPECT_LE(std::abs(digits.left - x), static_cast<int>(5 * grown));
        EXPECT_LE(std::abs(digits.bottom - y), static_cast<int>(2 * grown));
    }
}

} // namespace
} // namespace cirkulon::testing
