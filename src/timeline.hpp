// timeline.hpp: the text form of a play-through: hand-written timelines and the game's recordings.
#pragma once

#include "ending.hpp"

#include <SDL.h>

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace cirkulon {

enum class timeline_kind {
    clock,       // clock T [STEP]
    start,       // start
    keydown,     // keydown SYM
    keyup,       // keyup SYM
    mousedown,   // mousedown BUTTON X Y
    mouseup,     // mouseup BUTTON X Y
    closewindow, // closewindow
    event,       // event TYPE: an event of a type the other words do not name
    active,      // active GAIN STATE: the window gained (1) or lost (0) what STATE names
    reads,       // reads V [N]: the next N clock readings return V
    pass,        // pass [N]
    dump,        // dump
    end,         // end HOW: the recorded game ended in the pass before
    state,       // state JSON: the state the game wrote when it ended
};

// How a recorded game ended, as the end line names it.
enum class timeline_ending : std::uint32_t {
    escape, // Escape pressed
    window, // the window closed; SDL turns SIGTERM and SIGINT into the same quit event
    lost,   // the last ball lost
    failed, // the game gave up with a status other than 0
};

struct timeline_command {
    timeline_kind kind;
    int line;                 // number of the line it came from, counting from 1
    std::uint32_t numbers[3]; // its numbers in the order written (an end's ending); unused are 0
};

struct timeline_error {
    int line; // 0 when the file itself could not be opened or read
    std::string message;
};

struct timeline {
    std::vector<timeline_command> commands;
    std::string state;                   // the JSON of the state line, if there is one
    std::optional<timeline_error> error; // the first faulty line; then commands is empty
};

// A line longer than this is refused: the longest real one, the state of a game at the ball limit,
// is under a megabyte.
constexpr std::size_t kTimelineLineLimit = 4u << 20;

// Reads the whole timeline. Blank lines and lines whose first word starts with '#' are skipped.
// Memory grows with the text read, never with the numbers written in it.
timeline timeline_parse(std::istream &in);

// Opens and reads the named file, or standard input for "-", as timeline_parse does. A file
// that cannot be opened or read (a directory, a device that refuses reading) gives the error
// "cannot open NAME: REASON" or "cannot read NAME: REASON" at line 0, with no commands; NAME is
// `shown` when given (the path as the player wrote it), else the path.
timeline read_timeline_file(const std::string &path, const std::string &shown = {});

// The line that timeline_parse reads back as this command, with its newline. A state line is
// written by timeline_write_state.
void timeline_write(std::string &out, const timeline_command &command);
void timeline_write_state(std::string &out, const std::string &json);

// The event a key, mouse or window line queues, and the line that queues this event.
SDL_Event timeline_event(const timeline_command &command);
timeline_command timeline_command_for(const SDL_Event &event);

// The word of an end line ("escape", "window", ...).
const char *timeline_ending_word(timeline_ending ending);

// The end line of play that ended so, and back; play that goes on (none) has no end line.
timeline_ending timeline_ending_for(play_ending how);
play_ending timeline_play_ending(timeline_ending ending);

} // namespace cirkulon
