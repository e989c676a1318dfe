// timeline_test.cpp: damaged bytes and huge lines read, and every line written and read back.
#include "record/timeline.hpp"

#include "fake_platform.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The largest single allocation made while watching: the reader's memory follows its input.
std::size_t g_largest_allocation = 0;
bool g_watching_allocations = false;

} // namespace

void *operator new(std::size_t size) {
    if (g_watching_allocations && size > g_largest_allocation) {
        g_largest_allocation = size;
    }
    if (void *block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// Out of line, so that the compiler does not take the block for one of its own operator new.
[[gnu::noinline]] void operator delete(void *block) noexcept {
    std::free(block);
}

[[gnu::noinline]] void operator delete(void *block, std::size_t) noexcept {
    std::free(block);
}

namespace cirkulon::testing {
namespace {

timeline parse(const std::string &text) {
    std::istringstream in(text);
    return timeline_parse(in);
}

struct fault_case {
    const char *name;
    std::string text;
    int line;
    std::string message;
};

// Bytes a table of text lines cannot hold: control bytes, NUL, bytes past ASCII, long words.
TEST(TimelineFaultTest, DamagedBytesAreReportedAtTheirLineAndQuotedPrintably) {
    const std::string long_word(100, 'x');
    const std::string long_number(60, '9');
    const std::vector<fault_case> cases = {
        {"binary garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\n",
                     10),
         1, R"(unknown command "\x7fELF\x02\x01\x01\x00\x00")"},
        {"garbage after a good start", "reads 0\nstart\npass\n\xff\xfe\x01\n", 4,
         R"(unknown command "\xff\xfe\x01")"},
        {"NUL inside a word", std::string("start\npa\0ss\n", 12), 2,
         R"(unknown command "pa\x00ss")"},
        {"quote and backslash", "start\ns\"t\\x\n", 2, R"(unknown command "s\x22t\x5cx")"},
        {"a carriage return inside a line", "start\npass\r 2\n", 2,
         R"(unknown command "pass\x0d")"},
        {"a long word is cut", "start\n" + long_word + "\n", 2,
         "unknown command \"" + long_word.substr(0, 40) + "...\""},
        {"a long number is cut", "start\nreads " + long_number + "\n", 2,
         "reads V: " + long_number.substr(0, 40) + "... is out of range 0 to 4294967295"},
        {"a state of bytes", "start\npass\nend lost\nstate {\x01\x80}x\n", 4,
         "state: the state is not a JSON object"},
        {"an empty file", "", 1, "the timeline ends without start"},
        {"only blank lines", "\n\r\n \t\n", 3, "the timeline ends without start"},
        {"no newline at the end of a hand-written timeline", "clock 0\nstart\npass 0", 3,
         "pass N: 0 is out of range 1 to 4294967295"},
    };
    for (const fault_case &c : cases) {
        const timeline read = parse(c.text);
        ASSERT_TRUE(read.error.has_value()) << c.name;
        EXPECT_EQ(read.error->line, c.line) << c.name;
        EXPECT_EQ(read.error->message, c.message) << c.name;
        EXPECT_TRUE(read.commands.empty()) << c.name;
        EXPECT_TRUE(read.state.empty()) << c.name;
    }
}

// A line of exactly the limit is read; one character more is refused, wherever it stands.
TEST(TimelineFaultTest, LinesPastTheLimitAreRefused) {
    const std::string longest = "#" + std::string(kTimelineLineLimit - 1, 'c');
    EXPECT_FALSE(parse("start\n" + longest + "\npass\n").error.has_value());
    const timeline read = parse("start\r\n" + longest + "c\npass\n");
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.error->line, 2);
    EXPECT_EQ(read.error->message, "longer than 4194304 characters");
    // A hand-written timeline's line cut off at the end of the file, with no newline, is
    // measured the same.
    EXPECT_EQ(parse("clock 0\nstart\n" + longest + "c").error->line, 3);
}

// A long line of one-letter words would need many times its size if every word were kept.
TEST(TimelineFaultTest, ALongLineOfWordsTakesNoMoreMemoryThanItself) {
    std::string line = "mousedown";
    while (line.size() + 2 <= kTimelineLineLimit) {
        line += " 1";
    }
    std::istringstream in("start\n" + line + "\n");
    g_largest_allocation = 0;
    g_watching_allocations = true;
    const timeline read = timeline_parse(in);
    g_watching_allocations = false;
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.error->message, "extra words: mousedown BUTTON X Y");
    EXPECT_LE(g_largest_allocation, 2 * kTimelineLineLimit);
}

// Every form of every line, at its smallest and largest numbers, as the writer writes it; the
// whole text read back gives the same commands.
TEST(TimelineWriteTest, EveryLineReadsBackAsWritten) {
    struct line_case {
        timeline_command command;
        const char *line;
    };
    const std::vector<line_case> cases = {
        {{timeline_kind::reads, 0, {0, 1, 0}}, "reads 0\n"},
        {{timeline_kind::reads, 0, {4294967295, 4294967295, 0}}, "reads 4294967295 4294967295\n"},
        {{timeline_kind::clock, 0, {16, 0, 0}}, "clock 16\n"},
        {{timeline_kind::clock, 0, {0, 16, 0}}, "clock 0 16\n"},
        {{timeline_kind::start, 0, {0, 0, 0}}, "start\n"},
        {{timeline_kind::keydown, 0, {322, 0, 0}}, "keydown 322\n"},
        {{timeline_kind::keyup, 0, {0, 0, 0}}, "keyup 0\n"},
        {{timeline_kind::mousedown, 0, {255, 65535, 0}}, "mousedown 255 65535 0\n"},
        {{timeline_kind::mouseup, 0, {0, 0, 65535}}, "mouseup 0 0 65535\n"},
        {{timeline_kind::event, 0, {31, 0, 0}}, "event 31\n"},
        {{timeline_kind::active, 0, {0, 0, 0}}, "active 0 0\n"},
        {{timeline_kind::active, 0, {255, 255, 0}}, "active 255 255\n"},
        {{timeline_kind::closewindow, 0, {0, 0, 0}}, "closewindow\n"},
        {{timeline_kind::pass, 0, {1, 0, 0}}, "pass\n"},
        {{timeline_kind::pass, 0, {4294967295, 0, 0}}, "pass 4294967295\n"},
        {{timeline_kind::dump, 0, {0, 0, 0}}, "dump\n"},
        {{timeline_kind::end, 0, {static_cast<std::uint32_t>(timeline_ending::failed), 0, 0}},
         "end failed\n"},
    };
    std::string text;
    for (const line_case &c : cases) {
        std::string written;
        timeline_write(written, c.command);
        EXPECT_EQ(written, c.line);
        text += written;
    }
    const std::string json = R"({"clock":16,"bricks":[{"pos":[0,-0,1e-45]}]})";
    timeline_write_state(text, json);
    const timeline read = parse(text);
    ASSERT_FALSE(read.error.has_value()) << read.error->message;
    ASSERT_EQ(read.commands.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const timeline_command &got = read.commands[i];
        EXPECT_EQ(got.kind, cases[i].command.kind) << cases[i].line;
        EXPECT_EQ(got.line, static_cast<int>(i) + 1) << cases[i].line;
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(got.numbers[n], cases[i].command.numbers[n]) << cases[i].line;
        }
    }
    EXPECT_EQ(read.commands.back().kind, timeline_kind::state);
    EXPECT_EQ(read.state, json);
}

// The recorder's shortcut for its most common pair of lines must write what the general writer
// writes, the defaults left out, up to the largest numbers.
TEST(TimelineWriteTest, AReadsAndPassPairIsWrittenAsTheTwoLines) {
    constexpr std::uint32_t kMost = 4294967295;
    const std::array<std::array<std::uint32_t, 3>, 6> cases{{
        {0, 1, 1},
        {16, 3, 1},
        {1016, 1, 51},
        {kMost, kMost, kMost},
        {7, 0, 2},
        {1000000000, 12289, 1},
    }};
    for (const auto &[value, count, passes] : cases) {
        std::string expected = "# before\n";
        timeline_write(expected, {timeline_kind::reads, 0, {value, count, 0}});
        timeline_write(expected, {timeline_kind::pass, 0, {passes, 0, 0}});
        std::string written = "# before\n";
        timeline_write_reads_and_passes(written, value, count, passes);
        EXPECT_EQ(written, expected) << value << " " << count << " " << passes;
    }
}

TEST(TimelineWriteTest, EveryEndingIsNamed) {
    const std::vector<std::pair<timeline_ending, std::string>> endings = {
        {timeline_ending::escape, "escape"},
        {timeline_ending::window, "window"},
        {timeline_ending::lost, "lost"},
        {timeline_ending::failed, "failed"},
    };
    for (const auto &[ending, word] : endings) {
        const timeline read = parse("start\npass\nend " + word + "\n");
        ASSERT_FALSE(read.error.has_value()) << word;
        EXPECT_EQ(read.commands.back().numbers[0], static_cast<std::uint32_t>(ending));
        EXPECT_EQ(timeline_ending_word(ending), word);
    }
}

SDL_Event of_type(Uint8 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// The events the recorder writes down are the events the replay queues again.
TEST(TimelineEventTest, EventsBecomeLinesAndLinesTheSameEvents) {
    struct event_case {
        SDL_Event event;
        const char *line;
    };
    const std::vector<event_case> cases = {
        {key_down(SDLK_p), "keydown 112\n"},
        {key_down(SDLK_PAUSE), "keydown 19\n"},
        {key_up(SDLK_LEFT), "keyup 276\n"},
        {key_down(SDLK_ESCAPE, KMOD_LSHIFT), "keydown 27\n"}, // modifiers play no part
        {mouse_down(SDL_BUTTON_RIGHT, 65535, 0), "mousedown 3 65535 0\n"},
        {mouse_up(SDL_BUTTON_LEFT, 0, 65535), "mouseup 1 0 65535\n"},
        {window_closed(), "closewindow\n"},
        {window_activation(0, SDL_APPINPUTFOCUS), "active 0 2\n"},
        {window_activation(1, SDL_APPINPUTFOCUS | SDL_APPACTIVE), "active 1 6\n"},
        {window_activation(0, SDL_APPMOUSEFOCUS), "active 0 1\n"},
        {of_type(SDL_MOUSEMOTION), "event 4\n"},
        {of_type(SDL_VIDEOEXPOSE), "event 17\n"},
        {of_type(SDL_NUMEVENTS - 1), "event 31\n"},
    };
    for (const event_case &c : cases) {
        const timeline_command command = timeline_command_for(c.event);
        std::string written;
        timeline_write(written, command);
        EXPECT_EQ(written, c.line);

        const timeline read = parse("start\n" + written);
        ASSERT_FALSE(read.error.has_value()) << c.line << read.error->message;
        const SDL_Event again = timeline_event(read.commands.back());
        EXPECT_EQ(again.type, c.event.type) << c.line;
        switch (c.event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            EXPECT_EQ(again.key.keysym.sym, c.event.key.keysym.sym) << c.line;
            EXPECT_EQ(again.key.state, c.event.key.state) << c.line;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            EXPECT_EQ(again.button.button, c.event.button.button) << c.line;
            EXPECT_EQ(again.button.state, c.event.button.state) << c.line;
            EXPECT_EQ(again.button.x, c.event.button.x) << c.line;
            EXPECT_EQ(again.button.y, c.event.button.y) << c.line;
            break;
        case SDL_ACTIVEEVENT:
            EXPECT_EQ(again.active.gain, c.event.active.gain) << c.line;
            EXPECT_EQ(again.active.state, c.event.active.state) << c.line;
            break;
        default:
            break;
        }
    }
}

// A recording made before the activation had a line of its own holds a bare event 1: it queues
// an activation that says nothing gained or lost, so it pauses nothing, as then.
TEST(TimelineEventTest, AnEarlierRecordingsBareActivationGainsAndLosesNothing) {
    const timeline read = parse("start\nevent 1\n");
    ASSERT_FALSE(read.error.has_value()) << read.error->message;
    const SDL_Event event = timeline_event(read.commands.back());
    EXPECT_EQ(event.type, SDL_ACTIVEEVENT);
    EXPECT_EQ(event.active.gain, 0);
    EXPECT_EQ(event.active.state, 0);
}

// A file written for this test, removed when it ends.
class scratch_file {
  public:
    explicit scratch_file(const std::string &text, mode_t mode = 0644) {
        char name[] = "/tmp/cirkulon-timeline-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
        chmod(name, mode);
    }
    ~scratch_file() { unlink(path_.c_str()); }
    scratch_file(const scratch_file &) = delete;
    scratch_file &operator=(const scratch_file &) = delete;

    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// A timeline file opened and read through, as a whole timeline.
timeline read_timeline_file(const std::string &path, const std::string &shown = {}) {
    timeline read;
    timeline_file file;
    read.error = timeline_open(path, shown, file);
    if (read.error) {
        return read;
    }
    timeline_command command{};
    while (timeline_file_next(file, command, read.error)) {
        read.commands.push_back(command);
    }
    read.state = file.state;
    return read;
}

// The text given through a pipe, which cannot be read twice: what it gives is held.
timeline read_from_pipe(const std::string &text) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::thread writer([&text, in = ends[1]] {
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = write(in, text.data() + written, text.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        close(in);
    });
    timeline read = read_timeline_file("/dev/fd/" + std::to_string(ends[0]), "the pipe");
    writer.join();
    close(ends[0]);
    return read;
}

// Standard input taken from a file of the test's choosing while a call runs.
timeline read_from_standard_input(const std::string &path) {
    const int saved = dup(STDIN_FILENO);
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << path;
    dup2(fd, STDIN_FILENO);
    close(fd);
    timeline read = read_timeline_file("-");
    dup2(saved, STDIN_FILENO);
    close(saved);
    return read;
}

// What cannot be read is one message at line 0, never an abort out of the stream's buffer.
TEST(TimelineFileTest, FilesThatCannotBeReadAreReportedByName) {
    const scratch_file unreadable("start\n", 0);
    struct hostile_case {
        const char *what;
        std::string path;
        std::string shown;
        std::string message;
        bool only_when_permissions_hold;
    };
    const std::vector<hostile_case> cases = {
        {"a directory", "/tmp", "", "cannot read /tmp: Is a directory", false},
        {"memory that cannot be read from its start", "/proc/self/mem", "",
         "cannot read /proc/self/mem: Input/output error", false},
        {"a file that is not there", "/nonexistent/game.rec", "",
         "cannot open /nonexistent/game.rec: No such file or directory", false},
        {"the name the player gave", "/tmp", "recordings", "cannot read recordings: Is a directory",
         false},
        {"a file without read permission", unreadable.path(), "",
         "cannot open " + unreadable.path() + ": Permission denied", true},
    };
    for (const hostile_case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.only_when_permissions_hold && geteuid() == 0) {
            continue; // root reads it all the same
        }
        const timeline read = read_timeline_file(c.path, c.shown);
        ASSERT_TRUE(read.error.has_value());
        EXPECT_EQ(read.error->line, 0);
        EXPECT_EQ(read.error->message, c.message);
        EXPECT_TRUE(read.commands.empty());
    }
    const timeline from_directory = read_from_standard_input("/tmp");
    ASSERT_TRUE(from_directory.error.has_value());
    EXPECT_EQ(from_directory.error->line, 0);
    EXPECT_EQ(from_directory.error->message, "cannot read standard input: Is a directory");
}

// A file and standard input that can be read give what timeline_parse gives, faults included:
// the whole of a file longer than one buffer of the reader.
TEST(TimelineFileTest, ReadableFilesAndStandardInputReadAsTheirText) {
    std::string text = "reads 0\nstart\n";
    for (int i = 0; i < 20000; ++i) {
        text += "reads " + std::to_string(i) + "\npass\n";
    }
    const std::string faulty = text + "pass 0\n";
    for (const std::string &content : {text, faulty}) {
        const scratch_file file(content);
        const timeline want = parse(content);
        for (const timeline &got :
             {read_timeline_file(file.path()), read_from_standard_input(file.path()),
              read_from_pipe(content)}) {
            ASSERT_EQ(got.error.has_value(), want.error.has_value());
            if (want.error) {
                EXPECT_EQ(got.error->line, want.error->line);
                EXPECT_EQ(got.error->message, want.error->message);
            }
            ASSERT_EQ(got.commands.size(), want.commands.size());
            if (!want.commands.empty()) {
                EXPECT_EQ(got.commands.back().line, want.commands.back().line);
                EXPECT_EQ(got.commands.back().numbers[0], want.commands.back().numbers[0]);
            }
        }
    }
}

// The file is read twice, the second time as play runs: a file changed in between stops the run
// at the line that is wrong now, rather than running what was never checked.
TEST(TimelineFileTest, AFileChangedAfterItsCheckStopsWhereItIsWrong) {
    const scratch_file file("reads 0\nstart\npass\npass\n");
    timeline_file opened;
    ASSERT_FALSE(timeline_open(file.path(), {}, opened).has_value());
    EXPECT_FALSE(opened.recording());
    {
        std::ofstream rewrite(file.path(), std::ios::binary | std::ios::trunc);
        rewrite << "reads 0\nstart\npass 0\n";
    }
    std::vector<timeline_kind> read;
    std::optional<timeline_error> error;
    timeline_command command{};
    while (timeline_file_next(opened, command, error)) {
        read.push_back(command.kind);
    }
    EXPECT_EQ(read, (std::vector<timeline_kind>{timeline_kind::reads, timeline_kind::start}));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, 3);
}

// The game records neither clock nor dump lines: a timeline without an end and without them is a
// recording that its game could not finish; with one of them it was written by hand.
TEST(TimelineFileTest, ARecordingWithoutItsEndIsToldFromAHandWrittenTimeline) {
    struct row {
        const char *text;
        bool recording;
        bool without_end;
    };
    const row rows[] = {
        {"# A game of Cirkulon\nreads 0\nstart\nreads 16 3\npass\nend escape\n", true, false},
        {"# A game of Cirkulon\nreads 0\nstart\nreads 16 3\npass\n", false, true},
        {"start\npass\n", false, true}, // nothing tells it from a recording cut short
        {"clock 0\nstart\npass\n", false, false},
        {"reads 0\nstart\npass\ndump\n", false, false},
        {"# clock 0\n# dump\nreads 0\nstart\npass\n", false, true}, // comments say nothing
        {"clock 0\nstart\npass\nend escape\n", true, false},        // an end line is a recording's
    };
    for (const row &r : rows) {
        const scratch_file file(r.text);
        timeline_file opened;
        ASSERT_FALSE(timeline_open(file.path(), {}, opened).has_value()) << r.text;
        EXPECT_EQ(opened.recording(), r.recording) << r.text;
        EXPECT_EQ(opened.recording_without_end(), r.without_end) << r.text;
    }
}

// What a crash leaves at the end of a recording is no line: the text ends at its last whole
// line, and says where it was cut. The same bytes in a hand-written timeline, or a whole line
// that is wrong, are faults, as anywhere else.
TEST(TimelineTornTest, ARecordingCutShortEndsAtItsLastWholeLine) {
    const std::string header = std::string(kTimelineRecordingHeader) + "0.2.0.\n";
    const std::string played = "reads 0\nstart\nreads 40 3\npass\n"; // 4 commands
    const std::string nuls(4096, '\0');
    struct torn_case {
        const char *what;
        std::string text;
        std::size_t commands;
        std::int64_t torn_line;
    };
    const std::vector<torn_case> torn = {
        {"the last line cut", header + played + "pa", 4, 6},
        {"NULs after the last newline", header + played + nuls, 4, 6},
        {"NULs in the last line", header + played + "reads 8" + nuls, 4, 6},
        {"the state cut after its end line", header + played + "end lost\nstate {\"clock\":4", 5,
         7},
        {"a line past the limit, cut", header + played + std::string(kTimelineLineLimit + 9, 'x'),
         4, 6},
        {"no comment, no clock line: a recording still", played + "pass 2", 4, 5},
        {"nothing cut", header + played, 4, 0},
    };
    for (const torn_case &c : torn) {
        SCOPED_TRACE(c.what);
        const timeline read = parse(c.text);
        ASSERT_FALSE(read.error.has_value()) << read.error->message;
        EXPECT_EQ(read.commands.size(), c.commands);
        EXPECT_EQ(read.torn_line, c.torn_line);
        EXPECT_TRUE(read.state.empty());
        // The file's two readings end at the same line.
        const scratch_file file(c.text);
        timeline_file opened;
        ASSERT_FALSE(timeline_open(file.path(), {}, opened).has_value());
        EXPECT_EQ(opened.torn_line, c.torn_line);
        std::size_t run = 0;
        std::optional<timeline_error> error;
        timeline_command command{};
        while (timeline_file_next(opened, command, error)) {
            ++run;
        }
        EXPECT_FALSE(error.has_value());
        EXPECT_EQ(run, c.commands);
    }
    const std::vector<fault_case> faults = {
        {"a hand-written timeline's last line", "clock 0\nstart\npa", 3, R"(unknown command "pa")"},
        {"a whole line that is wrong", header + played + "pa\n", 6, R"(unknown command "pa")"},
        {"NULs ended by a newline", header + played + std::string(3, '\0') + "\n", 6,
         R"(unknown command "\x00\x00\x00")"},
        {"cut before its start", header + "reads 0\nsta", 2, "the timeline ends without start"},
    };
    for (const fault_case &c : faults) {
        const timeline read = parse(c.text);
        ASSERT_TRUE(read.error.has_value()) << c.name;
        EXPECT_EQ(read.error->line, c.line) << c.name;
        EXPECT_EQ(read.error->message, c.message) << c.name;
    }
}

} // namespace
} // namespace cirkulon::testing
