// status.hpp: what the program shows now, for a browser page's script and its tests to read
// (cirkulon_screen and cirkulon_balls, plain C functions that a link exports where a page wants
// them): the screen, and the balls in play.
#pragma once

namespace cirkulon {

enum class status_screen { title, play, game_over, playback, ended };

// The screen shown from now on.
void status_show(status_screen screen);

} // namespace cirkulon

// The screen shown: "title", "play", "game-over", "playback" or "ended".
extern "C" const char *cirkulon_screen();

// The balls in play now; 0 outside play.
extern "C" int cirkulon_balls();
