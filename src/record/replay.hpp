// replay.hpp: play driven by a timeline through the runner: the clock and the events come from
// the timeline's lines.
#pragma once

#include "play/runner.hpp"
#include "record/timeline.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace cirkulon {

// What the program that runs a timeline does around play. Every member may be null.
struct replay_driver {
    void (*before_start)();                 // at the start line, before play's start-up
    void (*started)();                      // just after it
    bool (*before_pass)();                  // false stops the replay before the pass
    void (*after_pass)(bool last_of_line);  // after each pass that did not end play
    void (*dump)(const std::string &state); // a dump line, and the state at a recording's end
    void (*ended)(int status);              // play ended: at a recording's end line, or where
                                            // it ended in a timeline without one
};

enum class replay_outcome {
    finished,   // the timeline ran to its end with play going on
    ended,      // play ended: at a recording's end, or in a timeline without one
    stopped,    // before_pass said so
    mismatch,   // the game did not do what the recording says it did
    unreadable, // a timeline file could not be read again, or changed since it was checked
};

struct replay_result {
    replay_outcome outcome;
    int status;                          // the game's exit status, when play ended
    std::optional<timeline_error> fault; // where the replay parts from the recording, or where
                                         // the file could not be read again
    std::uint64_t passes;                // passes run
};

// Installs the scripted clock and event queue in the seam and runs every command, each pass
// through the runner, whose listeners hear of play as they would in the game. A reading takes
// the next queued reading (reads lines) if there is one; otherwise it follows the last clock or
// reads line: a reads line leaves the clock on its value, as clock V would. Restores the hooks
// that were in force.
replay_result replay_run(const timeline &script, const replay_driver &driver, runner &play);

// The same, reading a timeline file as it runs (see timeline_open).
replay_result replay_run(timeline_file &file, const replay_driver &driver, runner &play);

} // namespace cirkulon
