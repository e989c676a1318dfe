// recorder.cpp: the recording's file, and the listener that writes each pass's record into it.
#include "record/recorder.hpp"

#include "platform/platform.hpp"
#include "platform/platform_env.hpp"
#include "platform/platform_files.hpp"
#include "play/runner.hpp"
#include "record/dump.hpp"
#include "record/timeline.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace cirkulon {

namespace {

constexpr std::size_t kFlushBytes = 64u << 10; // written at the latest when this much waits
constexpr std::uint32_t kFlushMs = 500;        // ... or when this much play or real time passed
constexpr std::uint64_t kRunLimit = std::numeric_limits<std::uint32_t>::max();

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
    // The file: checked by recorder_open, opened only when play begins, closed at its end.
    std::string path;       // as opened
    std::string name;       // as the player gave it, for messages
    bool overwrite = false; // the player said an existing file may go
    bool chosen = false;    // recorder_open said yes: play records when it begins
    int held_fd = -1;       // a pipe's or a device's, opened by recorder_open: its reader waits
    int fd = -1;
    bool begun = false; // play has begun: the file is the recording's, whatever comes

    // The game's own copy, kept with the high scores: the same lines, in a file made for it.
    int copy_fd = -1;
    std::string copy_name;        // its path, for messages
    std::uint64_t copy_bytes = 0; // what it holds, every line of it whole
    bool copy_whole = false;      // no write to it failed

    // The recording, from recorder_begin to the end of play or a failed write.
    bool active = false;
    std::uint32_t last_reading = 0;
    std::uint32_t last_flush_reading = 0;
    std::uint32_t last_flush_wall = 0; // the viewer's clock: a paused game reads no other
    std::uint64_t whole_bytes = 0;     // what the file holds, every line of it whole
    pass_group group;
    std::string pass_events; // the events of the pass at hand as lines, to start a group with
    std::string out;         // lines not written yet
};

recorder_state g_recorder;

// The player's file goes to the disk before it is closed: a recording the game has finished
// is whole even if the power goes next. (The store does the same for its copy, before it keeps
// it.) A pipe or a device holds nothing to sync.
void close_file() {
    if (g_recorder.fd >= 0) {
        if (platform_file_is_regular(g_recorder.fd)) {
            static_cast<void>(platform_file_sync(g_recorder.fd));
        }
        platform_file_close(g_recorder.fd);
        g_recorder.fd = -1;
    }
    if (g_recorder.held_fd >= 0) {
        platform_file_close(g_recorder.held_fd);
        g_recorder.held_fd = -1;
    }
    if (g_recorder.copy_fd >= 0) {
        platform_file_close(g_recorder.copy_fd);
        g_recorder.copy_fd = -1;
    }
}

// The recording goes on while one of its files takes it.
void stop_if_no_file() {
    if (g_recorder.fd < 0 && g_recorder.copy_fd < 0) {
        g_recorder.active = false;
    }
}

void stop_recording(const char *reason) {
    // The game's own copy may still take the recording, for the high scores.
    std::fprintf(stderr, "cirkulon: recording to %s stopped: %s; play goes on%s\n",
                 g_recorder.name.c_str(), reason, g_recorder.copy_fd >= 0 ? "" : " unrecorded");
    if (g_recorder.fd >= 0) {
        platform_file_close(g_recorder.fd);
        g_recorder.fd = -1;
    }
    stop_if_no_file();
}

void stop_copy(const char *reason) {
    std::fprintf(stderr, "cirkulon: this game cannot be kept with the high scores: %s: %s\n",
                 g_recorder.copy_name.c_str(), reason);
    platform_file_close(g_recorder.copy_fd);
    g_recorder.copy_fd = -1;
    g_recorder.copy_whole = false;
    stop_if_no_file();
}

// Writes out into fd, which holds whole_bytes of whole lines. A write that fails part of the
// way leaves the file cut back to its last whole line, so that the recording replays up to
// there. Returns the reason it failed, or empty.
std::string write_lines(int fd, const std::string &out, std::uint64_t &whole_bytes) {
    const platform_written done = platform_append_lines(fd, out, whole_bytes);
    if (done.bytes == out.size()) {
        return {};
    }
    return done.error != 0 ? std::strerror(done.error) : "nothing could be written";
}

// Writes every line that waits, into each file that still takes them.
void write_out() {
    const std::string &out = g_recorder.out;
    if (g_recorder.fd >= 0) {
        if (const std::string reason = write_lines(g_recorder.fd, out, g_recorder.whole_bytes);
            !reason.empty()) {
            stop_recording(reason.c_str());
        }
    }
    if (g_recorder.copy_fd >= 0) {
        if (const std::string reason = write_lines(g_recorder.copy_fd, out, g_recorder.copy_bytes);
            !reason.empty()) {
            stop_copy(reason.c_str());
        }
    }
    if (!g_recorder.active) {
        return;
    }
    g_recorder.out.clear();
    g_recorder.last_flush_reading = g_recorder.last_reading;
    g_recorder.last_flush_wall = platform_wall_ticks();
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
    if (!group.events.empty()) {
        g_recorder.out += group.events;
    }
    if (group.has_value && group.count <= kRunLimit) {
        timeline_write_reads_and_passes(g_recorder.out, group.value,
                                        static_cast<std::uint32_t>(group.count),
                                        static_cast<std::uint32_t>(group.passes));
    } else {
        if (group.has_value) {
            put_reads(group.value, group.count);
        }
        put_passes(group.passes);
    }
    // Emptied rather than remade: its events keep their memory for the next group.
    group.open = false;
    group.events.clear();
    group.has_value = false;
    group.value = 0;
    group.count = 0;
    group.passes = 0;
}

// Whether a pass of at most one run, with no events, joins the open group.
bool joins_group(const platform_reading_run &run) {
    const pass_group &group = g_recorder.group;
    if (!group.open || group.passes == kRunLimit) {
        return false;
    }
    return run.count == 0 ||
           ((!group.has_value || group.value == run.value) && group.count + run.count <= kRunLimit);
}

// A pass of at most one run starts the next group, with its events.
void open_group(const platform_reading_run &run, std::string &events) {
    pass_group &group = g_recorder.group;
    group.open = true;
    group.events.swap(events);
    group.passes = 1;
    if (run.count != 0) {
        group.has_value = true;
        group.value = run.value;
        group.count = run.count;
    }
}

void put_events(std::string &out, const std::vector<SDL_Event> &events) {
    for (const SDL_Event &event : events) {
        timeline_write(out, timeline_command_for(event));
    }
}

// The pass is complete: it joins the open group, or the group is written and the pass starts
// the next one (or is written out, when its readings cross a millisecond). Written at least
// every half second of play, and of the viewer's clock while play stands paused.
void commit_pass(const platform_pass &input) {
    const bool read_no_clock = input.runs.empty();
    const platform_reading_run only = read_no_clock ? platform_reading_run{0, 0} : input.runs[0];
    if (!read_no_clock) {
        g_recorder.last_reading = input.runs.back().value;
    }
    if (input.runs.size() <= 1 && input.events.empty() && joins_group(only)) {
        pass_group &group = g_recorder.group;
        if (only.count != 0) {
            group.has_value = true;
            group.value = only.value;
            group.count += only.count;
        }
        ++group.passes;
    } else if (input.runs.size() <= 1) {
        close_group();
        g_recorder.pass_events.clear();
        put_events(g_recorder.pass_events, input.events);
        open_group(only, g_recorder.pass_events);
    } else {
        close_group();
        put_events(g_recorder.out, input.events);
        for (const platform_reading_run &run : input.runs) {
            put_reads(run.value, run.count);
        }
        put_passes(1);
    }
    // A pass that read the clock moved the play clock on as far as the real one; only one that
    // read none (a paused game's) needs the real clock, which costs a pass of one ball dearly.
    if (g_recorder.out.size() >= kFlushBytes ||
        g_recorder.last_reading - g_recorder.last_flush_reading >= kFlushMs ||
        (read_no_clock && platform_wall_ticks() - g_recorder.last_flush_wall >= kFlushMs)) {
        // A group of passes may go on for ever (a pause reads no clock): what it holds so far
        // goes out now, and the passes after it start a group of their own.
        close_group();
        write_out();
    }
}

// The readings of the start-up, then the start line.
void recorder_started(const platform_pass &start_up) {
    if (!g_recorder.active) {
        return;
    }
    for (const platform_reading_run &run : start_up.runs) {
        put_reads(run.value, run.count);
        g_recorder.last_reading = run.value;
    }
    put({timeline_kind::start, 0, {0, 0, 0}});
}

void recorder_pass_ended(const platform_pass &input, const happening_list & /*what*/) {
    if (g_recorder.active) {
        commit_pass(input);
    }
}

// How play ended and the state as it is now, its last pass already committed.
void recorder_play_ended(play_ending how) {
    if (g_recorder.active) {
        close_group();
        put({timeline_kind::end, 0, {static_cast<std::uint32_t>(timeline_ending_for(how)), 0, 0}});
        if (g_game != nullptr && g_game->map != nullptr) {
            timeline_write_state(g_recorder.out, dump_state(g_recorder.last_reading));
        }
        write_out();
        g_recorder.active = false;
    }
    close_file();
}

std::string header() {
    char when[64] = "";
    const auto now = static_cast<std::time_t>(platform_date_now());
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr) {
        std::strftime(when, sizeof when, " on %Y-%m-%d at %H:%M UTC", &utc);
    }
    return std::string(kTimelineRecordingHeader) + CIRKULON_VERSION + when +
           ".\n"
           "# Watch it with: cirkulon --play FILE; check it with: cirkulon-replay FILE.\n"
           "# Every game starts from the same field (the game's generator, as never seeded),\n"
           "# so a recording holds no seed: only the clock's readings and the events.\n";
}

// Why path cannot take the recording, found without making or changing anything there: 0 when
// it can. A regular file is overwritten only when the player said so (EEXIST otherwise); a
// device or a pipe holds nothing to lose and is written to as it is; a new file needs a
// directory that takes it, and a symbolic link to nothing is refused as a missing file. A pipe
// or a device is opened to see that it takes the recording: with keep, that descriptor is
// handed over instead of closed, so that the reader who waits at a pipe is not given its end.
int why_not_recordable(const std::string &path, bool overwrite, int *keep = nullptr) {
    const platform_path_look there = platform_look(path, true);
    if (there.kind == platform_file_kind::none) {
        if (there.error != ENOENT) {
            return there.error;
        }
        if (platform_look(path, false).kind != platform_file_kind::none) {
            return ENOENT; // a symbolic link to nothing
        }
        const std::size_t slash = path.rfind('/');
        const std::string directory = slash == std::string::npos ? "."
                                      : slash == 0               ? "/"
                                                                 : path.substr(0, slash);
        return platform_directory_takes_files(directory);
    }
    if (there.kind == platform_file_kind::directory) {
        return EISDIR;
    }
    const bool regular = there.kind == platform_file_kind::regular;
    if (regular && !overwrite) {
        return EEXIST;
    }
    const platform_opened opened = platform_open_to_append(path, false);
    if (opened.fd < 0) {
        return opened.error;
    }
    if (keep != nullptr && !regular) {
        *keep = opened.fd;
    } else {
        platform_file_close(opened.fd);
    }
    return 0;
}

// A reason in words: a symbolic link to nothing is said to be one, where ENOENT alone would
// seem to say that the link is missing.
std::string reason_words(const std::string &path, int why) {
    if (why == ENOENT && platform_look(path, false).kind == platform_file_kind::link) {
        return "it is a symbolic link to a file that does not exist";
    }
    return std::strerror(why);
}

// A game after another is recorded from nothing: only the files are chosen anew.
void forget_earlier_recording() {
    g_recorder.whole_bytes = 0;
    g_recorder.last_reading = 0;
    g_recorder.last_flush_reading = 0;
    g_recorder.last_flush_wall = 0;
    g_recorder.group = pass_group{};
    g_recorder.out.clear();
}

// The file, made or emptied only now that play begins: a game that ends on the title screen
// leaves whatever is at the path as it was, another game's recording included.
platform_opened open_at_play() {
    if (g_recorder.held_fd >= 0) {
        const int held = g_recorder.held_fd;
        g_recorder.held_fd = -1;
        return {held, 0};
    }
    platform_opened opened = platform_open_to_append(g_recorder.path, true);
    if (opened.fd < 0 && opened.error == EEXIST) {
        const int why = why_not_recordable(g_recorder.path, g_recorder.overwrite);
        opened =
            why == 0 ? platform_open_to_append(g_recorder.path, false) : platform_opened{-1, why};
    }
    return opened;
}

// The player's file, made or emptied now that play begins (the copy is open already). True
// when one of the two takes the recording.
bool open_at_begin() {
    if (g_recorder.chosen) {
        const platform_opened opened = open_at_play();
        g_recorder.fd = opened.fd;
        if (g_recorder.fd < 0) {
            const std::string reason = reason_words(g_recorder.path, opened.error);
            std::fprintf(stderr, "cirkulon: cannot record to %s: %s; play goes on unrecorded\n",
                         g_recorder.name.c_str(), reason.c_str());
        } else if (platform_file_is_regular(g_recorder.fd)) {
            // An earlier file's tail must not outlast the new recording; a device has none.
            if (const int why = platform_file_cut(g_recorder.fd, 0); why != 0) {
                stop_recording(std::strerror(why));
            }
        }
    }
    return g_recorder.fd >= 0 || g_recorder.copy_fd >= 0;
}

} // namespace

bool recorder_open(const std::string &path, const std::string &name, bool overwrite,
                   std::string &error) {
    recorder_close();
    g_recorder = recorder_state{};
    if (const int why = why_not_recordable(path, overwrite, &g_recorder.held_fd); why != 0) {
        error = why == EEXIST ? name + " already exists; add --force to overwrite it"
                              : "cannot record to " + name + ": " + reason_words(path, why);
        return false;
    }
    g_recorder.path = path;
    g_recorder.name = name;
    g_recorder.overwrite = overwrite;
    g_recorder.chosen = true;
    return true;
}

void recorder_copy_to(int fd, const std::string &name) {
    if (g_recorder.copy_fd >= 0) {
        platform_file_close(g_recorder.copy_fd);
    }
    g_recorder.copy_fd = fd;
    g_recorder.copy_name = name;
    g_recorder.copy_bytes = 0;
    g_recorder.copy_whole = fd >= 0;
}

bool recorder_copy_whole() {
    return g_recorder.copy_whole;
}

void recorder_begin() {
    if ((!g_recorder.chosen && g_recorder.copy_fd < 0) || g_recorder.begun) {
        return;
    }
    forget_earlier_recording();
    g_recorder.begun = true;
    if (!open_at_begin()) {
        return;
    }
    g_recorder.active = true;
    g_recorder.out = header();
    // If the header could not be written, play goes on unrecorded.
    write_out();
}

runner_listener recorder_listener() {
    return {recorder_started, nullptr, recorder_pass_ended, recorder_play_ended};
}

void recorder_close() {
    g_recorder.active = false;
    close_file();
    g_recorder.chosen = false;
    g_recorder.begun = false;
}

bool recorder_active() {
    return g_recorder.active;
}

void recorder_cut_short() {
    if (g_recorder.active) {
        // The passes of the open group are whole; the pass under way is not, and goes.
        close_group();
        write_out();
        g_recorder.active = false;
    }
    close_file();
}

} // namespace cirkulon
