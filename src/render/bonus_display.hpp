// bonus_display.hpp: the timed bonuses that run, shown in the picture's corner with their time.
#pragma once

namespace cirkulon {

// The timed bonuses that run, each with the seconds it has left, in a column at the top left of
// the picture, from the game's record after the pass. With none running it draws nothing.
void bonus_display();

} // namespace cirkulon
