// pause_test.cpp: pausing and going on: what stands still, what still acts, and the clock's shift.
#include "play/pause.hpp"

#include "game_fixture.hpp"
#include "play/game_pass.hpp"
#include "play/input.hpp"
#include "rules/bonus.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace cirkulon::testing {
namespace {

class PauseTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        g_clock.now = 1000;
        g_game->last_tick = 990;
        g_game->start_tick = 500;
        // A ball at rest, so that a step may run without the game ending.
        add_ball({10.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.0f});
    }

    void press(SDLKey key) {
        g_events.push_back(key_down(key));
        input_update();
    }
    void release(SDLKey key) {
        g_events.push_back(key_up(key));
        input_update();
    }
    void tap(SDLKey key) {
        press(key);
        release(key);
    }

    // One pass of the loop's logic, and how it ended play (none while it goes on).
    play_ending pass_ending() {
        try {
            return game_update();
        } catch (const exit_called &) {
            ADD_FAILURE() << "the pass ended the process";
        }
        return play_ending::none;
    }
};

TEST_F(PauseTest, EitherKeyPausesAndGoesOnAndHeldRepeatsDoNotToggle) {
    for (const SDLKey key : {SDLK_p, SDLK_PAUSE}) {
        SCOPED_TRACE(key);
        press(key);
        EXPECT_EQ(g_game->paused, 1);
        // Key repeat: the key is still down, so its further presses are not new ones.
        press(key);
        press(key);
        EXPECT_EQ(g_game->paused, 1);
        release(key);
        press(key);
        EXPECT_EQ(g_game->paused, 0);
        release(key);
    }
}

TEST_F(PauseTest, PausedPassesRunNoStepAndReadNoClock) {
    tap(SDLK_p);
    const std::uint64_t readings = g_clock.readings;
    const float theta = paddle().theta;
    g_game->turn_inc = 1;
    g_clock.now = 90000;
    for (int i = 0; i < 5; ++i) {
        game_update();
    }
    EXPECT_EQ(g_clock.readings, readings);
    EXPECT_EQ(g_game->last_tick, 990u);
    EXPECT_EQ(paddle().theta, theta);
}

TEST_F(PauseTest, OtherKeysDoNothingWhilePausedButTurnKeysStillLetGo) {
    g_game->turn_inc = 1; // Right was down before the pause
    tap(SDLK_p);
    const std::size_t balls_before = balls().size();
    for (const SDLKey key :
         {SDLK_d, SDLK_f, SDLK_g, SDLK_h, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_a}) {
        press(key);
    }
    EXPECT_EQ(balls().size(), balls_before);
    EXPECT_EQ(paddle().transverser_tick, kBonusOff);
    EXPECT_EQ(paddle().speed_tick, kBonusOff);
    EXPECT_EQ(paddle().inverser_tick, kBonusOff);
    EXPECT_EQ(paddle().size_tick, kBonusOff);
    EXPECT_EQ(g_game->turn_dec, 0);
    // Right released during the pause: no turn outlasts its key.
    release(SDLK_RIGHT);
    EXPECT_EQ(g_game->turn_inc, 0);
}

TEST_F(PauseTest, EscapeAndAClosedWindowStillQuitAtOnce) {
    const std::pair<SDL_Event, play_ending> quits[] = {
        {key_down(SDLK_ESCAPE), play_ending::escape},
        {window_closed(), play_ending::window},
    };
    for (const auto &[event, how] : quits) {
        g_events.clear();
        g_game->ending = play_ending::none;
        g_game->paused = 1;
        g_events.push_back(event);
        g_events.push_back(key_down(SDLK_d));
        EXPECT_EQ(pass_ending(), how);
        EXPECT_EQ(g_events.size(), 1u); // what was queued behind it is not handled
    }
}

// A timer holds a float: below 2^24 ms the shift is exact; above, the sum is rounded again.
TEST_F(PauseTest, GoingOnMovesEveryClockValueOfPlayOnByThePause) {
    struct row {
        const char *what;
        std::uint32_t pause_at;
        std::uint32_t resume_at;
        float timer;
        float shifted_timer;
    };
    const row rows[] = {
        {"a second's pause", 1000, 2000, 400.0f, 1400.0f},
        {"a pause of no time", 1000, 1000, 400.0f, 400.0f},
        {"across the clock's wrap: 150 ms", 4294967200u, 54, 4294967040.0f, 4294967296.0f},
        {"above 2^24 the sum rounds to even", 1000, 1001, 16777218.0f, 16777220.0f},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        g_game->paused = 0;
        g_game->last_tick = r.pause_at - 10;
        g_game->start_tick = r.pause_at - 500;
        paddle().speed_tick = r.timer;
        paddle().size_tick = r.timer;
        paddle().transverser_tick = kBonusOff;
        g_clock.now = r.pause_at;
        tap(SDLK_p);
        g_clock.now = r.resume_at;
        tap(SDLK_p);
        const std::uint32_t length = r.resume_at - r.pause_at;
        EXPECT_EQ(g_game->paused, 0);
        EXPECT_EQ(g_game->last_tick, r.pause_at - 10 + length);
        EXPECT_EQ(g_game->start_tick, r.pause_at - 500 + length);
        EXPECT_EQ(paddle().speed_tick, r.shifted_timer);
        EXPECT_EQ(paddle().size_tick, r.shifted_timer);
        EXPECT_EQ(paddle().transverser_tick, kBonusOff); // a bonus that was off stays off
    }
}

TEST_F(PauseTest, ABonusPausedWithThreeSecondsLeftStillHasThem) {
    g_clock.now = 1000;
    press(SDLK_UP); // the bigger paddle, 10 s from 1000 ms
    release(SDLK_UP);
    g_clock.now = 8000; // 3000 ms left
    tap(SDLK_p);
    g_clock.now = 68000; // a minute later
    tap(SDLK_p);
    g_game->last_tick = 68000;
    g_clock.now = 71000; // exactly 3000 ms after the resume: not more than the limit yet
    game_update();
    EXPECT_EQ(paddle().width, 8.0f);
    g_clock.now = 71001;
    game_update();
    EXPECT_EQ(paddle().width, 4.0f);
    EXPECT_EQ(paddle().size_tick, kBonusOff);
}

// Losing the input focus or the screen pauses; the pointer leaving the window, and anything
// gained, do not. An earlier recording's bare activation, gain 0 and state 0, is none of them.
TEST_F(PauseTest, LeavingTheWindowPausesAndNothingElseAboutItDoes) {
    struct activation_case {
        const char *what;
        Uint8 gain;
        Uint8 state;
        bool pauses;
    };
    const activation_case cases[] = {
        {"input focus lost", 0, SDL_APPINPUTFOCUS, true},
        {"iconified", 0, SDL_APPACTIVE, true},
        {"iconified with the focus", 0, SDL_APPINPUTFOCUS | SDL_APPACTIVE, true},
        {"every focus lost at once", 0, SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS, true},
        {"the pointer left", 0, SDL_APPMOUSEFOCUS, false},
        {"a bare activation of an earlier recording", 0, 0, false},
        {"input focus gained", 1, SDL_APPINPUTFOCUS, false},
        {"shown again with the focus", 1, SDL_APPINPUTFOCUS | SDL_APPACTIVE, false},
    };
    for (const activation_case &c : cases) {
        SCOPED_TRACE(c.what);
        g_game->paused = 0;
        g_clock.now = 4000;
        g_events.push_back(window_activation(c.gain, c.state));
        input_update();
        EXPECT_EQ(g_game->paused, c.pauses ? 1 : 0);
        if (c.pauses) {
            EXPECT_EQ(g_game->pause_tick, 4000u);
        }
    }
}

// Coming back does not go on: only P does, and then as after a pause taken with P. The arrow
// held as the window was left no longer turns the paddle: its release went to the other window.
TEST_F(PauseTest, APauseThatCameByItselfGoesOnOnlyWithP) {
    press(SDLK_RIGHT);
    g_clock.now = 2000;
    g_events.push_back(window_activation(0, SDL_APPINPUTFOCUS));
    input_update();
    EXPECT_EQ(g_game->paused, 1);
    EXPECT_EQ(g_game->turn_inc, 0);

    g_clock.now = 9000;
    g_events.push_back(window_activation(1, SDL_APPINPUTFOCUS | SDL_APPACTIVE));
    for (int i = 0; i < 3; ++i) {
        game_update();
    }
    EXPECT_EQ(g_game->paused, 1);
    EXPECT_EQ(g_game->last_tick, 990u);

    tap(SDLK_p);
    EXPECT_EQ(g_game->paused, 0);
    EXPECT_EQ(g_game->last_tick, 990u + 7000u);
    EXPECT_EQ(g_game->start_tick, 500u + 7000u);
}

// Left while paused with P and P still down, the pause keeps its beginning, and the next press
// of P goes on: the held key's release never comes.
TEST_F(PauseTest, LeavingDuringAPauseKeepsItsBeginningAndFreesP) {
    press(SDLK_p);
    g_clock.now = 3000;
    g_events.push_back(window_activation(0, SDL_APPACTIVE));
    input_update();
    EXPECT_EQ(g_game->paused, 1);
    EXPECT_EQ(g_game->pause_tick, 1000u);
    g_clock.now = 5000;
    press(SDLK_p);
    EXPECT_EQ(g_game->paused, 0);
    EXPECT_EQ(g_game->last_tick, 990u + 4000u);
}

} // namespace
} // namespace cirkulon::testing
