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

// The window lost the input focus or was iconified: gain 0, with kActiveInputFocus or
// kActiveShown in its state. The pointer leaving the window (kActiveMouseFocus) is not.
bool pause_is_leaving(const SDL_ActiveEvent &event);

// Play pauses by itself as pausing with P does, and only P or Pause goes on: the window coming
// back does not. The turn flags and the held pause key are let go.
void pause_window_left();

} // namespace cirkulon
