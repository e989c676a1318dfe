// platform_process.hpp: processes below the platform line: a child that works beside the game
// and dies with it, the processor time spent, the process's own number, and failed writes.
#pragma once

#include <cstdint>
#include <functional>

namespace cirkulon {

// A child process, while it runs; -1: none.
struct platform_child {
    std::int64_t id = -1;
};

// Runs work in a child process of its own, and returns at once (with none when no child could
// be made). The child dies with this process however it ends: it is killed and waited for on
// this process's way out (exit), and killed by the kernel when this process dies otherwise; when
// this process ended before the child could ask for that, work never runs. It keeps nothing of
// this process's files open but standard error (standard output goes nowhere: a pipe that this
// process writes into sees its end when this process closes it), runs niceness steps below this
// process, and ends once work returns, without this process's exit handlers. Output waiting in
// a buffer is written first, so that none is written twice.
platform_child platform_start_child(const std::function<void()> &work, int niceness);

// True while the child runs; false once it has ended, and is gone (or for none). With wait,
// returns only then.
bool platform_child_running(platform_child &child, bool wait);

// Ends the child now, wherever it is, and waits for it.
void platform_child_stop(platform_child &child);

// The processor time this process has spent so far, in ms, all its threads together.
double platform_processor_ms();

// This process's number, which no other process running has.
std::int64_t platform_process_id();

// From now on a write past a file-size limit (ulimit -f) fails with EFBIG, and one into a pipe
// whose reader has gone with EPIPE, instead of ending the process.
void platform_writes_fail_without_signals();

} // namespace cirkulon
