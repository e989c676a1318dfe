// platform_test.cpp: what the seam does with SDL's own queue, and how it counts the clock.
#include "platform/platform.hpp"

#include "fake_platform.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace cirkulon::testing {
namespace {

// SDL's own queue under the seam's SDL hooks, on SDL's headless video driver, with the real
// clock underneath played by the test.
class SdlQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        g_wall_now = 0;
        platform_set_wall_clock([] { return g_wall_now; });
        platform_take_redraw();
    }
    void TearDown() override {
        platform_set_wall_clock(nullptr);
        SDL_Quit();
    }

    // Queues the events in SDL, then takes every one that the seam hands on.
    static std::vector<SDL_Event> through_the_seam(std::vector<SDL_Event> queued) {
        for (SDL_Event &event : queued) {
            EXPECT_EQ(SDL_PushEvent(&event), 0);
        }
        std::vector<SDL_Event> handed;
        SDL_Event event;
        while (platform_system_hooks().poll_event(&event) != 0) {
            handed.push_back(event);
        }
        return handed;
    }
};

std::vector<Uint8> types(const std::vector<SDL_Event> &events) {
    std::vector<Uint8> seen;
    seen.reserve(events.size());
    for (const SDL_Event &event : events) {
        seen.push_back(event.type);
    }
    return seen;
}

constexpr Uint8 kFocus = SDL_APPINPUTFOCUS;

// What a window manager (openbox) answers when play's window replaces the title's: the focus
// goes, comes back to the new window, the pointer crosses. None of it is the player leaving, so
// none of it reaches play (or its recording); every other event does, in order. Once the new
// window has held the focus for a moment, a loss of it is the player's again.
TEST_F(SdlQueue, TheWindowManagersAnswerToTheWindowsMakingIsDropped) {
    platform_window_made();
    EXPECT_EQ(types(through_the_seam({window_activation(0, kFocus), key_down(SDLK_d),
                                      window_activation(1, kFocus),
                                      window_activation(0, SDL_APPMOUSEFOCUS), key_up(SDLK_d)})),
              (std::vector<Uint8>{SDL_KEYDOWN, SDL_KEYUP}));
    g_wall_now = 99;
    EXPECT_TRUE(through_the_seam({window_activation(0, kFocus)}).empty())
        << "the focus is still settling";
    g_wall_now = 100;
    const std::vector<SDL_Event> later = through_the_seam({window_activation(0, kFocus)});
    ASSERT_EQ(later.size(), 1u) << "held 100 ms, the focus is the player's";
    EXPECT_EQ(later[0].active.gain, 0);
    EXPECT_EQ(later[0].active.state, kFocus);
}

// A bare X server gives a new window no focus at all: the window's making ends a second after
// the first look at its queue, however late that first look comes.
TEST_F(SdlQueue, WithoutAFocusTheMakingEndsASecondAfterTheFirstLook) {
    platform_window_made();
    g_wall_now = 5000; // the warm-up and the start-up of play took their time
    EXPECT_TRUE(through_the_seam({}).empty());
    g_wall_now = 5999;
    EXPECT_TRUE(through_the_seam({window_activation(0, kFocus | SDL_APPACTIVE)}).empty());
    g_wall_now = 6000;
    EXPECT_EQ(through_the_seam({window_activation(0, SDL_APPACTIVE)}).size(), 1u);
}

// With no window being made, every activation is handed on; an exposure, a resize or the window
// coming back in front or into view asks for a drawing, once.
TEST_F(SdlQueue, ActivationsPassAndTheWindowAsksToBeDrawnAgain) {
    EXPECT_EQ(
        through_the_seam({window_activation(0, kFocus), window_activation(1, SDL_APPMOUSEFOCUS),
                          window_activation(0, SDL_APPACTIVE)})
            .size(),
        3u);
    SDL_Event event;
    EXPECT_FALSE(platform_take_redraw()) << "a loss or the pointer asks for nothing";
    struct row {
        SDL_Event event;
        bool asks;
    };
    SDL_Event exposed{};
    exposed.type = SDL_VIDEOEXPOSE;
    SDL_Event resized{};
    resized.type = SDL_VIDEORESIZE;
    for (const row &r :
         {row{exposed, true}, row{resized, true}, row{window_activation(1, kFocus), true},
          row{window_activation(1, SDL_APPACTIVE), true},
          row{window_activation(1, SDL_APPMOUSEFOCUS), false}, row{key_down(SDLK_p), false}}) {
        SDL_Event queued = r.event;
        ASSERT_EQ(SDL_PushEvent(&queued), 0);
        ASSERT_EQ(platform_poll_event(&event), 1);
        EXPECT_EQ(platform_take_redraw(), r.asks) << "event type " << int{r.event.type};
        EXPECT_FALSE(platform_take_redraw()) << "asked once";
    }
    // A window being made still asks for its drawing, though its activations are dropped.
    platform_window_made();
    EXPECT_TRUE(through_the_seam({window_activation(1, kFocus)}).empty());
    EXPECT_TRUE(platform_take_redraw());
}

std::vector<std::uint32_t> g_script;
std::size_t g_next = 0;
std::uint32_t script_ticks() {
    return g_script.at(g_next++);
}
std::vector<SDL_Event> g_queued;
int script_poll(SDL_Event *event) {
    if (g_queued.empty()) {
        return 0;
    }
    *event = g_queued.front();
    g_queued.erase(g_queued.begin());
    return 1;
}

// A pass's record as the seam hands it over: every event taken and every reading, in order,
// the readings in runs of one value, each counted once. A run ends where the value changes and
// where the pass is taken; what was handed out under other hooks belongs to no pass.
TEST(PlatformTest, EachPassIsRecordedAsTheSeamHandsItOut) {
    const platform_hooks before = platform_current_hooks();
    g_script = {5, 5, 7, 7, 7, 7, 4294967295u, 0, 0, 9, 9, 9};
    g_next = 0;
    g_queued = {key_down(SDLK_d), key_up(SDLK_d), window_closed()};
    platform_set_hooks({script_ticks, script_poll, before.exit});
    std::vector<std::uint32_t> read;
    const auto read_clock = [&read](int times) {
        for (int i = 0; i < times; ++i) {
            read.push_back(platform_ticks());
        }
    };
    const auto types = [](const platform_pass &pass) {
        std::vector<Uint8> seen;
        seen.reserve(pass.events.size());
        for (const SDL_Event &event : pass.events) {
            seen.push_back(event.type);
        }
        return seen;
    };
    SDL_Event event;
    platform_pass pass;
    ASSERT_EQ(platform_poll_event(&event), 1);
    read_clock(5);
    ASSERT_EQ(platform_poll_event(&event), 1);
    platform_take_pass(pass); // the end of a pass
    EXPECT_EQ(types(pass), (std::vector<Uint8>{SDL_KEYDOWN, SDL_KEYUP}));
    EXPECT_EQ(pass.runs, (std::vector<platform_reading_run>{{5, 2}, {7, 3}}));
    read_clock(4); // the same value goes on in the next pass, then the clock wraps
    platform_take_pass(pass);
    EXPECT_TRUE(pass.events.empty());
    EXPECT_EQ(pass.runs, (std::vector<platform_reading_run>{{7, 1}, {4294967295u, 1}, {0, 2}}));
    ASSERT_EQ(platform_poll_event(&event), 1);
    ASSERT_EQ(platform_poll_event(&event), 0);
    platform_take_pass(pass);
    EXPECT_EQ(types(pass), (std::vector<Uint8>{SDL_QUIT}));
    EXPECT_TRUE(pass.runs.empty()) << "a pass that reads no clock";
    read_clock(1);
    g_queued = {key_down(SDLK_p)};
    ASSERT_EQ(platform_poll_event(&event), 1);
    platform_set_hooks({script_ticks, script_poll, before.exit});
    read_clock(2);
    platform_take_pass(pass);
    EXPECT_TRUE(pass.events.empty()) << "the event under the hooks before is no pass's";
    EXPECT_EQ(pass.runs, (std::vector<platform_reading_run>{{9, 2}}))
        << "the reading under the hooks before is not counted";
    EXPECT_EQ(read, g_script);
    platform_set_hooks(before);
}

} // namespace
} // namespace cirkulon::testing
