// platform_process.cpp: processes in a browser, which has none but the page's: the work of a
// child is done in place, before the call returns.
#include "platform/platform_process.hpp"

#include <emscripten.h>
#include <unistd.h>

#include <cstdio>

namespace cirkulon {

// A page cannot start a process: the work is done at once, to its end, and there is no child
// to wait for. The tidying of the high scores beside the title is then done before the title
// first shows, with its lines on standard error as a child's would be.
platform_child platform_start_child(const std::function<void()> &work, int /*niceness*/) {
    std::fflush(nullptr);
    work();
    return {};
}

bool platform_child_running(platform_child & /*child*/, bool /*wait*/) {
    return false;
}

void platform_child_stop(platform_child & /*child*/) {}

double platform_processor_ms() {
    // The page's one thread: the time it ran is the time that passed.
    return emscripten_get_now();
}

std::int64_t platform_process_id() {
    return getpid();
}

void platform_writes_fail_without_signals() {
    // No signals in a page: a failed write fails.
}

} // namespace cirkulon
