// game_over_test.cpp: what the game over says of a lost game, and which keys take the player on.
#include "screens/game_over.hpp"

#include "fake_platform.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

TEST(GameOverTest, SaysTheScoreTheBricksTheTimeAndThePlace) {
    struct row {
        std::int32_t score;
        std::int32_t remaining;
        score_place placed;
        std::vector<std::string> lines;
        std::string score_line_end;
    };
    const row rows[] = {
        {1240,
         88,
         {true, 1, 3},
         {"Score 1240", "88 bricks left, 3 min 12 s", "a new best"},
         ": 1st of your 3 best"},
        {60,
         1,
         {true, 3, 10},
         {"Score 60", "1 brick left, 3 min 12 s", "3rd of your 10 best"},
         ": 3rd of your 10 best"},
        {40,
         148,
         {true, 0, 10},
         {"Score 40", "148 bricks left, 3 min 12 s", "not among your 10 best"},
         ": not among your 10 best"},
        {0,
         150,
         {true, 0, 0},
         {"Score 0", "150 bricks left, 3 min 12 s", "not kept, as it scored nothing"},
         ": not kept, as it scored nothing"},
        // --no-scores, or a table that could not be written: no place at all.
        {3000, -1, {}, {"Score 3000", "-1 bricks left, 3 min 12 s"}, ""},
    };
    game record{};
    map field{};
    g_game = &record;
    record.map = &field;
    record.start_tick = 1000;
    record.last_tick = 193000;
    for (const row &r : rows) {
        record.score = r.score;
        field.remaining = r.remaining;
        EXPECT_EQ(game_over_lines(r.placed), r.lines);
        EXPECT_EQ(game_over_place_line(r.placed), r.score_line_end);
    }
    g_game = nullptr;
}

// SPACE (when it comes up, as on the title), Return and a click go on to the title, but only
// once the panel has stood for a moment: a key or a click meant for play just before the last
// ball fell does not skip it. Escape and the window closed leave at once. Nothing else acts.
TEST(GameOverTest, TheKeysThatGoOnAndTheOnesThatLeave) {
    struct row {
        SDL_Event event;
        game_over_choice soon;   // 100 ms after the panel showed
        game_over_choice steady; // 1 s after
    };
    const game_over_choice none = game_over_choice::none;
    const game_over_choice go_on = game_over_choice::go_on;
    const game_over_choice leave = game_over_choice::leave;
    const row rows[] = {
        {key_up(SDLK_SPACE), none, go_on},
        {key_down(SDLK_SPACE), none, none},
        {key_down(SDLK_RETURN), none, go_on},
        {key_down(SDLK_KP_ENTER), none, go_on},
        {mouse_down(SDL_BUTTON_LEFT, 320, 240), none, go_on},
        {mouse_down(SDL_BUTTON_RIGHT, 10, 10), none, go_on},
        {mouse_up(SDL_BUTTON_LEFT, 320, 240), none, none},
        {key_down(SDLK_ESCAPE), leave, leave},
        {window_closed(), leave, leave},
        {key_down(SDLK_RIGHT), none, none},
        {key_down(SDLK_d), none, none},
        {key_down(SDLK_p), none, none},
        {key_down(SDLK_m), none, none},
        {window_activation(0, SDL_APPINPUTFOCUS), none, none},
    };
    for (const row &r : rows) {
        EXPECT_EQ(game_over_choice_for(r.event, 100), r.soon) << "event type " << int{r.event.type};
        EXPECT_EQ(game_over_choice_for(r.event, 1000), r.steady)
            << "event type " << int{r.event.type};
    }
}

} // namespace
} // namespace cirkulon::testing
