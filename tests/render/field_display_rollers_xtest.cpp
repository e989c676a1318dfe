// field_display_rollers_xtest.cpp: skipping the balls out of view leaves every pixel of the field
// as it was.
#include "fake_platform.hpp"
#include "game_fixture.hpp"
#include "literal_frame.hpp"
#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "play/input.hpp"
#include "render/field_display.hpp"
#include "render/field_display_internal.hpp"
#include "render/graphic.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

// Both buffers of the window as the field left them.
struct frame {
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint32_t> depth;
};

frame read_back_buffer() {
    const SDL_Surface &screen = *SDL_GetVideoSurface();
    const auto pixels = static_cast<std::size_t>(screen.w) * static_cast<std::size_t>(screen.h);
    frame f;
    f.rgba.resize(pixels * 4);
    f.depth.resize(pixels);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screen.w, screen.h, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    glReadPixels(0, 0, screen.w, screen.h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, f.depth.data());
    return f;
}

long differing_pixels(const frame &a, const frame &b) {
    long differing = 0;
    for (std::size_t i = 0; i < a.depth.size(); ++i) {
        const bool colour = a.rgba[i * 4] != b.rgba[i * 4] ||
                            a.rgba[i * 4 + 1] != b.rgba[i * 4 + 1] ||
                            a.rgba[i * 4 + 2] != b.rgba[i * 4 + 2];
        differing += colour || a.depth[i] != b.depth[i] ? 1 : 0;
    }
    return differing;
}

long lit_pixels(const frame &f) {
    long lit = 0;
    for (std::size_t i = 0; i < f.depth.size(); ++i) {
        lit += (f.rgba[i * 4] | f.rgba[i * 4 + 1] | f.rgba[i * 4 + 2]) != 0 ? 1 : 0;
    }
    return lit;
}

// The field, the paddle and the light of one frame, with the balls drawn one way or the other.
frame field_with(void (*balls)()) {
    graphic_prepare_display();
    balls();
    bricker_display();
    player_display(0);
    return read_back_buffer();
}

int balls_out_of_view() {
    std::array<double, 16> projection{};
    std::array<double, 16> modelview{};
    graphic_prepare_display();
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    const view_planes view = view_planes_of(projection, modelview);
    int out = 0;
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        out += sphere_outside_view(view, ball->pos.x, ball->pos.y, ball->pos.z, ball->radius, 1.0)
                   ? 1
                   : 0;
    }
    return out;
}

// The window of CIRKULON_TEST_SCALE times 640x480 (1 when unset), opened once as the game does.
class FieldOfARecording : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const char *scale = std::getenv("CIRKULON_TEST_SCALE");
        const int times = scale != nullptr ? std::atoi(scale) : 1;
        platform_window_choose(
            {kPictureWidth * times, kPictureHeight * times, window_mode::window});
        fake_platform_install();
        game_init();
        graphic_create(0);
    }

    static void TearDownTestSuite() {
        release_game();
        fake_platform_remove();
    }

    // Replays the recording to where it was cut: Escape, in the game's last pass.
    static void replay(const std::string &name) {
        replay_kept_recording(std::string(CIRKULON_RECORDINGS) + "/" + name);
        fake_platform_install();
    }
};

TEST_F(FieldOfARecording, SkippingTheBallsOutOfViewChangesNoPixel) {
    struct row {
        const char *recording;
        int fewest_out_of_view; // what the recording's end shows: balls the frame skips
    };
    const row rows[] = {
        {"few-balls.rec", 1},          // a dozen splits, a few balls past the paddle
        {"split-held.rec", 1500},      // D held for 8 s: two thousand balls, most flying away
        {"split-held-long.rec", 2000}, // held for 16 s: thousands of units out
    };
    const SDL_Surface &screen = *SDL_GetVideoSurface();
    for (const row &r : rows) {
        SCOPED_TRACE(r.recording);
        replay(r.recording);
        if (HasFatalFailure()) {
            return;
        }
        // The view as recorded, and turned to two other sides of the field.
        for (const float turn : {0.0f, 120.0f, 240.0f}) {
            SCOPED_TRACE("turned by " + std::to_string(turn));
            g_game->players[0]->theta += turn;
            player_update(0);
            if (turn == 0.0f) {
                EXPECT_GE(balls_out_of_view(), r.fewest_out_of_view);
            }
            // The light is placed by the view of the frame before: one frame first.
            field_with(literal::draw_every_ball);
            const frame all = field_with(literal::draw_every_ball);
            const frame skipping = field_with(roller_display);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_GT(lit_pixels(all), screen.w * screen.h / 100);
            EXPECT_EQ(differing_pixels(all, skipping), 0)
                << "in a " << screen.w << "x" << screen.h << " window";
        }
    }
}

} // namespace
} // namespace cirkulon::testing
