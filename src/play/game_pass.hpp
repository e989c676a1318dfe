// game_pass.hpp: play's start-up and one pass of the loop's logic: the input, then the step.
#pragma once

#include "rules/ending.hpp"

namespace cirkulon {

// The start-up of play itself, after the title screen and the play window: input, paddle,
// field, clock, score. Play ends before it begins (failed) when the paddle or the field cannot
// be made.
play_ending game_start();

// One pass of the loop's logic: every pending event, then one simulation step. Returns how the
// pass ended play, or none.
play_ending game_update();

} // namespace cirkulon
