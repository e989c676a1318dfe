// graphic_sizes_xtest.cpp: the frame in larger windows: the same view, fitted, with grown counters.
#include "fake_platform.hpp"
#include "game_fixture.hpp"
#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "play/input.hpp"
#include "render/graphic.hpp"
#include "rules/bonus.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/map_setup.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"
#include "sdl_swap.hpp"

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
    const SDL_Surface &screen = *SDL_GetVideoSurface();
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
        platform_window_choose({width, height, window_mode::window});
        fake_platform_install();
        game_init();
        graphic_create(0);
        input_create();
        g_clock.now = 1000;
        player_create(0);
        field_random_seed(g_game->random, kFieldRandomUnseeded);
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

    const SDL_Surface &screen() const { return *SDL_GetVideoSurface(); }

    // Draws two frames (the second has the light where play keeps it) and keeps the last.
    void draw() {
        graphic_display();
        graphic_display();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    int brightness(int x, int y) const {
        const std::uint8_t *p = at(x, y);
        return std::max({p[0], p[1], p[2]});
    }

    // The width of the first stroke met going right from x along row y, in pixels: its
    // coverage summed across it, each pixel's light above the background's over white's. The
    // stroke's soft edge is a pixel wide on each side of its bright run.
    double stroke_across(int x, int y) const {
        while (x < screen().w && brightness(x, y) < 128) {
            ++x;
        }
        int last = x;
        while (last + 1 < screen().w && brightness(last + 1, y) >= 128) {
            ++last;
        }
        const double background = brightness(std::max(0, x - 2), y);
        double width = 0.0;
        for (int i = std::max(0, x - 1); i <= std::min(screen().w - 1, last + 1); ++i) {
            width += std::max(0.0, (brightness(i, y) - background) / (255.0 - background));
        }
        return width;
    }

    // The fitted picture's place, counted from the window's bottom row.
    int fit_bottom() const {
        const window_area fit = window_fit(screen().w, screen().h);
        return screen().h - fit.y - fit.height;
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

// In any picture but 640x480 the words are the overlay's: as large as at 640x480, grown, with
// strokes as heavy as there (PAUSED 4 pixels, its hint and the counters' digits 2) and soft
// edges, not the one-pixel steps of plain lines.
TEST_F(SizedFrame, TheWordsAreSmoothAndAsHeavyAsAt640x480) {
    const window_area fit = window_fit(screen().w, screen().h);
    const double grown = window_growth(fit);
    g_game->paused = 1;
    draw();
    g_game->paused = 0;
    const auto row = [&](double picture_y) {
        return fit_bottom() + static_cast<int>(std::lround(picture_y * grown));
    };
    // PAUSED's capitals stand 50 pixels tall on the baseline 238, the hint's 18 on 200; at
    // 640x480 the ink of PAUSED is 245 by 54 pixels, the hint's 299 by 26.
    struct line {
        const char *what;
        double below, above; // picture rows that hold it and nothing else
        double wide, tall;   // its ink at 640x480
        double stroke;       // its strokes' width there
    };
    for (const line &l : {line{"PAUSED", 228.0, 300.0, 245.0, 54.0, 4.0},
                          line{"the hint", 185.0, 226.0, 299.0, 26.0, 2.0}}) {
        SCOPED_TRACE(l.what);
        const box ink = white_within(fit.x, row(l.below), fit.x + fit.width, row(l.above));
        ASSERT_GT(ink.pixels, 0);
        const double wide = (ink.right - ink.left + 1) / grown;
        const double tall = (ink.top - ink.bottom + 1) / grown;
        EXPECT_NEAR(wide, l.wide, 2.0 + 2.0 / grown);
        EXPECT_NEAR(tall, l.tall, 2.0 + 2.0 / grown);
        EXPECT_NEAR((ink.left + ink.right) / 2.0, fit.x + fit.width / 2.0, 2.0 + grown);
        // The first letter's stem, a third of the way up the line (the P's, in both lines).
        const int stem_row = ink.bottom + (ink.top - ink.bottom) / 3;

        EXPECT_NEAR(stroke_across(ink.left - 2, stem_row), l.stroke * grown, 0.35 + 0.1 * grown);
        // Soft edges: between the white strokes and the dark panel, pixels of every grey.
        long soft = 0;
        for (int y = ink.bottom; y <= ink.top; ++y) {
            for (int x = ink.left; x <= ink.right; ++x) {
                const int light = brightness(x, y);
                soft += light > 60 && light < 200 ? 1 : 0;
            }
        }
        // About a grey pixel on each side of a stroke for every stroke's width of white.
        EXPECT_GT(static_cast<double>(soft) * l.stroke * grown * 2.0,
                  static_cast<double>(ink.pixels))
            << "of " << ink.pixels << " white, " << soft << " grey";
    }
    // The remaining bricks' 150: the 1's stem is 2 pixels of the picture wide.
    draw();
    const std::array<double, 2> point = projected(0.0, 23.0, 0.0);
    const box digits = white_within(static_cast<int>(point[0]) - 2, static_cast<int>(point[1]) - 2,
                                    static_cast<int>(point[0] + 40.0 * grown),
                                    static_cast<int>(point[1] + 15.0 * grown));
    ASSERT_GT(digits.pixels, 0);
    EXPECT_NEAR(stroke_across(digits.left - 2, (digits.bottom + digits.top) / 2), 2.0 * grown,
                0.35 + 0.1 * grown);
}

// The running bonuses stand in the top-left corner of the picture, grown with it, and nothing
// else in the frame changes for them.
TEST_F(SizedFrame, TheBonusStatusGrowsWithThePicture) {
    const window_area fit = window_fit(screen().w, screen().h);
    const double grown = window_growth(fit);
    g_game->last_tick = 1000;
    draw();
    const std::vector<std::uint8_t> bare = g_swapped;
    player &paddle = *g_game->players[0];
    paddle.transverser_tick = 1000.0f;
    paddle.speed_tick = 1000.0f;
    paddle.inverser_tick = 1000.0f;
    draw();
    paddle.transverser_tick = kBonusOff;
    paddle.speed_tick = kBonusOff;
    paddle.inverser_tick = kBonusOff;
    box changed;
    for (int y = 0; y < screen().h; ++y) {
        for (int x = 0; x < screen().w; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * screen().w + x) * 3;
            if (std::memcmp(&bare[i], &g_swapped[i], 3) != 0) {
                changed = {std::min(changed.left, x), std::max(changed.right, x),
                           std::min(changed.bottom, y), std::max(changed.top, y),
                           changed.pixels + 1};
            }
        }
    }
    ASSERT_GT(changed.pixels, 0);
    // Laid out in the picture: its words from x 18, their capitals up to y 462 of 480.
    const double left = (changed.left - fit.x) / grown;
    const double right = (changed.right - fit.x) / grown;
    const double top = (changed.top - fit_bottom()) / grown;
    const double bottom = (changed.bottom - fit_bottom()) / grown;
    EXPECT_NEAR(left, 18.0, 1.5 + 1.0 / grown);
    EXPECT_NEAR(top, 463.0, 1.5 + 1.0 / grown);
    EXPECT_LT(right, 200.0);
    EXPECT_GT(bottom, 400.0);
}

} // namespace
} // namespace cirkulon::testing
