// runner_test.cpp: play's start-up, passes and end through the runner, and what its listeners
// hear: the entities end play by returning, never by ending the process.
#include "play/runner.hpp"

#include "failing_allocation.hpp"
#include "game_fixture.hpp"
#include "record/dump.hpp"
#include "record/timeline.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

std::vector<std::string> g_heard;

std::vector<platform_pass> g_inputs; // the start-up's, then each pass's

void heard_start(const platform_pass &start_up) {
    g_heard.emplace_back("started");
    g_inputs.push_back(start_up);
}
void heard_pass_begin() {
    g_heard.emplace_back("pass");
}
void heard_pass_end(const platform_pass &input, const happening_list &what) {
    g_heard.push_back("passed " + happenings_line(what));
    g_inputs.push_back(input);
}
void heard_end(play_ending how) {
    g_heard.push_back(std::string("ended ") + timeline_ending_word(timeline_ending_for(how)));
}

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake_platform_install();
        g_heard.clear();
        g_inputs.clear();
        game_init();
        run_ = runner{};
        run_.listeners.push_back({heard_start, heard_pass_begin, heard_pass_end, heard_end});
    }
    void TearDown() override {
        release_game();
        fake_platform_remove();
    }

    // The runner's call, with the process's end turned into a failure of the test.
    template <typename Call> play_ending without_exit(Call call) {
        try {
            return call();
        } catch (const exit_called &called) {
            ADD_FAILURE() << "the process was ended with status " << called.status;
            return play_ending::none;
        }
    }
    play_ending start() {
        return without_exit([this] { return runner_start(run_); });
    }
    play_ending pass() {
        return without_exit([this] { return runner_pass(run_); });
    }

    runner run_;
};

// Escape, a closed window and the last ball lost each end the pass they come in and come back
// as its ending; the listeners hear the pass, then the end, and the process goes on.
TEST_F(RunnerTest, EveryEndingComesBackThroughTheRunner) {
    struct ending_case {
        const char *name;
        SDL_Event event; // queued before the pass (type 0: none)
        bool sink_the_ball;
        play_ending how;
        const char *happened;
    };
    const ending_case cases[] = {
        {"Escape", key_down(SDLK_ESCAPE), false, play_ending::escape, "end:escape"},
        {"the window closed", window_closed(), false, play_ending::window, "end:window"},
        {"the last ball lost", SDL_Event{}, true, play_ending::lost, "lost end:lost"},
    };
    for (const ending_case &c : cases) {
        SCOPED_TRACE(c.name);
        release_game();
        SetUp();
        g_clock.now = 100;
        ASSERT_EQ(start(), play_ending::none);
        const bricker *first_made_at = g_game->map->brickers;
        while (first_made_at->next != nullptr) {
            first_made_at = first_made_at->next;
        }
        const bricker &first_made = *first_made_at; // still sinking: every step moves it
        const float brick_height = first_made.pos.y;
        if (c.event.type != 0) {
            g_events.push_back(c.event);
            g_events.push_back(key_down(SDLK_d)); // behind the way out: never handled
        }
        if (c.sink_the_ball) {
            // Beyond the ring it falls away: 10 ms more take it below -30.
            g_game->map->rollers->pos = {60.0f, -29.9f, 0.0f};
        }
        g_clock.now = 110;
        EXPECT_EQ(pass(), c.how);
        EXPECT_EQ(g_game->ending, c.how);
        EXPECT_EQ(g_heard,
                  (std::vector<std::string>{"started", "pass", std::string("passed ") + c.happened,
                                            std::string("ended ") +
                                                timeline_ending_word(timeline_ending_for(c.how))}));
        // The rest of the pass did not run: no brick sank, the step's clock was not stored.
        EXPECT_EQ(first_made.pos.y, brick_height);
        EXPECT_EQ(g_game->last_tick, 100u);
        EXPECT_EQ(g_events.size(), c.event.type != 0 ? 1u : 0u);
        EXPECT_EQ(play_status(c.how), 0);
    }
}

// Without memory for the paddle or the field, play ends at its start-up, with status 1.
TEST_F(RunnerTest, AStartUpWithoutThePaddleOrTheFieldFails) {
    struct failure_case {
        const char *name;
        int allocation; // the start-up's allocation that fails: the paddle's, then the field's
        const char *said;
    };
    const failure_case cases[] = {
        {"no paddle", 1, "cirkulon: out of memory for the paddle\n"},
        {"no field", 2, "cirkulon: out of memory for the field\n"},
    };
    for (const failure_case &c : cases) {
        SCOPED_TRACE(c.name);
        release_game();
        SetUp();
        ::testing::internal::CaptureStderr();
        fail_nth_allocation(c.allocation);
        const play_ending how = start();
        fail_nth_allocation(0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(how, play_ending::failed);
        EXPECT_EQ(play_status(how), 1);
        EXPECT_EQ(g_heard, (std::vector<std::string>{"started", "ended failed"}));
        EXPECT_EQ(g_game->map, nullptr);
    }
}

// Each pass hands over its own happenings, and the list is the runner's: once play ends, the
// game record points to none.
TEST_F(RunnerTest, EachPassHandsOverItsOwnHappenings) {
    ASSERT_EQ(start(), play_ending::none);
    g_events.push_back(key_down(SDLK_d));
    g_events.push_back(key_down(SDLK_g));
    EXPECT_EQ(pass(), play_ending::none);
    EXPECT_EQ(pass(), play_ending::none);
    g_events.push_back(key_down(SDLK_p));
    EXPECT_EQ(pass(), play_ending::none);
    g_events.push_back(key_up(SDLK_p));
    g_events.push_back(key_down(SDLK_p));
    g_events.push_back(key_down(SDLK_ESCAPE));
    EXPECT_EQ(pass(), play_ending::escape);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"started", "pass", "passed split:1/0 bonus:speed",
                                                 "pass", "passed -", "pass", "passed pause", "pass",
                                                 "passed resume end:escape", "ended escape"}));
    EXPECT_EQ(g_game->happenings, nullptr);
}

// Each listener is given the pass's input as the seam handed it out: its events, in order,
// and its clock readings in runs; the start-up's readings come with the start. Whatever the seam
// handed out before play (the title's events) is no pass's.
TEST_F(RunnerTest, EachPassComesWithItsInput) {
    SDL_Event title_key = key_up(SDLK_SPACE);
    g_events.push_back(title_key);
    SDL_Event taken{};
    ASSERT_EQ(platform_poll_event(&taken), 1);
    g_clock.now = 1000;
    ASSERT_EQ(start(), play_ending::none);
    g_clock.step = 1; // every reading of the step a millisecond on
    g_events.push_back(key_down(SDLK_RIGHT));
    g_events.push_back(key_up(SDLK_RIGHT));
    EXPECT_EQ(pass(), play_ending::none);
    g_clock.step = 0;
    g_clock.now = 2000;
    EXPECT_EQ(pass(), play_ending::none);
    ASSERT_EQ(g_inputs.size(), 3u);
    EXPECT_TRUE(g_inputs[0].events.empty()) << "the title's key is none of play's";
    EXPECT_EQ(g_inputs[0].runs, (std::vector<platform_reading_run>{{1000, 1}}));
    ASSERT_EQ(g_inputs[1].events.size(), 2u);
    EXPECT_EQ(g_inputs[1].events[0].type, SDL_KEYDOWN);
    EXPECT_EQ(g_inputs[1].events[1].type, SDL_KEYUP);
    ASSERT_GT(g_inputs[1].runs.size(), 1u);
    for (std::size_t i = 0; i < g_inputs[1].runs.size(); ++i) {
        EXPECT_EQ(g_inputs[1].runs[i].value, 1000u + i);
        EXPECT_EQ(g_inputs[1].runs[i].count, 1u);
    }
    EXPECT_TRUE(g_inputs[2].events.empty());
    EXPECT_EQ(g_inputs[2].runs.size(), 1u);
    EXPECT_EQ(g_inputs[2].runs[0].value, 2000u);
}

// A game after another in the same process starts as the first did in a fresh one: the same
// field from the C library's generator, and nothing of the earlier game (its score, its pause,
// its held keys, its balls) left in the record. So its recording replays in a process of its
// own.
TEST_F(RunnerTest, EveryGameStartsAsTheFirstDidInAFreshProcess) {
    g_clock.now = 1000;
    ASSERT_EQ(start(), play_ending::none);
    const std::string first = dump_state(g_clock.now);
    g_clock.step = 7;
    g_events.push_back(key_down(SDLK_RIGHT));
    g_events.push_back(key_down(SDLK_d));
    g_events.push_back(key_down(SDLK_g));
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(pass(), play_ending::none);
    }
    g_events.push_back(key_down(SDLK_p));
    EXPECT_EQ(pass(), play_ending::none);
    g_events.push_back(key_down(SDLK_ESCAPE));
    ASSERT_EQ(pass(), play_ending::escape);
    ASSERT_EQ(g_game->paused, 1);
    ASSERT_EQ(g_game->pause_held, 1);
    field_random_seed(g_game->random, 77);
    field_random_draw(g_game->random);

    g_clock.now = 1000;
    g_clock.step = 0;
    ASSERT_EQ(start(), play_ending::none);
    EXPECT_EQ(dump_state(g_clock.now), first);
}

} // namespace
} // namespace cirkulon::testing
