// playback.hpp: cirkulon --play: a recorded game shown in the play window, in real time.
#pragma once

#include <string>

namespace cirkulon {

// Plays the recording at path back (name is the path as the player gave it, for messages):
// the play window without the title screen, each pass run when the viewer's clock reaches the
// moment it was played at, and drawn. Escape or closing the window stops it. At the recorded
// end it prints the game's score line. Returns the exit status: 0, 1 when the replay parts from
// the recording, 2 for a file that cannot be read or is not a recording.
int playback_run(const std::string &path, const std::string &name, int fullscreen);

} // namespace cirkulon
