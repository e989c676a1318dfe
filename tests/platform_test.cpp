// platform_test.cpp: what the seam does with SDL's own queue.
#include "platform.hpp"

#include "fake_platform.hpp"

#include <gtest/gtest.h>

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

} // namespace
} // namespace cirkulon::testing
