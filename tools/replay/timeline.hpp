// timeline.hpp: the replay's script: one command a line, checked whole before anything runs.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace cirkulon::replay {

enum class command_kind {
    clock,       // clock T [STEP]
    start,       // start
    keydown,     // keydown SYM
    keyup,       // keyup SYM
    mousedown,   // mousedown BUTTON X Y
    mouseup,     // mouseup BUTTON X Y
    closewindow, // closewindow
    pass,        // pass [N]
    dump,        // dump
};

struct command {
    command_kind kind;
    int line;                 // number of the line it came from, counting from 1
    std::uint32_t numbers[3]; // its numbers in the order written; unused ones are 0
};

struct timeline_error {
    int line;
    std::string message;
};

struct timeline {
    std::vector<command> commands;
    std::optional<timeline_error> error; // the first faulty line; then commands is empty
};

// Reads the whole timeline. Blank lines and lines whose first word starts with '#' are skipped.
timeline parse_timeline(std::istream &in);

} // namespace cirkulon::replay
