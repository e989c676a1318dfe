// graphic_warm_up_xtest.cpp: play draws the same pixels whether the renderer was warmed up or not.
#include "fake_platform.hpp"
#include "platform/platform_window.hpp"
#include "play/input.hpp"
#include "render/graphic.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/map_setup.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"
#include "sdl_swap.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <SDL.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// What a run of play showed: every frame, as a digest of its colour and depth, and how many of
// its pixels are lit.
constexpr int kPasses = 120; // 2.4 s of play in 20 ms steps: the bricks land, the ball comes back

struct shown_frame {
    std::uint64_t digest;
    int lit;
};

struct run_record {
    int frames;
    std::array<shown_frame, kPasses> shown;
};

run_record *g_record = nullptr; // where the running child writes

std::uint64_t fnv1a(std::uint64_t hash, const void *data, std::size_t size) {
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    return hash;
}

} // namespace

// The swap, taken here first so that the back buffer is read while it holds the whole frame.
extern "C" void SDL_GL_SwapBuffers(void) {
    const auto pixels = static_cast<std::size_t>(cirkulon::kWindowWidth * cirkulon::kWindowHeight);
    std::vector<std::uint8_t> rgba(pixels * 4);
    std::vector<std::uint32_t> depth(pixels);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, cirkulon::kWindowWidth, cirkulon::kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glReadPixels(0, 0, cirkulon::kWindowWidth, cirkulon::kWindowHeight, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, depth.data());
    if (g_record != nullptr && g_record->frames < kPasses) {
        shown_frame &f = g_record->shown[static_cast<std::size_t>(g_record->frames++)];
        f.digest = fnv1a(fnv1a(0xcbf29ce484222325ULL, rgba.data(), rgba.size()), depth.data(),
                         depth.size() * sizeof depth[0]);
        f.lit = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            f.lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
        }
    }
    cirkulon::testing::sdl_swap_buffers();
}

namespace cirkulon::testing {
namespace {

enum class start { warmed_up, cold };

// The video set-up of play: graphic_create itself, or the same steps without its warm-up.
void open_play_window(start how) {
    if (how == start::warmed_up) {
        graphic_create(0);
        return;
    }
    g_game->graphic = new graphic{};
    g_game->graphic->window = platform_window_open(window_use::play, false);
    g_game->graphic->picture =
        window_fit(g_game->graphic->window.width, g_game->graphic->window.height);
    int argc = 1;
    char name[] = "cirkulon";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    graphic_init();
}

// Start-up in the game's order on a window of its own, then the loop's passes: a step of 20 ms
// and a frame. Exits with 0 when every frame was drawn without a GL error.
[[noreturn]] void play(start how, run_record &record) {
    g_record = &record;
    int status = 0;
    try {
        fake_platform_install();
        g_clock.now = 1000;
        game_init();
        open_play_window(how);
        input_create();
        player_create(0);
        field_random_seed(g_game->random, kFieldRandomUnseeded); // the field every game builds
        map_create();
        physics_create();
        g_game->score = 0;
        for (int pass = 0; pass < kPasses; ++pass) {
            g_clock.now += 20;
            physics_update();
            graphic_display();
            status |= glGetError() != GL_NO_ERROR ? 1 : 0;
        }
    } catch (const exit_called &) {
        status = 2; // the game ended: the ball was lost
    }
    _exit(status);
}

// Each start in a process of its own, with its own connection to the display and its own
// OpenGL context, so that the cold one meets every state for the first time in play.
run_record record_play(start how, run_record *shared) {
    *shared = run_record{};
    const pid_t child = fork();
    if (child == 0) {
        play(how, *shared);
    }
    int status = -1;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return *shared;
}

TEST(WarmUp, PlayShowsTheSamePixelsWithAndWithoutIt) {
    void *memory = mmap(nullptr, sizeof(run_record), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto *shared = static_cast<run_record *>(memory);

    const run_record cold = record_play(start::cold, shared);
    const run_record warm = record_play(start::warmed_up, shared);
    munmap(memory, sizeof(run_record));

    ASSERT_EQ(cold.frames, kPasses);
    ASSERT_EQ(warm.frames, kPasses);
    int differing = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const shown_frame &c = cold.shown[static_cast<std::size_t>(pass)];
        const shown_frame &w = warm.shown[static_cast<std::size_t>(pass)];
        EXPECT_GT(c.lit, 20000) << "frame " << pass + 1 << " shows little of the field";
        if (c.digest != w.digest || c.lit != w.lit) {
            ++differing;
            ADD_FAILURE() << "frame " << pass + 1 << " differs: " << c.lit << " lit pixels cold, "
                          << w.lit << " warmed up";
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace cirkulon::testing
