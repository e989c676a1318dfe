// graphic_frame_xtest.cpp: the starting frame drawn by Mesa on a virtual display, read back.
#include "fake_platform.hpp"
#include "render/camera.hpp"
#include "render/field_display.hpp"
#include "render/graphic.hpp"
#include "render/overlay.hpp"
#include "render/text.hpp"
#include "rules/bonus.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"
#include "sdl_swap.hpp"
#include "window_fixture.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>
#include <SDL.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The frame as it stands in the back buffer when the game asks for the swap.
struct frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // bottom row first, as OpenGL reads it
};

frame read_back_buffer() {
    frame f;
    f.width = cirkulon::kWindowWidth;
    f.height = cirkulon::kWindowHeight;
    f.rgb.resize(static_cast<std::size_t>(f.width * f.height * 3));
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    return f;
}

frame g_swapped; // the last frame the game swapped
int g_swaps = 0;

} // namespace

// The game's swap, taken here first: the back buffer is read while it still holds the whole
// frame, then SDL's own swap runs. This keeps graphic_display exactly as the game runs it.
extern "C" void SDL_GL_SwapBuffers(void) {
    g_swapped = read_back_buffer();
    ++g_swaps;
    cirkulon::testing::sdl_swap_buffers();
}

namespace cirkulon::testing {
namespace {

struct colour {
    int r;
    int g;
    int b;
};

// Window coordinates with the origin at the bottom-left corner, as OpenGL has them.
colour pixel(const frame &f, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * f.width + x) * 3;
    return {f.rgb[at], f.rgb[at + 1], f.rgb[at + 2]};
}

int brightness(colour c) {
    return std::max({c.r, c.g, c.b});
}

int chroma(colour c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

bool is_white(colour c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
}

// Saves the frame as a PNG beside the test (through a PPM, which ImageMagick converts when it
// is installed), top row first as a picture should be.
void save_picture(const frame &f, const std::string &name) {
    const std::string ppm = name + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary | std::ios::trunc);
        out << "P6\n" << f.width << " " << f.height << "\n255\n";
        for (int y = f.height - 1; y >= 0; --y) {
            out.write(
                reinterpret_cast<const char *>(&f.rgb[static_cast<std::size_t>(y) * f.width * 3]),
                f.width * 3);
        }
    }
    const std::string convert = "command -v convert >/dev/null 2>&1 && convert " + ppm + " " +
                                name + ".png && rm -f " + ppm;
    if (std::system(convert.c_str()) != 0) {
        std::printf("frame kept as %s\n", ppm.c_str());
    }
}

// Where the player's view puts a field point: the camera 25 units behind the paddle at angle
// 0 and 18 up, looking at the centre, through the 45 degree projection. Built here from those
// numbers, not read from the game.
struct view {
    std::array<GLdouble, 16> modelview;
    std::array<GLdouble, 16> projection;
    std::array<GLint, 4> viewport{0, 0, kWindowWidth, kWindowHeight};
};

view starting_view() {
    view v;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 640.0 / 480.0, 1.0, 100.0);
    glGetDoublev(GL_PROJECTION_MATRIX, v.projection.data());
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(70.0, 18.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glGetDoublev(GL_MODELVIEW_MATRIX, v.modelview.data());
    glPopMatrix();
    return v;
}

struct window_point {
    double x;
    double y;
    bool inside;
};

window_point project(const view &v, double x, double y, double z) {
    window_point p{};
    GLdouble depth = 0;
    gluProject(x, y, z, v.modelview.data(), v.projection.data(), v.viewport.data(), &p.x, &p.y,
               &depth);
    p.inside = p.x >= 4 && p.x < kWindowWidth - 4 && p.y >= 4 && p.y < kWindowHeight - 4 &&
               depth > 0 && depth < 1;
    return p;
}

// The starting field in the play window, drawn and read back.
class Frame : public WindowTest {
  protected:
    // One frame exactly as the main loop draws it.
    frame draw() {
        const int swaps = g_swaps;
        graphic_display();
        EXPECT_EQ(g_swaps, swaps + 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return g_swapped;
    }

    // Steps of 20 ms until every ordinary brick stands in the plane.
    void let_the_bricks_sink() {
        for (int step = 0; step < 200 && !all_standing(); ++step) {
            g_clock.now += 20;
            physics_update();
        }
        ASSERT_TRUE(all_standing());
    }

    static bool all_standing() {
        for (const bricker *b = g_game->map->brickers; b != nullptr; b = b->next) {
            if (!b->is_hit && b->pos.y > b->halo_radius) {
                return false;
            }
        }
        return true;
    }

    const view view_ = starting_view();
};

// The red mother brick stands where the camera looks: the middle of the window.
void expect_mother_at_centre(const frame &f) {
    for (const auto &[dx, dy] :
         {std::pair{0, 0}, std::pair{-4, 0}, std::pair{4, 0}, std::pair{0, -4}, std::pair{0, 4}}) {
        const colour c = pixel(f, 320 + dx, 240 + dy);
        EXPECT_GT(c.r, 60) << "at " << dx << "," << dy;
        EXPECT_GT(c.r, 2 * c.g) << "at " << dx << "," << dy;
        EXPECT_GT(c.r, 2 * c.b) << "at " << dx << "," << dy;
    }
    // Its white halo (radius 4, about 32 pixels here) glows grey around the red core.
    const colour halo = pixel(f, 320 + 20, 240);
    EXPECT_GT(brightness(halo), 15);
    EXPECT_LT(chroma(halo), brightness(halo) / 2 + 8);
}

// The paddle's box stands on the ring in front of the camera: low in the middle of the
// window, about 160 pixels wide, bright and without colour. Beside it the field is black.
void expect_paddle_in_front(const frame &f) {
    int bright = 0;
    int samples = 0;
    for (int x = 250; x <= 390; x += 10) {
        for (int y = 12; y <= 30; y += 3) {
            const colour c = pixel(f, x, y);
            ++samples;
            if (brightness(c) >= 90 && chroma(c) <= 8) {
                ++bright;
            }
        }
    }
    EXPECT_EQ(bright, samples) << "paddle box pixels that are bright grey";
    EXPECT_EQ(brightness(pixel(f, 200, 20)), 0) << "left of the paddle";
    EXPECT_EQ(brightness(pixel(f, 440, 20)), 0) << "right of the paddle";
}

// What the bricks in view look like at their centres. Where halos overlap, the additive glow
// saturates to white; elsewhere each brick shows the tint of its core.
struct brick_survey {
    int in_view = 0;
    int lit = 0;         // bright enough to stand out of the black field
    int unsaturated = 0; // not glowing white
    int coloured = 0;    // of those, visibly tinted rather than grey
    int tint_checked = 0;
    int tint_right = 0; // the core's clearly strongest component is the strongest on screen
};

brick_survey survey_bricks(const frame &f, const view &v) {
    brick_survey s;
    for (const bricker *b = g_game->map->brickers; b != nullptr; b = b->next) {
        const window_point p = project(v, b->pos.x, b->pos.y, b->pos.z);
        if (b->is_mother || !p.inside) {
            continue;
        }
        ++s.in_view;
        const colour c = pixel(f, static_cast<int>(p.x), static_cast<int>(p.y));
        s.lit += brightness(c) >= 80;
        if (brightness(c) >= 250) {
            continue;
        }
        ++s.unsaturated;
        s.coloured += chroma(c) >= 15;
        const std::array<float, 3> core{b->color.r, b->color.g, b->color.b};
        const auto top = std::max_element(core.begin(), core.end()) - core.begin();
        float second = 0.0f;
        for (int i = 0; i < 3; ++i) {
            if (i != top) {
                second = std::max(second, core[i]);
            }
        }
        if (core[top] - second >= 0.25f) {
            const std::array<int, 3> seen{c.r, c.g, c.b};
            ++s.tint_checked;
            s.tint_right += std::max_element(seen.begin(), seen.end()) - seen.begin() == top;
        }
    }
    return s;
}

void expect_coloured_bricks(const brick_survey &s, int at_least_in_view, int at_least_tinted) {
    EXPECT_GE(s.in_view, at_least_in_view);
    EXPECT_EQ(s.lit, s.in_view) << "bricks in view that are dark";
    EXPECT_GE(s.unsaturated, 2 * at_least_tinted);
    EXPECT_GE(s.coloured * 4, s.unsaturated * 3) << s.coloured << " of " << s.unsaturated;
    EXPECT_GE(s.tint_checked, at_least_tinted);
    EXPECT_GE(s.tint_right * 10, s.tint_checked * 9) << s.tint_right << " of " << s.tint_checked;
}

// The digits a counter should show, drawn straight through GLUT at the counter's place on a
// cleared buffer: the pixels they cover.
std::vector<bool> glyph_mask(float height, int value) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(70.0, 18.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glColor3f(1, 1, 1);
    glRasterPos3f(0.0f, height, 0.0f);
    for (const char c : std::to_string(value)) {
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, c);
    }
    glPopMatrix();
    const frame f = read_back_buffer();
    std::vector<bool> mask(static_cast<std::size_t>(f.width * f.height));
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            mask[static_cast<std::size_t>(y * f.width + x)] = brightness(pixel(f, x, y)) > 0;
        }
    }
    return mask;
}

// Every pixel of both counters' digits is white in the frame, and they stand above the field
// centre: between the mother brick's place and the top of the window, around the middle.
void expect_counters(const frame &f, int remaining, int score) {
    for (const auto &[height, value] : {std::pair{23.0f, remaining}, std::pair{25.0f, score}}) {
        const std::vector<bool> mask = glyph_mask(height, value);
        int covered = 0;
        int white = 0;
        int lowest = f.height;
        int left = f.width;
        int right = 0;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                if (!mask[static_cast<std::size_t>(y * f.width + x)]) {
                    continue;
                }
                ++covered;
                white += is_white(pixel(f, x, y));
                lowest = std::min(lowest, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        const std::string digits = std::to_string(value);
        EXPECT_GT(covered, 20 * static_cast<int>(digits.size())) << digits;
        EXPECT_EQ(white, covered) << "digits " << digits << " at height " << height;
        EXPECT_GT(lowest, 400) << digits;
        EXPECT_GE(left, 318) << digits; // left-aligned from the projected point (320, ...)
        EXPECT_LT(right, 320 + 14 * static_cast<int>(digits.size())) << digits;
    }
}

TEST_F(Frame, TheStartingFrameShowsTheField) {
    const frame f = draw();
    save_picture(f, "graphic_frame_start");

    expect_mother_at_centre(f);
    expect_paddle_in_front(f);

    // The ball waits 10 units inside the paddle, between it and the mother brick.
    const window_point ball = project(view_, 35.0, 1.0, 0.0);
    const colour b = pixel(f, static_cast<int>(ball.x), static_cast<int>(ball.y));
    EXPECT_GT(brightness(b), 60);
    EXPECT_LT(chroma(b), 10);

    // The bricks are still high above the ring, sinking; those in view glow in colour.
    expect_coloured_bricks(survey_bricks(f, view_), 100, 4);

    expect_counters(f, 150, 0);
}

TEST_F(Frame, OnceTheBricksStandTheRingIsFullOfColour) {
    let_the_bricks_sink();
    const int remaining = g_game->map->remaining;
    const int score = g_game->score;
    draw();
    const frame f = draw(); // the light has its place over the centre from the second frame on
    save_picture(f, "graphic_frame_standing");

    expect_mother_at_centre(f);
    expect_paddle_in_front(f);

    expect_coloured_bricks(survey_bricks(f, view_), 140, 15);

    expect_counters(f, remaining, score);
}

// The counters change nothing but their own digits: the frame with them is the frame without
// them, with exactly the digits' pixels turned white.
TEST_F(Frame, TheCountersAddOnlyTheirWhiteDigits) {
    g_game->map->remaining = -1;
    g_game->score = 3020;
    draw();
    const frame full = draw();

    graphic_prepare_display();
    map_display();
    player_display(0);
    const frame bare = read_back_buffer();

    const std::vector<bool> remaining = glyph_mask(23.0f, -1);
    const std::vector<bool> score = glyph_mask(25.0f, 3020);
    int differences = 0;
    int digit_pixels = 0;
    for (int y = 0; y < full.height; ++y) {
        for (int x = 0; x < full.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * full.width + x);
            const bool digit = remaining[at] || score[at];
            digit_pixels += digit;
            const colour want = digit ? colour{255, 255, 255} : pixel(bare, x, y);
            const colour got = pixel(full, x, y);
            differences += got.r != want.r || got.g != want.g || got.b != want.b;
        }
    }
    EXPECT_GT(digit_pixels, 80);
    EXPECT_EQ(differences, 0);
}

// A ball is drawn with the depth test on, so it fills the depth buffer; a big one halfway
// between the eye and the counters hides their place, and the digits still stand on it.
TEST_F(Frame, TheCountersStandInFrontOfABall) {
    roller_create(10.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    roller &ball = *g_game->map->rollers;
    ball.pos = {35.0f, 21.0f, 0.0f};
    ball.radius = 3.0f;
    const frame f = draw();
    const window_point middle = project(view_, 0.0, 24.0, 0.0);
    const colour covered = pixel(f, static_cast<int>(middle.x) + 10, static_cast<int>(middle.y));
    EXPECT_GT(brightness(covered), 60) << "the ball does not cover the counters";
    expect_counters(f, 150, 0);
}

// Relative luminance of a screen colour, and the contrast ratio of two, as WCAG 2 defines them.
double luminance(colour c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(colour lighter, colour darker) {
    return (luminance(lighter) + 0.05) / (luminance(darker) + 0.05);
}

struct box {
    int left = kWindowWidth;
    int bottom = kWindowHeight;
    int right = -1;
    int top = -1;

    bool holds(int x, int y, int margin) const {
        return x >= left - margin && x <= right + margin && y >= bottom - margin &&
               y <= top + margin;
    }
};

// The white pixels of a frame in its rows from_row to to_row (counted from the bottom), and the
// box around them.
box white_box(const frame &f, int from_row, int to_row, int &count) {
    box b;
    count = 0;
    for (int y = from_row; y < to_row; ++y) {
        for (int x = 0; x < f.width; ++x) {
            if (is_white(pixel(f, x, y))) {
                ++count;
                b = {std::min(b.left, x), std::min(b.bottom, y), std::max(b.right, x),
                     std::max(b.top, y)};
            }
        }
    }
    return b;
}

// The brightest frame play makes: every ball of the limit in a cloud over the field centre,
// where the words of a pause stand. The words must stay readable over it, the rest of the
// frozen frame must still show, dimmed, and the frame after going on is the frame before.
TEST_F(Frame, ThePausedWordsStandOutOfTheBrightestFrame) {
    let_the_bricks_sink();
    for (int i = g_game->map->ball_count; i < kBallLimit; ++i) {
        roller_create(10.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        roller &ball = *g_game->map->rollers;
        const double turn = i * 137.50776405;
        const double reach = 9.0 * std::sqrt((i % 1024) / 1024.0);
        const int layer = i / 1024; // four layers, 1.2 units apart
        ball.pos = {static_cast<float>(reach * std::cos(turn * M_PI / 180.0)),
                    static_cast<float>(2.0 + layer * 1.2),
                    static_cast<float>(reach * std::sin(turn * M_PI / 180.0))};
    }
    ASSERT_EQ(g_game->map->ball_count, kBallLimit);
    draw();
    const frame playing = draw();
    save_picture(playing, "graphic_frame_ball_limit");
    g_game->paused = 1;
    const frame paused = draw();
    save_picture(paused, "graphic_frame_ball_limit_paused");

    // The two lines: the word above the middle row of the panel, the hint below it.
    int word_pixels = 0;
    int hint_pixels = 0;
    const box word = white_box(paused, 225, kWindowHeight, word_pixels);
    const box hint = white_box(paused, 0, 225, hint_pixels);
    ASSERT_GT(word_pixels, 500);
    ASSERT_GT(hint_pixels, 300);
    std::printf("PAUSED: %dx%d px; the hint: %dx%d px\n", word.right - word.left + 1,
                word.top - word.bottom + 1, hint.right - hint.left + 1, hint.top - hint.bottom + 1);
    EXPECT_GE(word.top - word.bottom + 1, 40) << "PAUSED stands over 40 px high";
    EXPECT_GE(word.right - word.left + 1, 180);
    EXPECT_GE(hint.top - hint.bottom + 1, 14);
    EXPECT_LT(hint.top, word.bottom);
    for (const box &line : {word, hint}) {
        EXPECT_NEAR((line.left + line.right) / 2.0, (kWindowWidth - 1) / 2.0, 3.0);
    }

    // Right behind the words: the pixels within 4 px of either line that are not the words.
    // Unpaused, the cloud of balls makes the place glare white.
    int behind = 0;
    int glaring = 0;
    colour brightest_behind{0, 0, 0};
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            if (!word.holds(x, y, 4) && !hint.holds(x, y, 4)) {
                continue;
            }
            glaring += brightness(pixel(playing, x, y)) >= 250;
            const colour c = pixel(paused, x, y);
            if (is_white(c)) {
                continue;
            }
            ++behind;
            if (luminance(c) > luminance(brightest_behind)) {
                brightest_behind = c;
            }
        }
    }
    const double worst = contrast({255, 255, 255}, brightest_behind);
    std::printf("unpaused, %d of the words' place's pixels glare white; paused, the brightest "
                "pixel behind the words is (%d,%d,%d): white on it has a contrast of %.1f:1\n",
                glaring, brightest_behind.r, brightest_behind.g, brightest_behind.b, worst);
    EXPECT_GT(glaring, 2000) << "the fixture does not glare where the words stand";
    EXPECT_GT(behind, 10000);
    EXPECT_GE(worst, 7.0) << "below WCAG's 7:1 for text";

    // Away from the words the frozen frame still shows, darker; nothing grows brighter.
    int dimmed = 0;
    int compared = 0;
    int brighter = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            const colour before = pixel(playing, x, y);
            const colour now = pixel(paused, x, y);
            brighter += !is_white(now) && brightness(now) > brightness(before);
            if (word.holds(x, y, 80) || hint.holds(x, y, 80) || brightness(before) < 100) {
                continue;
            }
            ++compared;
            const double kept = static_cast<double>(brightness(now)) / brightness(before);
            dimmed += kept >= 0.3 && kept <= 0.6;
        }
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(dimmed, compared) << "pixels of the field away from the words kept 30% to 60%";

    // Going on, the frame is drawn as before the pause, pixel for pixel: the words leave no
    // state behind.
    g_game->paused = 0;
    const frame going_on = draw();
    EXPECT_TRUE(going_on.rgb == playing.rgb);
}

// Whatever state comes before it, drawing a counter leaves lighting and the depth test on,
// texturing off, and the modelview matrix and its stack as they were.
TEST_F(Frame, ACounterLeavesTheStateTheFrameExpects) {
    struct before {
        bool lighting;
        bool depth_test;
        bool texture;
    };
    for (const before b : {before{true, true, false}, before{false, false, true},
                           before{true, false, true}, before{false, true, false}}) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(70.0, 18.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        glRotatef(33.0f, 0.0f, 1.0f, 0.0f);
        b.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        b.depth_test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        b.texture ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
        std::array<GLfloat, 16> matrix_before{};
        std::array<GLfloat, 16> matrix_after{};
        GLint depth_before = 0;
        GLint depth_after = 0;
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix_before.data());
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);

        text_display(0.0f, 23.0f, 0.0f, GLUT_BITMAP_HELVETICA_18, 150);

        glGetFloatv(GL_MODELVIEW_MATRIX, matrix_after.data());
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(depth_after, depth_before);
        EXPECT_EQ(std::memcmp(matrix_before.data(), matrix_after.data(), sizeof matrix_before), 0);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        // The white asked for inside is the colour current afterwards.
        std::array<GLfloat, 4> current{};
        glGetFloatv(GL_CURRENT_COLOR, current.data());
        EXPECT_EQ(current[0], 1.0f);
        EXPECT_EQ(current[1], 1.0f);
        EXPECT_EQ(current[2], 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Two strings are made per frame for the whole run; drawing many counters leaves the heap as
// it was once the driver has warmed up.
TEST_F(Frame, DrawingCountersKeepsNoMemory) {
    for (int i = 0; i < 100; ++i) {
        text_display(0.0f, 23.0f, 0.0f, GLUT_BITMAP_HELVETICA_18, i);
    }
    glFinish();
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 20000; ++i) {
        text_display(0.0f, 23.0f, 0.0f, GLUT_BITMAP_HELVETICA_18, -i * 7919);
    }
    glFinish();
    const std::size_t after = mallinfo2().uordblks;
    // A lost string would be at least 32 bytes a call: 640 kB here.
    EXPECT_LT(after, before + 64 * 1024) << "before " << before << ", after " << after;
}

// Every timed bonus running: taken at `taken`, the last step at `now`. (The bigger paddle's
// width is the test's to set, in the frame without the status too.)
void run_every_bonus(std::uint32_t taken, std::uint32_t now) {
    player &paddle = *g_game->players[0];
    const auto timer = static_cast<float>(taken);
    paddle.transverser_tick = timer;
    paddle.speed_tick = timer;
    paddle.inverser_tick = timer;
    paddle.size_tick = timer;
    g_game->last_tick = now;
}

// The pixels in which two frames differ, and the box around them.
box differences(const frame &a, const frame &b, int &count) {
    box found;
    count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const colour p = pixel(a, x, y);
            const colour q = pixel(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                ++count;
                found = {std::min(found.left, x), std::min(found.bottom, y),
                         std::max(found.right, x), std::max(found.top, y)};
            }
        }
    }
    return found;
}

// The rows of a box that hold white pixels, in runs: one run a line of words.
int lines_of_words(const frame &f, const box &b) {
    int lines = 0;
    bool in_line = false;
    for (int y = b.top; y >= b.bottom; --y) {
        bool white = false;
        for (int x = b.left; x <= b.right && !white; ++x) {
            white = is_white(pixel(f, x, y));
        }
        lines += white && !in_line ? 1 : 0;
        in_line = white;
    }
    return lines;
}

// The running bonuses stand in a column at the top left, on a dark panel, one line each: the
// rest of the frame (the field, the mother brick, the paddle, the counters) is the frame of no
// bonus, pixel for pixel. Drawing it reads no clock, so a recording is the same with it.
TEST_F(Frame, TheBonusStatusStandsTopLeftAndMovesNothingElse) {
    let_the_bricks_sink();
    g_game->players[0]->width = 8.0f; // the bigger paddle
    draw();
    const frame bare = draw();
    run_every_bonus(1000, 1000);
    const std::uint64_t readings = g_clock.readings;
    const frame four = draw();
    EXPECT_EQ(g_clock.readings, readings) << "the frame read the clock";
    // The frame after it is drawn as if it had not been there (the panel's black, left as the
    // colour material's, would darken the ball).
    EXPECT_TRUE(draw().rgb == four.rgb);
    save_picture(four, "graphic_frame_bonus_status");

    int changed = 0;
    const box status = differences(bare, four, changed);
    std::printf("the status of four bonuses: %d pixels changed, in x %d to %d, y %d to %d\n",
                changed, status.left, status.right, status.bottom, status.top);
    ASSERT_GT(changed, 0);
    // The top-left corner, clear of the counters at the middle and of the field below.
    EXPECT_GE(status.left, 0);
    EXPECT_LE(status.right, 200);
    EXPECT_GE(status.bottom, 360);
    EXPECT_LE(status.top, kWindowHeight - 1);
    EXPECT_EQ(lines_of_words(four, status), 4);
    int white = 0;
    white_box(four, status.bottom, status.top + 1, white);
    EXPECT_GT(white, 400);
    // Behind the words, a dark panel: nothing in the box grows brighter but the words.
    int brighter = 0;
    for (int y = status.bottom; y <= status.top; ++y) {
        for (int x = status.left; x <= status.right; ++x) {
            const colour now = pixel(four, x, y);
            brighter += brightness(now) > brightness(pixel(bare, x, y)) && chroma(now) > 8;
        }
    }
    EXPECT_EQ(brighter, 0) << "coloured pixels brighter than the field behind the panel";

    // Fewer bonuses, fewer lines; the time left changes the words only, in the same place.
    g_game->players[0]->transverser_tick = kBonusOff;
    g_game->players[0]->speed_tick = kBonusOff;
    const frame two = draw();
    int changed_two = 0;
    const box smaller = differences(bare, two, changed_two);
    EXPECT_EQ(lines_of_words(two, smaller), 2);
    // The first line stays where it was; the column ends two lines (19 pixels each) sooner.
    EXPECT_NEAR(smaller.top, status.top, 1);
    EXPECT_NEAR(smaller.bottom - status.bottom, 2 * 19, 3);
    g_game->last_tick = 5500;
    const frame later = draw();
    int changed_later = 0;
    const box same_place = differences(two, later, changed_later);
    EXPECT_GT(changed_later, 0) << "the seconds should have changed";
    EXPECT_GE(same_place.left, smaller.left);
    EXPECT_LE(same_place.right, smaller.right);
    EXPECT_GE(same_place.bottom, smaller.bottom);
    EXPECT_LE(same_place.top, smaller.top);

    // Over, the status is gone: the frame is the frame of no bonus again.
    g_game->last_tick = 11001;
    const frame over = draw();
    EXPECT_TRUE(over.rgb == bare.rgb);
}

// What the GL state holds that a frame or the overlay can change.
struct gl_state {
    std::array<GLboolean, 8> enabled;
    std::array<GLint, 4> blend_and_alpha; // source, destination, alpha function, render mode
    std::array<GLfloat, 4> colour;
    std::array<GLfloat, 4> raster;
    GLboolean raster_valid;
    GLfloat alpha_reference;
    GLfloat line_width;
    std::array<GLint, 4> viewport;
    std::array<GLint, 4> depths_and_mode; // modelview, projection stack depth, matrix mode,
                                          // feedback buffer size
    std::array<GLfloat, 16> modelview;
    std::array<GLfloat, 16> projection;
    std::array<GLfloat, 4> material; // the front faces' diffuse colour

    bool operator==(const gl_state &) const = default;
};

gl_state read_gl_state() {
    gl_state s{};
    const GLenum caps[] = {GL_BLEND,      GL_DEPTH_TEST,  GL_LIGHTING,  GL_TEXTURE_2D,
                           GL_ALPHA_TEST, GL_LINE_SMOOTH, GL_CULL_FACE, GL_COLOR_MATERIAL};
    for (std::size_t i = 0; i < s.enabled.size(); ++i) {
        s.enabled[i] = glIsEnabled(caps[i]);
    }
    glGetIntegerv(GL_BLEND_SRC, &s.blend_and_alpha[0]);
    glGetIntegerv(GL_BLEND_DST, &s.blend_and_alpha[1]);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &s.blend_and_alpha[2]);
    glGetIntegerv(GL_RENDER_MODE, &s.blend_and_alpha[3]);
    glGetFloatv(GL_ALPHA_TEST_REF, &s.alpha_reference);
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    glGetFloatv(GL_CURRENT_RASTER_POSITION, s.raster.data());
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &s.raster_valid);
    glGetFloatv(GL_LINE_WIDTH, &s.line_width);
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.depths_and_mode[0]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.depths_and_mode[1]);
    glGetIntegerv(GL_MATRIX_MODE, &s.depths_and_mode[2]);
    glGetIntegerv(GL_FEEDBACK_BUFFER_SIZE, &s.depths_and_mode[3]);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, s.material.data());
    return s;
}

// The overlay gives back every bit of the GL state it changed, whatever state it met, and the
// first time a character is taken from freeglut too.
TEST_F(Frame, TheOverlayGivesBackTheGLState) {
    const char *const lines[] = {"Wq&%", "Wq&% 42"}; // taken the first time, then known
    for (const char *line : lines) {
        for (const bool lit : {true, false}) {
            SCOPED_TRACE(::testing::Message() << line << (lit ? ", lit" : ", unlit"));
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            gluLookAt(70.0, 18.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
            lit ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
            lit ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            lit ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glLineWidth(lit ? 1.0f : 3.0f);
            glEnable(GL_COLOR_MATERIAL);
            glColor4f(1.0f, 0.0f, 0.5f, 0.25f);
            glRasterPos3f(0.0f, 23.0f, 0.0f);
            const gl_state before = read_gl_state();

            overlay_begin();
            overlay_panel(10.0, 10.0, 200.0, 100.0, 0.6f);
            overlay_text(line, 100.0, 40.0,
                         {.cap_height = 30.0, .stroke = 3.0, .font = overlay_font::mono_roman},
                         {1.0f, 0.8f, 0.2f, 1.0f}, overlay_align::centre);
            overlay_end();

            EXPECT_TRUE(read_gl_state() == before);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

// With the game's own font, the overlay draws the words' image as overlay_words makes it without
// GL: each pixel it covers blended over what was there, at the place it gives, and every other
// pixel left as it was.
TEST_F(Frame, TheOverlayDrawsTheOwnFontsImageWhereItSays) {
    const char *line = "Wq&% 42";
    const overlay_pen pen = {.cap_height = 30.0, .stroke = 3.0};
    const overlay_colour ink = {1.0f, 0.8f, 0.2f, 0.9f};
    const std::array<std::uint8_t, 3> ground = {64, 128, 192};
    glClearColor(ground[0] / 255.0f, ground[1] / 255.0f, ground[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    overlay_set_glyph_source(overlay_glyph_source::own);
    overlay_begin();
    overlay_text(line, 320.0, 200.0, pen, ink, overlay_align::centre);
    overlay_end();
    overlay_set_glyph_source(overlay_glyph_source::freeglut);
    const frame drawn = read_back_buffer();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    overlay_words words;
    glGetIntegerv(GL_VIEWPORT, words.viewport.data());
    words.colour = ink;
    overlay_words_add(words, line, 320.0, 200.0, pen, overlay_align::centre, stroke_font_glyph);
    const overlay_image image = overlay_words_image(words);
    ASSERT_NE(image.rgba, nullptr);
    int covered = 0;
    int wrong = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            const int ix = x - image.left;
            const int iy = y - image.bottom;
            const bool inside = ix >= 0 && iy >= 0 && ix < image.width && iy < image.height;
            const std::uint8_t *src =
                inside ? &image.rgba[(static_cast<std::size_t>(iy) * image.width + ix) * 4]
                       : nullptr;
            const double alpha = src != nullptr ? src[3] / 255.0 : 0.0;
            covered += alpha > 0.0 ? 1 : 0;
            for (int channel = 0; channel < 3; ++channel) {
                const int got = drawn.rgb[(static_cast<std::size_t>(y) * drawn.width + x) * 3 +
                                          static_cast<std::size_t>(channel)];
                const double want = alpha > 0.0
                                        ? src[channel] * alpha + ground[channel] * (1.0 - alpha)
                                        : ground[channel];
                // Blending rounds to a level either way; a pixel left alone is left to the bit.
                wrong += std::abs(got - want) > (alpha > 0.0 ? 1.0 : 0.0) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(covered, 500);
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace cirkulon::testing
