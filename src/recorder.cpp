// recorder.cpp: the recorder's hooks: readings and events become timeline lines, pass by pass.
#include "recorder.hpp"

#include "dump.hpp"
#include "game.hpp"
#include "map.hpp"
#include "platform.hpp"
#include "timeline.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#ifndef CIRKULON_VERSION
#define CIRKULON_VERSION "unknown"
#endif

namespace cirkulon {

namespace {

constexpr std::size_t kFlushBytes = 64u << 10; // written at the latest when this much waits
constexpr std::uint32_t kFlushMs = 500;        // ... or when this much play has passed
constexpr std::uint64_t kRunLimit = std::numeric_limits<std::uint32_t>::max();

struct reading_run {
    std::uint32_t value;
    std::uint64_t count;
};

// One pass as it happens: the events the input took and the clock readings, in order.
struct pass_record {
    std::string events; // their timeline lines
    std::vector<reading_run> runs;
};

// Consecutive passes that can share one reads line and one pass line: the first may have events,
// the others none, and every reading of them all returns the same value. A fast loop reads the
// same millisecond in pass after pass; a paused one reads no clock at all.
struct pass_group {
    bool open = false;
    std::string events;
    bool has_value = false;
    std::uint32_t value = 0;
    std::uint64_t count = 0;
    std::uint64_t passes = 0;
};

struct recorder_state {
    bool active = false;
    int fd = -1;
    std::string name;
    platform_hooks inner{};
    bool started = false;  // the start line is written: what comes now is play
    bool drained = false;  // this pass's input has been drained: a poll now starts a new pass
    bool in_input = false; // the last poll gave an event: an exit now comes from that event
    SDL_Event last_event{};
    platform_reading_tally open_run{}; // the pass's last run, counted by the seam itself
    std::uint32_t last_reading = 0;
    std::uint32_t last_flush_reading = 0;
    pass_record pass;
    pass_group group;
    std::string out; // lines not written yet
};

recorder_state g_recorder;

void stop_recording(const char *reason) {
    std::fprintf(stderr, "cirkulon: recording to %s stopped: %s; play goes on unrecorded\n",
                 g_recorder.name.c_str(), reason);
    g_recorder.active = false;
    g_recorder.open_run.count = 0;
    // The seam stops counting: play reads the clock as it would unrecorded.
    platform_hooks hooks = platform_current_hooks();
    if (hooks.tally == &g_recorder.open_run) {
        hooks.tally = nullptr;
        platform_set_hooks(hooks);
    }
    close(g_recorder.fd);
    g_recorder.fd = -1;
}

void write_out() {
    const std::string &out = g_recorder.out;
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n = write(g_recorder.fd, out.data() + written, out.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            stop_recording(n < 0 ? std::strerror(errno) : "nothing could be written");
            return;
        }
        written += static_cast<std::size_t>(n);
    }
    g_recorder.out.clear();
    g_recorder.last_flush_reading = g_recorder.last_reading;
}

// The open run joins the pass's runs: the pass is complete.
void close_run() {
    platform_reading_tally &run = g_recorder.open_run;
    if (run.count != 0) {
        g_recorder.pass.runs.push_back({run.value, run.count});
        run.count = 0;
    }
}

void put(const timeline_command &command) {
    timeline_write(g_recorder.out, command);
}

// A run longer than a reads line can say takes several.
void put_reads(std::uint32_t value, std::uint64_t count) {
    for (; count > kRunLimit; count -= kRunLimit) {
        put({timeline_kind::reads, 0, {value, static_cast<std::uint32_t>(kRunLimit), 0}});
    }
    put({timeline_kind::reads, 0, {value, static_cast<std::uint32_t>(count), 0}});
}

void put_passes(std::uint64_t passes) {
    put({timeline_kind::pass, 0, {static_cast<std::uint32_t>(passes), 0, 0}});
}

void close_group() {
    pass_group &group = g_recorder.group;
    if (!group.open) {
        return;
    }
    g_recorder.out += group.events;
    if (group.has_value) {
        put_reads(group.value, group.count);
    }
    put_passes(group.passes);
    group = pass_group{};
}

bool joins_group(const pass_record &pass) {
    const pass_group &group = g_recorder.group;
    if (!group.open || !pass.events.empty() || pass.runs.size() > 1 || group.passes == kRunLimit) {
        return false;
    }
    if (pass.runs.empty()) {
        return true;
    }
    const reading_run &run = pass.runs.front();
    return (!group.has_value || group.value == run.value) && group.count + run.count <= kRunLimit;
}

// The pass is complete: it joins the open group, or the group is written and the pass starts
// the next one (or is written out, when its readings cross a millisecond).
void commit_pass() {
    close_run();
    pass_record &pass = g_recorder.pass;
    pass_group &group = g_recorder.group;
    if (joins_group(pass)) {
        if (!pass.runs.empty()) {
            group.has_value = true;
            group.value = pass.runs.front().value;
            group.count += pass.runs.front().count;
        }
        ++group.passes;
    } else {
        close_group();
        if (pass.runs.size() <= 1) {
            group.open = true;
            group.events.swap(pass.events);
            group.passes = 1;
            if (!pass.runs.empty()) {
                group.has_value = true;
                group.value = pass.runs.front().value;
                group.count = pass.runs.front().count;
            }
        } else {
            g_recorder.out += pass.events;
            for (const reading_run &run : pass.runs) {
                put_reads(run.value, run.count);
            }
            put_passes(1);
        }
    }
    pass.events.clear();
    pass.runs.clear();
    g_recorder.drained = false;
    if (g_recorder.out.size() >= kFlushBytes ||
        g_recorder.last_reading - g_recorder.last_flush_reading >= kFlushMs) {
        write_out();
    }
}

// The readings of the start-up, then the start line.
void write_start() {
    close_run();
    for (const reading_run &run : g_recorder.pass.runs) {
        put_reads(run.value, run.count);
    }
    g_recorder.pass.runs.clear();
    put({timeline_kind::start, 0, {0, 0, 0}});
    g_recorder.started = true;
}

timeline_ending ending_of(int status) {
    if (status != 0) {
        return timeline_ending::failed;
    }
    if (!g_recorder.in_input) {
        return timeline_ending::lost; // the step ended play: no ball was left
    }
    return g_recorder.last_event.type == SDL_QUIT ? timeline_ending::window
                                                  : timeline_ending::escape;
}

// A reading that starts a run: the first of its pass, or one the clock has moved on for. The
// seam counts the readings that repeat it.
void start_run(std::uint32_t reading) {
    if (!g_recorder.active) {
        return;
    }
    close_run();
    g_recorder.open_run.value = reading;
    g_recorder.open_run.count = 1;
    g_recorder.last_reading = reading;
}

int recorder_poll_event(SDL_Event *event) {
    if (g_recorder.active) {
        if (!g_recorder.started) {
            write_start();
        } else if (g_recorder.drained) {
            commit_pass();
        }
    }
    const int taken = g_recorder.inner.poll_event(event);
    if (g_recorder.active) {
        g_recorder.in_input = taken != 0;
        if (taken != 0) {
            g_recorder.last_event = *event;
            timeline_write(g_recorder.pass.events, timeline_command_for(*event));
        } else {
            g_recorder.drained = true;
        }
    }
    return taken;
}

// The last pass, how play ended and the state as it is now, just before the process ends.
void recorder_exit(int status) {
    if (g_recorder.active) {
        if (!g_recorder.started) {
            write_start();
        }
        commit_pass();
        close_group();
        put({timeline_kind::end, 0, {static_cast<std::uint32_t>(ending_of(status)), 0, 0}});
        if (g_game != nullptr && g_game->map != nullptr) {
            timeline_write_state(g_recorder.out, dump_state(g_recorder.last_reading));
        }
        write_out();
        if (g_recorder.active) {
            close(g_recorder.fd);
            g_recorder.active = false;
        }
    }
    g_recorder.inner.exit(status);
}

std::string header() {
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr) {
        std::strftime(when, sizeof when, " on %Y-%m-%d at %H:%M UTC", &utc);
    }
    return std::string("# A game of Cirkulon, recorded by cirkulon ") + CIRKULON_VERSION + when +
           ".\n"
           "# Watch it with: cirkulon --play FILE; check it with: cirkulon-replay FILE.\n"
           "# Every game starts from the same field (the C library's rand, never seeded),\n"
           "# so a recording holds no seed: only the clock's readings and the events.\n";
}

} // namespace

int recorder_open(const std::string &path, bool overwrite, bool &replaces, std::string &error) {
    replaces = false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST && overwrite) {
        replaces = true;
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        error = errno == EEXIST ? path + " already exists; add --force to overwrite it"
                                : "cannot record to " + path + ": " + std::strerror(errno);
    }
    return fd;
}

void recorder_begin(int fd, const std::string &name) {
    g_recorder = recorder_state{};
    g_recorder.active = true;
    g_recorder.fd = fd;
    g_recorder.name = name;
    g_recorder.inner = platform_current_hooks();
    // An earlier file's tail must not outlast the new recording; a device has none.
    struct stat file {};
    if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && ftruncate(fd, 0) != 0) {
        stop_recording(std::strerror(errno));
        return;
    }
    g_recorder.out = header();
    write_out();
    if (!g_recorder.active) {
        return; // the header could not be written: play goes on unrecorded
    }
    g_recorder.open_run = {0, 0, start_run};
    platform_set_hooks(
        {g_recorder.inner.ticks, recorder_poll_event, recorder_exit, &g_recorder.open_run});
}

bool recorder_active() {
    return g_recorder.active;
}

} // namespace cirkulon
