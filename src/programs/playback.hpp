// playback.hpp: cirkulon --play: a recorded game shown in the play window, in real time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cirkulon {

// Opens the recording at path to be played back (name is the path as the player gave it, for
// messages), in the play window, without the title screen. The exit status when it cannot be
// (2 for a file that cannot be read or is not a recording); none once the playback has begun.
std::optional<int> playback_begin(const std::string &path, const std::string &name, int fullscreen);

// One step of the playback: each pass is run when the viewer's clock reaches the moment it was
// played at, and the passes run are drawn. Escape or closing the window stops it. At the
// recorded end it prints the game's score line, and the last sound is heard out. False once the
// playback is over, with its exit status in playback_status(): 0, 1 when the replay parts from
// the recording, 2 for a file that cannot be read again. wait_ms: see platform_run.
bool playback_step(std::uint32_t &wait_ms);
int playback_status();

} // namespace cirkulon
