// field_display.hpp: the field drawn: the balls, the bricks and the paddle.
#pragma once

namespace cirkulon {

// Draws the balls, then the bricks.
void map_display();

// Draws every ball, head first, as a white sphere; a ball wholly out of view is skipped.
void roller_display();

// Draws every brick as its translucent halo and then its coloured core, added to what lies
// behind them, through everything.
void bricker_display();

// Draws the paddle of the given index as a translucent box standing on the ring, facing the
// centre.
void player_display(int index);

} // namespace cirkulon
