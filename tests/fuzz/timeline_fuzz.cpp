// timeline_fuzz.cpp: any bytes given to the timeline reader, and what it accepts written back.
// A recording is a file people send each other: whatever it holds, the reader must answer with
// commands or with one faulty line, and the writer must give back the commands it read.
#include "record/timeline.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace cirkulon;

bool same_command(const timeline_command &a, const timeline_command &b) {
    return a.kind == b.kind && a.numbers[0] == b.numbers[0] && a.numbers[1] == b.numbers[1] &&
           a.numbers[2] == b.numbers[2];
}

// The lines the writer gives for the commands read: one a command, the state line its JSON.
std::string written(const timeline &read) {
    std::string text;
    for (const timeline_command &command : read.commands) {
        if (command.kind == timeline_kind::state) {
            timeline_write_state(text, read.state);
        } else {
            timeline_write(text, command);
        }
    }
    return text;
}

bool queues_event(timeline_kind kind) {
    return kind == timeline_kind::keydown || kind == timeline_kind::keyup ||
           kind == timeline_kind::mousedown || kind == timeline_kind::mouseup ||
           kind == timeline_kind::closewindow || kind == timeline_kind::active;
}

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    const timeline read = timeline_parse(in);
    if (read.error) {
        check(read.commands.empty() && read.state.empty() && read.error->line >= 1 &&
              !read.error->message.empty());
        return 0;
    }
    std::istringstream again_in(written(read));
    const timeline again = timeline_parse(again_in);
    check(!again.error && again.state == read.state &&
          again.commands.size() == read.commands.size());
    for (std::size_t i = 0; i < read.commands.size(); ++i) {
        const timeline_command &command = read.commands[i];
        check(same_command(again.commands[i], command));
        check(again.commands[i].line == static_cast<int>(i) + 1);
        // The events a key, mouse or window line queues are recorded as the same line.
        if (queues_event(command.kind)) {
            check(same_command(timeline_command_for(timeline_event(command)), command));
        }
    }
    return 0;
}
