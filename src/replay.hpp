// replay.hpp: the game's logic driven by a timeline: the clock and the events come from it.
#pragma once

#include "timeline.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace cirkulon {

// What the program that runs a timeline does around the game's logic. Every member may be null.
struct replay_driver {
    void (*start)();                        // the play start-up, at the start line
    bool (*before_pass)();                  // false stops the replay before the pass
    void (*after_pass)(bool last_of_line);  // after each pass that did not end the game
    void (*dump)(const std::string &state); // a dump line, and the state at a recording's end
    void (*exited)(int status);             // the game ended the process, outside a recording's end
};

enum class replay_outcome {
    finished, // the timeline ran to its end
    exited,   // the game ended the process: at a recording's end, or in a timeline without one
    stopped,  // before_pass said so
    mismatch, // the game did not do what the recording says it did
};

struct replay_result {
    replay_outcome outcome;
    int status;                             // the game's exit status, when it exited
    std::optional<timeline_error> mismatch; // where and how the replay and the recording part
};

// Installs the replay's clock and event queue in the seam and runs every command. A reading
// takes the next queued reading (reads lines) if there is one; otherwise it follows the last
// clock or reads line: a reads line leaves the clock on its value, as clock V would. Restores
// the hooks that were in force.
replay_result replay_run(const timeline &script, const replay_driver &driver);

// The value the next clock reading returns: the next queued reading, if there is one.
std::uint32_t replay_next_reading();

// The next queued reading, if there is one: the moment the next pass was played at.
std::optional<std::uint32_t> replay_queued_reading();

} // namespace cirkulon
