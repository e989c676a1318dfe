// pause.hpp: pausing play: the game's time stands still until the player goes on.
#pragma once

#include <SDL.h>

namespace cirkulon {

// P and the keyboard's Pause key pause and go on.
bool pause_is_key(SDLKey key);

// A press of a pause key. Key repeat sends further presses while the key is held; only the
// first one after a release counts, so a held key does not flicker between the two states.
// Pausing reads the clock once; going on reads it once and moves every clock value of play
// (the last step, the start of play and each running bonus timer) on by the pause's length, so
// the first step after it measures no paused time and every bonus keeps the time it had left.
void pause_key_down();
void pause_key_up();

// Over the frozen frame: PAUSED and how to go on, white, in the counters' font.
void pause_display();

} // namespace cirkulon
