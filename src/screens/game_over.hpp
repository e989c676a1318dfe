// game_over.hpp: a lost game's end: its last frame stands, with the score, the bricks left, the
// time played and its place among the ten best, until the player goes on to the title or leaves.
#pragma once

#include "scores/score_store.hpp"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cirkulon {

// The score line's end after the summary: ": 2nd of your 10 best", or nothing when the game
// was offered to no table.
std::string game_over_place_line(const score_place &placed);

// The panel's lines under GAME OVER: the score, the bricks left and the time played, and the
// place ("a new best", "3rd of your 10 best", "not among your 10 best") when there is one.
std::vector<std::string> game_over_lines(const score_place &placed);

// What an event on the game over asks for.
enum class game_over_choice { none, go_on, leave };

// SPACE released, Return or a click goes on to the title, once the panel has stood for
// shown_ms: a key or click meant for play just before the last ball fell does not skip it.
// Escape and closing the window leave at any time.
game_over_choice game_over_choice_for(const SDL_Event &event, std::uint32_t shown_ms);

// The panel over the last frame of play, as it stands: its lines, and when it was first shown
// by the real clock.
struct game_over_screen {
    std::vector<std::string> lines;
    std::uint32_t shown_at;
};

// Shows the panel over the last frame of play.
game_over_screen game_over_show(const score_place &placed);

// Takes the events waiting, up to the first that chooses to go on or leave; none: the panel
// waits for the next event. M still turns the sound off and on. Nothing is drawn again unless
// the window needs it.
game_over_choice game_over_step(const game_over_screen &screen);

} // namespace cirkulon
