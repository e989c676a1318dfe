// timeline.hpp: the text form of a play-through: hand-written timelines and the game's recordings.
#pragma once

#include "rules/ending.hpp"

#include <SDL.h>

#include <cstdint>
#include <istream>
#include <memory>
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
    std::int64_t line;        // number of the line it came from, counting from 1
    std::uint32_t numbers[3]; // its numbers in the order written (an end's ending); unused are 0
};

struct timeline_error {
    std::int64_t line; // 0 when the file itself could not be opened or read
    std::string message;
};

struct timeline {
    std::vector<timeline_command> commands;
    std::string state;                   // the JSON of the state line, if there is one
    std::optional<timeline_error> error; // the first faulty line; then commands is empty
    std::int64_t torn_line = 0;          // a recording cut short: the line it ends before
};

// The first words of the comment that opens every recording the game writes.
constexpr const char *kTimelineRecordingHeader = "# A game of Cirkulon, recorded by cirkulon ";

// A line longer than this is refused: the longest real one, the state of a game at the ball limit,
// is under a megabyte.
constexpr std::size_t kTimelineLineLimit = 4u << 20;

// A timeline read a line at a time, each line checked as it comes against the lines before it.
struct timeline_reader {
    std::istream *in;
    std::int64_t line = 0;       // the last line read, counting from 1
    std::int64_t start_line = 0; // the start line, once read
    std::int64_t end_line = 0;   // the recording's end line, after which only its state stands
    bool hand_written = false;   // a clock or dump line was read: the game records neither
    bool recorded = false;       // the game's own comment was read: the text is a recording
    std::int64_t torn_line = 0;  // a recording cut short: the line it ends before (see below)
    bool state_allowed = false;
    std::string text;  // the line at hand
    std::string state; // the JSON of the state line, once read
};

// Takes the next command. False at the end of the text, or at the first faulty line, which is
// then in error (a text that ends without start is one). Blank lines and lines whose first word
// starts with '#' are skipped.
//
// A recording ends at its last whole line: what follows its last newline is what a crash left
// as the file was being written (a line cut short, or the NULs that a power loss leaves where the
// last blocks never reached the disk), not a line, and torn_line then says where the text was
// cut. A recording is a text with the game's own comment (kTimelineRecordingHeader), or with
// no clock and no dump line, which the game never writes; a hand-written timeline's last line
// may go without its newline. A whole line that is wrong is a faulty line in either.
bool timeline_read(timeline_reader &reader, timeline_command &command,
                   std::optional<timeline_error> &error);

// Reads the whole timeline into memory. Memory grows with the text read, never with the numbers
// written in it.
timeline timeline_parse(std::istream &in);

// A timeline file run without holding its commands: checked whole by a first reading, then read
// again command by command as it runs, so that memory stays the same whatever its length. Text
// that cannot be read twice (standard input, a pipe) is held in memory, at most
// kTimelineHeldLimit bytes of it.
struct timeline_file_reading;
struct timeline_file {
    std::string name;           // as messages name it
    std::int64_t end_line = 0;  // its end line, if it is a recording
    bool hand_written = false;  // it holds a clock or dump line, which no recording holds
    std::int64_t torn_line = 0; // a recording that a crash cut short: the line it ends before
    std::string state;          // the JSON of its state line, if there is one
    std::unique_ptr<timeline_file_reading> reading;

    bool recording() const { return end_line != 0; }
    // A recording that the game could not finish (it crashed, or was killed): no end line, and
    // only the lines the game writes.
    bool recording_without_end() const { return end_line == 0 && !hand_written; }

    timeline_file();
    timeline_file(timeline_file &&) noexcept = default;
    timeline_file &operator=(timeline_file &&) noexcept = default;
    ~timeline_file();
};

constexpr std::size_t kTimelineHeldLimit = 256u << 20;

// Opens and checks the named file, or standard input for "-". The error says why it cannot run:
// a faulty line, or at line 0 "cannot open NAME: REASON", "cannot read NAME: REASON" or that a
// pipe held too much. NAME is `shown` when given (the path as the player wrote it).
std::optional<timeline_error> timeline_open(const std::string &path, const std::string &shown,
                                            timeline_file &file);

// The same for a file opened already, named `shown` in messages: the file takes the descriptor
// and closes it.
std::optional<timeline_error> timeline_open_descriptor(int fd, const std::string &shown,
                                                       timeline_file &file);

// The next command of the file's second reading. False at its end, or with error set when the
// file could not be read again, or has changed since it was checked.
bool timeline_file_next(timeline_file &file, timeline_command &command,
                        std::optional<timeline_error> &error);

// An error as a program says it: "line N: MESSAGE", or "PROGRAM: MESSAGE" for the file itself.
std::string timeline_error_text(const timeline_error &error, const char *program);

// The line that timeline_parse reads back as this command, with its newline. A state line is
// written by timeline_write_state.
void timeline_write(std::string &out, const timeline_command &command);
void timeline_write_state(std::string &out, const std::string &json);

// The two lines that a recording writes for most of its passes, a run of readings and the
// passes that took it, as timeline_write writes them one by one, at a fraction of the cost.
void timeline_write_reads_and_passes(std::string &out, std::uint32_t value, std::uint32_t count,
                                     std::uint32_t passes);

// The event a key, mouse or window line queues, and the line that queues this event.
SDL_Event timeline_event(const timeline_command &command);
timeline_command timeline_command_for(const SDL_Event &event);

// The word of an end line ("escape", "window", ...).
const char *timeline_ending_word(timeline_ending ending);

// The end line of play that ended so, and back; play that goes on (none) has no end line.
timeline_ending timeline_ending_for(play_ending how);
play_ending timeline_play_ending(timeline_ending ending);

} // namespace cirkulon
