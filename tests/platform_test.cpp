// platform_test.cpp: what the seam does with SDL's own queue, and how it counts the clock.
#include "platform.hpp"

#include "fake_platform.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace cirkulon::testing {
namespace {

// What SDL queued while the play window was being made, before play's first pass: the title's
// window losing the focus as it goes (sdl12-compat makes a new window for play) must not pause
// play. The activations go; every other event stays, in order, for play.
TEST(PlatformTest, DroppingTheActivationsLeavesEveryOtherEvent) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Event queued[] = {window_activation(0, SDL_APPINPUTFOCUS), key_down(SDLK_d),
                          window_activation(1, SDL_APPINPUTFOCUS | SDL_APPACTIVE), key_up(SDLK_d)};
    for (SDL_Event &event : queued) {
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    platform_drop_activations();
    std::vector<Uint8> left;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        left.push_back(event.type);
    }
    SDL_Quit();
    EXPECT_EQ(left, (std::vector<Uint8>{SDL_KEYDOWN, SDL_KEYUP}));
}

std::vector<std::uint32_t> g_script;
std::size_t g_next = 0;
std::uint32_t script_ticks() {
    return g_script.at(g_next++);
}
std::vector<std::pair<std::uint32_t, std::uint64_t>> g_told;
void tell(platform_reading_run run) {
    g_told.emplace_back(run.value, run.count);
}

// The runs that the seam tells and hands over are every reading in order, each counted once:
// a run ends where the value changes and where it is taken, and the readings made under other
// hooks belong to nobody.
TEST(PlatformTest, TheClocksReadingsAreCountedInRunsOfEqualValues) {
    const platform_hooks before = platform_current_hooks();
    g_script = {5, 5, 7, 7, 7, 7, 4294967295u, 0, 0, 9, 9, 9};
    g_next = 0;
    g_told.clear();
    platform_set_hooks({script_ticks, before.poll_event, before.exit, tell});
    std::vector<std::uint32_t> read;
    const auto read_clock = [&read](int times) {
        for (int i = 0; i < times; ++i) {
            read.push_back(platform_ticks());
        }
    };
    read_clock(5);
    platform_reading_run taken = platform_take_reading_run(); // the end of a pass
    EXPECT_EQ(g_told, (decltype(g_told){{5, 2}}));
    EXPECT_EQ(taken.value, 7u);
    EXPECT_EQ(taken.count, 3u);
    read_clock(4); // the same value goes on in the next pass, then the clock wraps
    taken = platform_take_reading_run();
    EXPECT_EQ(g_told, (decltype(g_told){{5, 2}, {7, 1}, {4294967295u, 1}}));
    EXPECT_EQ(taken.value, 0u);
    EXPECT_EQ(taken.count, 2u);
    EXPECT_EQ(platform_take_reading_run().count, 0u) << "a pass that reads no clock";
    read_clock(1);
    platform_set_hooks({script_ticks, before.poll_event, before.exit, tell});
    read_clock(2);
    taken = platform_take_reading_run();
    EXPECT_EQ(taken.value, 9u);
    EXPECT_EQ(taken.count, 2u) << "the reading under the hooks before is not counted";
    EXPECT_EQ(g_told.size(), 3u);
    EXPECT_EQ(read, g_script);
    platform_set_hooks(before);
}

} // namespace
} // namespace cirkulon::testing
