// input.hpp: play input: the turn keys, the bonus keys and the ways out.
#pragma once

namespace cirkulon {

// Turns key repeat on (a held key repeats after 20 ms, then every 20 ms), drops the window
// activations queued while the play window was made, and clears the turn flags.
void input_create();

// Handles every pending event, in order. Escape or a closed window ends play at once: the events
// behind it stay unread.
void input_update();

} // namespace cirkulon
