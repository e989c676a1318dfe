// shader_renderer_xtest.cpp: the shader renderer's frame against the classic's, on the scenes
// of the frame benchmark and the fields the real recordings end with; and its fall-back.
#include "fake_platform.hpp"
#include "game_fixture.hpp"
#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "render/graphic.hpp"
#include "render/renderer.hpp"
#include "render/renderer_internal.hpp"
#include "render/shader_renderer.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "standing_field.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

// At least this share of the pixels lie within kNearLevels of the classic's in every channel,
// and the lit pixels of the two frames are as many to within kLitShare.
constexpr double kNearShare = 0.95;
constexpr int kNearLevels = 16;
constexpr double kLitShare = 0.02;

struct picture {
    int width;
    int height;
    std::vector<std::uint8_t> rgba; // rows from the bottom
};

picture back_buffer() {
    const SDL_Surface &screen = *SDL_GetVideoSurface();
    picture p{screen.w, screen.h, {}};
    p.rgba.resize(static_cast<std::size_t>(screen.w) * static_cast<std::size_t>(screen.h) * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screen.w, screen.h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

// Two frames of the renderer, so that the light stands where its frame before put it; the
// second is read.
picture frame_of(renderer_kind kind) {
    renderer_use(kind);
    renderer_draw_frame();
    renderer_draw_frame();
    picture p = back_buffer();
    renderer_use(renderer_kind::classic);
    return p;
}

struct likeness {
    double near_share; // pixels within kNearLevels in every channel
    long classic_lit;
    long shader_lit;
    double lit_difference() const {
        return std::abs(static_cast<double>(shader_lit - classic_lit)) /
               static_cast<double>(std::max(classic_lit, 1L));
    }
};

bool lit(const std::uint8_t *p) {
    return (p[0] | p[1] | p[2]) != 0;
}

likeness compare(const picture &classic, const picture &shader) {
    const std::size_t pixels = classic.rgba.size() / 4;
    long near = 0;
    likeness l{0.0, 0, 0};
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t *a = &classic.rgba[i * 4];
        const std::uint8_t *b = &shader.rgba[i * 4];
        bool close = true;
        for (int c = 0; c < 3; ++c) {
            close = close && std::abs(a[c] - b[c]) <= kNearLevels;
        }
        near += close ? 1 : 0;
        l.classic_lit += lit(a) ? 1 : 0;
        l.shader_lit += lit(b) ? 1 : 0;
    }
    l.near_share = static_cast<double>(near) / static_cast<double>(pixels);
    return l;
}

// A binary PPM of the picture, top row first; with a difference, each channel's distance
// grown four times.
void write_ppm(const std::string &path, const picture &p, const picture *against) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                int value = p.rgba[i + c];
                if (against != nullptr) {
                    value = std::min(255, 4 * std::abs(value - against->rgba[i + c]));
                }
                out.put(static_cast<char>(value));
            }
        }
    }
}

// The classic, the shader renderer's frame and their difference, side by side in one picture.
picture side_by_side(const picture &classic, const picture &shader) {
    picture both{classic.width * 3, classic.height, {}};
    both.rgba.resize(static_cast<std::size_t>(both.width) * both.height * 4);
    for (int y = 0; y < classic.height; ++y) {
        for (int x = 0; x < classic.width; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * classic.width + x) * 4;
            const std::size_t row = static_cast<std::size_t>(y) * both.width;
            for (int c = 0; c < 4; ++c) {
                const int a = classic.rgba[from + c];
                const int b = shader.rgba[from + c];
                both.rgba[(row + x) * 4 + c] = static_cast<std::uint8_t>(a);
                both.rgba[(row + classic.width + x) * 4 + c] = static_cast<std::uint8_t>(b);
                both.rgba[(row + 2 * classic.width + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::min(255, 4 * std::abs(a - b)));
            }
        }
    }
    return both;
}

// The worst pair so far, kept to be written when a comparison fails.
struct worst_pair {
    double near_share = 2.0;
    std::string name;
    picture classic;
    picture shader;
};

worst_pair g_worst;

std::string failure_folder() {
    const char *where = std::getenv("CIRKULON_TEST_ARTIFACTS");
    return where != nullptr ? where : ".";
}

// The two frames compared, the pair written beside the test and named in the failure.
void expect_alike(const std::string &name) {
    const picture classic = frame_of(renderer_kind::classic);
    const picture shader = frame_of(renderer_kind::shader);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const likeness l = compare(classic, shader);
    if (l.near_share < g_worst.near_share) {
        g_worst = {l.near_share, name, classic, shader};
    }
    std::printf("%-28s near %.4f  lit classic %ld shader %ld (%.2f%%)\n", name.c_str(),
                l.near_share, l.classic_lit, l.shader_lit, 100.0 * l.lit_difference());
    const bool alike = l.near_share >= kNearShare && l.lit_difference() <= kLitShare;
    if (!alike) {
        const std::string base = failure_folder() + "/shader-" + name;
        write_ppm(base + "-classic.ppm", classic, nullptr);
        write_ppm(base + "-shader.ppm", shader, nullptr);
        write_ppm(base + "-difference.ppm", shader, &classic);
        write_ppm(base + "-side-by-side.ppm", side_by_side(classic, shader), nullptr);
        ADD_FAILURE() << name << ": " << l.near_share * 100.0 << "% of pixels within "
                      << kNearLevels << " levels, lit " << l.classic_lit << " against "
                      << l.shader_lit << "; see " << base
                      << "-{classic,shader,difference,side-by-side}.ppm";
    }
}

// The play window of 640x480 with both renderers set up in it.
class ShaderFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        platform_window_choose({kPictureWidth, kPictureHeight, window_mode::window});
        fake_platform_install();
        game_init();
        graphic_create(0);
        std::string why;
        ASSERT_TRUE(shader_renderer_create(why)) << why;
        renderer_use(renderer_kind::classic);
    }

    static void TearDownTestSuite() {
        if (g_worst.near_share <= 1.0) {
            const std::string base = failure_folder() + "/shader-worst";
            write_ppm(base + "-classic.ppm", g_worst.classic, nullptr);
            write_ppm(base + "-shader.ppm", g_worst.shader, nullptr);
            write_ppm(base + "-side-by-side.ppm", side_by_side(g_worst.classic, g_worst.shader),
                      nullptr);
            std::printf("worst pair: %s, written to %s-{classic,shader,side-by-side}.ppm\n",
                        g_worst.name.c_str(), base.c_str());
        }
        release_game();
        fake_platform_remove();
    }
};

TEST_F(ShaderFrame, DrawsTheBenchmarkScenesAsTheClassicDoes) {
    bench::build_scene_field();
    for (const int balls : {1, 1024, 4096}) {
        bench::set_ball_scene(balls);
        expect_alike("scene-" + std::to_string(balls));
    }
    // Paused, with the panel and its words over the field.
    g_game->paused = 1;
    expect_alike("scene-4096-paused");
    g_game->paused = 0;
    release_field();
}

TEST_F(ShaderFrame, DrawsTheEndsOfTheRecordingsAsTheClassicDoes) {
    for (const char *name : {"few-balls.rec", "split-held.rec", "split-held-long.rec"}) {
        replay_kept_recording(std::string(CIRKULON_RECORDINGS) + "/" + name);
        ASSERT_FALSE(HasFatalFailure()) << name;
        fake_platform_install();
        expect_alike(name);
    }
}

} // namespace
} // namespace cirkulon::testing
