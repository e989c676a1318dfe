// replay.hpp: play driven by a timeline through the runner: the clock and the events come from
// the timeline's lines.
#pragma once

#include "play/runner.hpp"
#include "record/timeline.hpp"

#include <cstdint>
#include <memory>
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
    // After before_pass: true when the pass's moment has not come, so the replay hands back
    // (replay_advance returns) and runs the pass at the next advance. Null: every pass at once.
    bool (*pass_waits)() = nullptr;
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

// A replay of a timeline file run a piece at a time, as a program runs it between the frames
// it draws: the scripted clock and queue are in the seam from replay_begin until the advance
// that returns the result. The file, the driver and the runner outlive it.
struct replay_progress;
struct replay_progress_end {
    void operator()(replay_progress *progress) const;
};
using replay_under_way = std::unique_ptr<replay_progress, replay_progress_end>;
replay_under_way replay_begin(timeline_file &file, const replay_driver &driver, runner &play);

// Runs the replay on until the driver's pass_waits hands back (none), or to its end: the
// result, with the hooks in force before it put back. Not called again after the result.
std::optional<replay_result> replay_advance(replay_progress &progress);

} // namespace cirkulon
