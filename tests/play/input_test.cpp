// input_test.cpp: play input: turn flags from event sequences, the bonus keys and the ways out.
#include "play/input.hpp"

#include "game_fixture.hpp"
#include "rules/bonus.hpp"
#include "rules/player.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace cirkulon::testing {
namespace {

::testing::AssertionResult same_float(float expected, float actual) {
    // Compares the bytes, not the values: no tolerance is allowed, 0.0f and -0.0f differ, and a
    // NaN equals another with the same bits. The timers and widths checked here are small whole
    // numbers, which a float holds exactly.
    if (std::memcmp(&expected, &actual, sizeof expected) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// One thing that happens between or during passes: an event queued, or the inversion ended by
// the simulation step (which first lets the input drain what is queued).
struct action {
    // When true, play() queues nothing and leaves the event unread; drain_ending() looks at the
    // event alone, so this marker has no meaning there.
    bool ends_inversion;
    SDL_Event event;
};

action press(SDLKey key) {
    return {false, key_down(key)};
}
action release(SDLKey key) {
    return {false, key_up(key)};
}
action click(Uint8 button) {
    return {false, mouse_down(button, 320, 240)};
}
action unclick(Uint8 button) {
    return {false, mouse_up(button, 320, 240)};
}
const action kInversionEnds = {true, {}};

class InputTest : public GameTest {
  protected:
    // Also called by the tests that loop over rows, after release_game(), so that each row has a
    // new game and the clock back at 1000. A row that needs another time must set it afterwards.
    void SetUp() override {
        GameTest::SetUp();
        g_clock.now = 1000;
    }

    // Sets the timer directly, so the inversion runs without an H press having gone through the
    // input. The value only has to differ from kBonusOff.
    void start_inversion() { paddle().inverser_tick = 500.0f; }

    // Queues the actions and drains them, one drain per stretch between inversion endings.
    void play(const std::vector<action> &actions) {
        for (const action &a : actions) {
            if (a.ends_inversion) {
                // What was queued so far must be handled while the inversion still runs. With it
                // on, Right, then kInversionEnds, then Right gives turn_dec = 1 from the first
                // press and turn_inc = 1 from the second; without this drain both presses would
                // set turn_inc.
                input_update();
                paddle().inverser_tick = kBonusOff;
            } else {
                g_events.push_back(a.event);
            }
        }
        // Handles what follows the last ending of the inversion, and gives an empty list its one
        // drain. A quit leaves the events behind it queued and would fail the check below, so
        // sequences with one belong in drain_ending().
        input_update();
        EXPECT_TRUE(g_events.empty());
    }

    // Runs a drain that ends play; returns how it ended, which the input sets and returns with:
    // it never ends the process.
    play_ending drain_ending(const std::vector<action> &actions) {
        for (const action &a : actions) {
            g_events.push_back(a.event);
        }
        try {
            input_update();
        } catch (const exit_called &) {
            ADD_FAILURE() << "the input ended the process";
        }
        return g_game->ending;
    }
};

// One sequence of events. off() starts with the inversion off, inverted() with it running; the
// numbers are turn_inc and turn_dec before the sequence, then after it.
struct sequence {
    // Shown by SCOPED_TRACE when a row fails; names that start with "..." carry on from the row
    // above.
    const char *what;
    bool inverted;
    int inc_before, dec_before, inc, dec;
    std::vector<action> actions;
};

// The four numbers go turn_inc, turn_dec, then both again: swapping two of them still compiles and
// changes what the row expects.
sequence off(const char *what, int inc_before, int dec_before, int inc, int dec,
             std::vector<action> actions) {
    return {what, false, inc_before, dec_before, inc, dec, std::move(actions)};
}

sequence inverted(const char *what, int inc_before, int dec_before, int inc, int dec,
                  std::vector<action> actions) {
    return {what, true, inc_before, dec_before, inc, dec, std::move(actions)};
}

TEST_F(InputTest, TurnFlagsFollowTheEventSequence) {
    const SDLKey right = SDLK_RIGHT;
    const SDLKey left = SDLK_LEFT;
    const SDLKey h = SDLK_h;
    // A key sets or clears the flag that the inversion selects at that moment, with no memory of
    // which flag its press set. In the last inverted row Right sets turn_dec, the inversion ends,
    // Right sets turn_inc, and its release clears turn_inc only: 0 and 1 remain.
    const sequence rows[] = {
        off("no events keep the flags", 1, 0, 1, 0, {}),
        off("Right held", 0, 0, 1, 0, {press(right)}),
        off("Right pressed and released in one pass", 0, 0, 0, 0, {press(right), release(right)}),
        inverted("Right held under the inversion", 0, 0, 0, 1, {press(right)}),
        off("Left held", 0, 0, 0, 1, {press(left)}),
        inverted("Left held under the inversion", 0, 0, 1, 0, {press(left)}),
        off("Right and Left held", 0, 0, 1, 1, {press(right), press(left)}),
        off("Right and Left held, Right let go", 0, 0, 0, 1,
            {press(right), press(left), release(right)}),
        inverted("Right pressed and released under the inversion", 0, 0, 0, 0,
                 {press(right), release(right)}),
        inverted("Left let go under the inversion clears turn_inc", 1, 0, 0, 0, {release(left)}),
        off("repeats of a held key change nothing", 0, 0, 1, 0,
            {press(right), press(right), press(right)}),
        // The release across H clears the flag a press would set now, not the one it set.
        off("Right pressed before H and released after it", 0, 0, 1, 0,
            {press(right), press(h), release(right)}),
        off("... then Left let go under the inversion", 0, 0, 0, 0,
            {press(right), press(h), release(right), release(left)}),
        off("... or Right let go once the inversion has ended", 0, 0, 0, 0,
            {press(right), press(h), release(right), kInversionEnds, release(right)}),
        inverted("inversion ends while Right repeats", 0, 0, 1, 1,
                 {press(right), kInversionEnds, press(right), press(right)}),
        inverted("... and the release leaves turn_dec set", 0, 0, 0, 1,
                 {press(right), kInversionEnds, press(right), release(right)}),
        off("key-ups of the other keys do nothing", 1, 1, 1, 1,
            {release(SDLK_d), release(SDLK_f), release(SDLK_g), release(h), release(SDLK_UP),
             release(SDLK_DOWN), release(SDLK_ESCAPE), release(SDLK_a)}),
        off("mouse buttons do nothing", 0, 1, 0, 1,
            {click(SDL_BUTTON_LEFT), unclick(SDL_BUTTON_LEFT), click(SDL_BUTTON_RIGHT)}),
        off("other keys do nothing", 0, 0, 0, 0, {press(SDLK_a), press(SDLK_SPACE)}),
    };
    for (const sequence &c : rows) {
        SCOPED_TRACE(c.what);
        // A row may leave the inversion running, as those with H do, and that would swap the
        // arrows for the next one. The new game has to come before the inversion and the flags are
        // set, since they are written into it.
        release_game();
        SetUp();
        if (c.inverted) {
            start_inversion();
        }
        // Stands for keys handled in earlier passes; no event is queued for them.
        g_game->turn_inc = c.inc_before;
        g_game->turn_dec = c.dec_before;
        play(c.actions);
        EXPECT_EQ(c.inc, g_game->turn_inc);
        EXPECT_EQ(c.dec, g_game->turn_dec);
    }
}

TEST_F(InputTest, KeyUpsAndMouseButtonsStartNoBonus) {
    // The ball gives a split something to double: with none in play, a count that stays the same
    // would prove nothing.
    add_ball({10.0f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f});
    play({release(SDLK_d), release(SDLK_f), release(SDLK_g), release(SDLK_h), release(SDLK_UP),
          release(SDLK_DOWN), click(SDL_BUTTON_LEFT), unclick(SDL_BUTTON_LEFT)});
    EXPECT_EQ(balls().size(), 1u);
    EXPECT_TRUE(same_float(-1.0f, paddle().transverser_tick));
    EXPECT_TRUE(same_float(-1.0f, paddle().speed_tick));
    EXPECT_TRUE(same_float(-1.0f, paddle().inverser_tick));
    EXPECT_TRUE(same_float(-1.0f, paddle().size_tick));
    EXPECT_TRUE(same_float(4.0f, paddle().width));
}

TEST_F(InputTest, BonusKeysStartTheirBonuses) {
    struct row {
        SDLKey key;
        // A pointer to member lets one loop check a different timer in each row. Up and Down share
        // size_tick, so only the width, 8 against 2, tells them apart.
        float player::*timer;
        float width;
    };
    const row rows[] = {
        {SDLK_f, &player::transverser_tick, 4.0f}, {SDLK_g, &player::speed_tick, 4.0f},
        {SDLK_h, &player::inverser_tick, 4.0f},    {SDLK_UP, &player::size_tick, 8.0f},
        {SDLK_DOWN, &player::size_tick, 2.0f},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key);
        release_game();
        SetUp();
        // Differs from the 1000 of SetUp(), so a timer at 2500 must come from a reading taken for
        // this key.
        g_clock.now = 2500;
        play({press(c.key)});
        EXPECT_TRUE(same_float(2500.0f, paddle().*c.timer));
        EXPECT_TRUE(same_float(c.width, paddle().width));
        EXPECT_EQ(0, g_game->turn_inc);
        EXPECT_EQ(0, g_game->turn_dec);

        // A repeat restarts the timer from its own reading.
        g_clock.now = 2520;
        // No release was queued since the first press, so this is what a held key sends: the timer
        // moves on from 2500 to 2520.
        play({press(c.key)});
        EXPECT_TRUE(same_float(2520.0f, paddle().*c.timer));
    }
}

// Modifiers are not looked at: with Shift or Caps Lock, D still splits, and so does a repeat.
TEST_F(InputTest, DSplitsWhateverTheModifiers) {
    add_ball({10.0f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f});
    play({press(SDLK_d)});
    EXPECT_EQ(balls().size(), 2u);
    play({{false, key_down(SDLK_d, KMOD_LSHIFT)}});
    EXPECT_EQ(balls().size(), 4u);
    // Both presses are handled in one drain, and each doubles the balls: 4 become 8, then 16.
    play({{false, key_down(SDLK_d, KMOD_CAPS)}, press(SDLK_d)});
    EXPECT_EQ(balls().size(), 16u);
}

TEST_F(InputTest, EscapeAndWindowCloseEndAtOnceLeavingTheRestQueued) {
    const std::pair<action, play_ending> quits[] = {
        {press(SDLK_ESCAPE), play_ending::escape},
        {action{false, window_closed()}, play_ending::window},
    };
    for (const auto &[quit, how] : quits) {
        // The first round leaves two events queued and its ending in the game; the second needs an
        // empty queue and a game that has not ended.
        release_game();
        SetUp();
        // Right comes before the quit and sets turn_inc. Left and G come after it: turn_dec at 0,
        // speed_tick at -1 and two events left in the queue show that neither was handled.
        EXPECT_EQ(how, drain_ending({press(SDLK_RIGHT), quit, press(SDLK_LEFT), press(SDLK_g)}));
        EXPECT_EQ(1, g_game->turn_inc) << "the event before the quit was handled";
        EXPECT_EQ(0, g_game->turn_dec);
        EXPECT_TRUE(same_float(-1.0f, paddle().speed_tick));
        // Asserted rather than expected, because front() on an empty queue is undefined.
        ASSERT_EQ(g_events.size(), 2u);
        EXPECT_EQ(SDLK_LEFT, g_events.front().key.keysym.sym);
    }
}

TEST_F(InputTest, CreateClearsTheTurnFlags) {
    // Both flags start at 1, so the zeros below can only come from input_create().
    g_game->turn_inc = 1;
    g_game->turn_dec = 1;
    input_create();
    EXPECT_EQ(0, g_game->turn_inc);
    EXPECT_EQ(0, g_game->turn_dec);
}

} // namespace
} // namespace cirkulon::testing
