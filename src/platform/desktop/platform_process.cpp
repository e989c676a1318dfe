// platform_process.cpp: the processes of the desktop platform, on POSIX calls and Linux's
// parent-death signal.
#include "platform/platform_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace cirkulon {

namespace {

constexpr double kMsPerSecond = 1000.0;
constexpr double kMsPerNanosecond = 1e-6;

// The children that run, to be ended on the way out. Made once and never released: the exit
// handler that reads it runs after the static objects' destructors may have.
std::vector<pid_t> &running_children() {
    static std::vector<pid_t> *const children = new std::vector<pid_t>;
    return *children;
}

void stop_children() {
    const std::vector<pid_t> children = running_children();
    for (const pid_t id : children) {
        platform_child child{id};
        platform_child_stop(child);
    }
}

} // namespace

platform_child platform_start_child(const std::function<void()> &work, int niceness) {
    static const bool stopped_on_exit = std::atexit(stop_children) == 0;
    static_cast<void>(stopped_on_exit);
    std::fflush(nullptr); // nothing waiting in a buffer is written twice
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Killed by the kernel when the parent ends, however it ends; and the parent may have
        // ended already, before the request was made.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(0);
        }
        const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nothing >= 0) {
            dup2(nothing, STDOUT_FILENO);
        }
        closefrom(STDERR_FILENO + 1);
        static_cast<void>(setpriority(PRIO_PROCESS, 0, niceness));
        work();
        _exit(0);
    }
    if (child < 0) {
        return {};
    }
    running_children().push_back(child);
    return {child};
}

bool platform_child_running(platform_child &child, bool wait) {
    if (child.id <= 0) {
        return false;
    }
    const auto id = static_cast<pid_t>(child.id);
    int status = 0;
    pid_t done = 0;
    do {
        done = waitpid(id, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) {
        return true;
    }
    std::vector<pid_t> &children = running_children();
    children.erase(std::remove(children.begin(), children.end(), id), children.end());
    child.id = -1;
    return false;
}

void platform_child_stop(platform_child &child) {
    if (child.id > 0) {
        kill(static_cast<pid_t>(child.id), SIGKILL);
        platform_child_running(child, true);
    }
}

double platform_processor_ms() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * kMsPerSecond +
           static_cast<double>(now.tv_nsec) * kMsPerNanosecond;
}

std::int64_t platform_process_id() {
    return getpid();
}

void platform_writes_fail_without_signals() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace cirkulon
