// session.hpp: a game as the player plays it: the title screen, then play in its window, a frame
// a pass, with the recording the player asked for, and the score line at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cirkulon {

struct session_choice {
    int fullscreen = 0;      // 1: the title screen and play fill the screen
    std::string record_path; // record play into this file (opened as given); empty: no recording
    std::string record_name; // ... as the player named it, for messages
    bool force = false;      // the recording may overwrite an existing file
    bool keep_scores = true; // the title shows the best scores, and the game enters them
};

// The title screen, then play; a lost game stands on screen with its score until the player
// goes back to the title, for the next game from the same field, or leaves. Escape and closing
// the window in play leave at once. The recording's file takes the first game. With the scores
// kept, the title shows the best three, every game played is recorded into the data directory as
// well, and the score line at the end of each game says its place among the ten best. A
// recording the platform is given on the title plays back, and the title comes back after it.
//
// session_begin opens the recording's file and shows the title: 1 when the file cannot be made,
// else none. Then session_step runs one step at a time (see platform_run) until it returns
// false, and session_status() is the exit status: 0 when the player leaves, 1 when play cannot
// start, play's own status when play ends the program.
std::optional<int> session_begin(const session_choice &choice);
bool session_step(std::uint32_t &wait_ms);
int session_status();

} // namespace cirkulon
