// recorder_test.cpp: the exact lines the recorder writes for passes driven through its hooks.
#include "record/recorder.hpp"

#include "game_fixture.hpp"
#include "platform/platform.hpp"
#include "play/runner.hpp"
#include "record/dump.hpp"
#include "record/replay.hpp"
#include "record/timeline.hpp"

#include "text_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace cirkulon::testing {
namespace {

constexpr int kHeaderLines = 4;

bool exists(const std::string &path) {
    struct stat file {};
    return stat(path.c_str(), &file) == 0;
}

// A path of its own for each test, in the temporary directory, with nothing there yet.
std::string fresh_path(const char *what) {
    char name[] = "/tmp/cirkulon-recorder-test.XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    std::remove(name);
    return std::string(name) + what;
}

// What the seam handed out since the last take, as the runner takes it at a pass's end.
const platform_pass &taken() {
    static platform_pass input;
    platform_take_pass(input);
    return input;
}

class RecorderTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        path_ = fresh_path(".rec");
        std::string error;
        ASSERT_TRUE(recorder_open(path_, path_, false, error)) << error;
        recorder_begin();
    }
    void TearDown() override {
        recorder_close();
        std::remove(path_.c_str());
        GameTest::TearDown();
    }

    // The start-up's readings, then the runner's word that it is done, with its record.
    static void start(std::initializer_list<std::uint32_t> readings) {
        read_clock(readings);
        listener().started(taken());
    }

    // One pass of the game loop: the input drained (the queued events taken), then the
    // simulation's clock readings, then the runner's word that the pass is done.
    static void pass(std::initializer_list<SDL_Event> events,
                     std::initializer_list<std::uint32_t> readings) {
        g_events.insert(g_events.end(), events);
        SDL_Event event{};
        while (platform_poll_event(&event) != 0) {
        }
        read_clock(readings);
        listener().pass_ended(taken(), {});
    }
    static void read_clock(std::initializer_list<std::uint32_t> readings) {
        for (const std::uint32_t reading : readings) {
            g_clock.now = reading;
            EXPECT_EQ(platform_ticks(), reading);
        }
    }

    static void end_play(play_ending how) { listener().play_ended(how); }

    static runner_listener listener() { return recorder_listener(); }

    // The recording without its four comment lines, which name the version and the date.
    std::string recorded() const {
        const std::string text = read_file(path_);
        EXPECT_EQ(text.rfind("# A game of Cirkulon, recorded by cirkulon ", 0), 0u);
        std::size_t at = 0;
        for (int i = 0; i < kHeaderLines; ++i) {
            at = text.find('\n', at) + 1;
        }
        return text.substr(at);
    }

    std::string path_;
};

TEST_F(RecorderTest, PassesMergeOnOneValueAndSplitWhereTheClockMoves) {
    start({100}); // the start-up's reading
    pass({}, {116, 116});
    pass({}, {116, 116});
    pass({}, {116});
    pass({key_down(SDLK_RIGHT)}, {132, 132});
    pass({}, {132});
    pass({}, {148, 148, 149}); // the readings of this pass cross a millisecond
    pass({}, {});              // paused: no reading
    pass({}, {150});
    pass({mouse_down(1, 320, 240), key_up(SDLK_RIGHT)}, {166});
    pass({}, {182});
    end_play(play_ending::lost);
    EXPECT_TRUE(!recorder_active());
    EXPECT_EQ(recorded(), "reads 100\n"
                          "start\n"
                          "reads 116 5\n"
                          "pass 3\n"
                          "keydown 275\n"
                          "reads 132 3\n"
                          "pass 2\n"
                          "reads 148 2\n"
                          "reads 149\n"
                          "pass\n"
                          "reads 150\n"
                          "pass 2\n"
                          "mousedown 1 320 240\n"
                          "keyup 275\n"
                          "reads 166\n"
                          "pass\n"
                          "reads 182\n"
                          "pass\n"
                          "end lost\n"
                          "state " +
                              dump_state(182) + "\n");
}

TEST_F(RecorderTest, AClosedWindowEndsThePassItCameIn) {
    start({7});
    pass({}, {23});
    pass({window_closed()}, {}); // the window closed: play ends at once
    end_play(play_ending::window);
    EXPECT_EQ(recorded(), "reads 7\nstart\nreads 23\npass\nclosewindow\npass\nend window\nstate " +
                              dump_state(23) + "\n");
}

TEST_F(RecorderTest, EscapeEndsThePassItCameIn) {
    start({0});
    pass({key_down(SDLK_ESCAPE)}, {});
    end_play(play_ending::escape);
    EXPECT_EQ(recorded(),
              "reads 0\nstart\nkeydown 27\npass\nend escape\nstate " + dump_state(0) + "\n");
}

TEST_F(RecorderTest, AStartThatFailsEndsAtTheStartWithoutState) {
    release_field();
    start({5});
    end_play(play_ending::failed);
    EXPECT_EQ(recorded(), "reads 5\nstart\nend failed\n");
}

// The display gone in play: every pass recorded so far goes out whole, those that wait in a
// group of passes too, and the recording has no end.
TEST_F(RecorderTest, ARecordingCutShortKeepsItsWholePasses) {
    start({100});
    pass({}, {116});
    pass({}, {116});
    pass({key_down(SDLK_RIGHT)}, {132});
    EXPECT_EQ(recorded(), "") << "nothing written yet: the passes wait for the next write";
    recorder_cut_short();
    EXPECT_FALSE(recorder_active());
    EXPECT_EQ(recorded(), "reads 100\nstart\nreads 116 2\npass 2\nkeydown 275\nreads 132\npass\n");
}

// A paused game reads no clock of play, but its recording still reaches the disk on the real
// clock: a game killed while paused keeps the key that paused it.
TEST_F(RecorderTest, APausedGameStillReachesTheDisk) {
    start({100});
    pass({}, {116});
    pass({key_down(SDLK_p)}, {116});
    for (int i = 0; i < 50; ++i) {
        g_wall_now += 10;
        pass({}, {}); // paused: no reading, so the play clock stays at 116
    }
    EXPECT_EQ(recorded(), "reads 100\nstart\nreads 116\npass\nkeydown 112\nreads 116\npass 51\n")
        << "written once 500 ms of real time have passed";
    for (int i = 0; i < 49; ++i) {
        g_wall_now += 10;
        pass({}, {});
    }
    EXPECT_EQ(recorded(), "reads 100\nstart\nreads 116\npass\nkeydown 112\nreads 116\npass 51\n")
        << "and not again before the next 500 ms";
}

// A full disk: said once, and play goes on, the seam as it was: the recorder only listens.
TEST(RecorderFailureTest, AWriteFailureIsSaidOnceAndPlayGoesOn) {
    fake_platform_install();
    const platform_hooks before = platform_current_hooks();
    std::string error;
    ASSERT_TRUE(recorder_open("/dev/full", "full.rec", true, error)) << error;
    ::testing::internal::CaptureStderr();
    recorder_begin();
    EXPECT_FALSE(recorder_active());
    EXPECT_EQ(platform_current_hooks().poll_event, before.poll_event);
    EXPECT_EQ(platform_current_hooks().ticks, before.ticks);
    g_clock.now = 40;
    EXPECT_EQ(platform_ticks(), 40u);
    recorder_listener().play_ended(play_ending::escape);
    recorder_close();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cirkulon: recording to full.rec stopped: No space left on device; play goes on "
              "unrecorded\n");
    fake_platform_remove();
}

// What is left at the recording's path when the game ends before play begins (the player quit
// from the title screen): what was there, or what another game put there meanwhile, since this
// game makes nothing there before its play begins.
TEST(RecorderFileTest, AGameThatNeverPlaysLeavesOnlyWhatWasThere) {
    struct lifetime_case {
        const char *name;
        bool there_before;       // a file of the player's is at the path
        bool replaced_meanwhile; // another game put its own file under the name since
        bool kept;               // something is at the path afterwards
        const char *content;     // ... holding this
    };
    const lifetime_case cases[] = {
        {"a new file goes", false, false, false, ""},
        {"an overwritten file is kept as it was", true, false, true, "old game\n"},
        {"another game's recording under the name stays", false, true, true, "other game\n"},
    };
    for (const lifetime_case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fresh_path(".rec");
        if (c.there_before) {
            std::FILE *file = std::fopen(path.c_str(), "wb");
            std::fputs("old game\n", file);
            std::fclose(file);
        }
        std::string error;
        ASSERT_TRUE(recorder_open(path, path, true, error)) << error;
        EXPECT_EQ(exists(path), c.there_before) << "nothing is made before play begins";
        if (c.replaced_meanwhile) {
            std::remove(path.c_str());
            std::FILE *file = std::fopen(path.c_str(), "wb");
            std::fputs("other game\n", file);
            std::fclose(file);
        }
        recorder_close();
        EXPECT_EQ(exists(path), c.kept);
        if (c.kept) {
            EXPECT_EQ(read_file(path), c.content);
        }
        std::remove(path.c_str());
    }
}

// Two games on one name: the second begins to play after the first, without --force, and finds
// the first one's recording there. It says so and plays on unrecorded; the recording stays.
TEST(RecorderFileTest, AFileThatAppearedBeforePlayIsLeftToItsGame) {
    fake_platform_install();
    const std::string path = fresh_path(".rec");
    std::string error;
    ASSERT_TRUE(recorder_open(path, "both.rec", false, error)) << error;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    std::fputs("the other game\n", file);
    std::fclose(file);
    ::testing::internal::CaptureStderr();
    recorder_begin();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cirkulon: cannot record to both.rec: File exists; play goes on unrecorded\n");
    EXPECT_FALSE(recorder_active());
    recorder_close();
    EXPECT_EQ(read_file(path), "the other game\n");
    std::remove(path.c_str());
    fake_platform_remove();
}

TEST(RecorderFileTest, WhatCannotBeRecordedIntoIsSaidBeforePlay) {
    const std::string path = fresh_path(".rec");
    std::FILE *file = std::fopen(path.c_str(), "wb");
    std::fclose(file);
    const std::string link = fresh_path(".link");
    ASSERT_EQ(symlink("/nonexistent/dir/x.rec", link.c_str()), 0);
    struct refusal_case {
        std::string path;
        bool overwrite;
        std::string message;
    };
    const refusal_case cases[] = {
        {path, false, "my.rec already exists; add --force to overwrite it"},
        {"/tmp", false, "cannot record to my.rec: Is a directory"},
        {"/tmp", true, "cannot record to my.rec: Is a directory"},
        {"/nonexistent/dir/x.rec", false, "cannot record to my.rec: No such file or directory"},
        {link, true,
         "cannot record to my.rec: it is a symbolic link to a file that does not exist"},
    };
    for (const refusal_case &c : cases) {
        std::string error;
        EXPECT_FALSE(recorder_open(c.path, "my.rec", c.overwrite, error)) << c.path;
        EXPECT_EQ(error, c.message);
    }
    EXPECT_EQ(read_file(path), "");
    std::remove(path.c_str());
    std::remove(link.c_str());
}

// A device or a pipe holds nothing to lose: it is written to without --force, and never removed.
// A pipe that nobody reads is refused at once rather than hanging the game before its window;
// one that a reader waits at is kept open from the check on, so that the reader never sees its
// end before the recording's.
TEST(RecorderFileTest, ADeviceOrAPipeIsWrittenToAsItIs) {
    std::string error;
    ASSERT_TRUE(recorder_open("/dev/null", "/dev/null", false, error)) << error;
    recorder_close();
    EXPECT_TRUE(exists("/dev/null"));

    const std::string fifo = fresh_path(".fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(recorder_open(fifo, "game.fifo", true, error));
    EXPECT_EQ(error, "cannot record to game.fifo: No such device or address");
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(recorder_open(fifo, "game.fifo", false, error)) << error;
    char byte = 0;
    EXPECT_EQ(read(reader, &byte, 1), -1) << "a writer holds the pipe: nothing yet, but no end";
    EXPECT_EQ(errno, EAGAIN);
    recorder_close();
    EXPECT_EQ(read(reader, &byte, 1), 0) << "the end, once the recorder is done";
    close(reader);
    EXPECT_TRUE(exists(fifo));
    std::remove(fifo.c_str());
}

// A disk that fills in the middle of a line: the file is cut back to its last whole line, and
// what it holds still reads as a timeline, up to there.
TEST_F(GameTest, AWriteCutShortLeavesWholeLinesThatReplay) {
    const std::string path = fresh_path(".rec");
    std::string error;
    ASSERT_TRUE(recorder_open(path, path, false, error)) << error;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{400, limit.rlim_max}; // the header and a few lines
    setrlimit(RLIMIT_FSIZE, &small);

    ::testing::internal::CaptureStderr();
    recorder_begin();
    const runner_listener recorder = recorder_listener();
    g_clock.now = 100;
    platform_ticks();
    recorder.started(taken());
    for (std::uint32_t pass = 0; pass < 200 && recorder_active(); ++pass) {
        g_events.push_back(key_down(SDLK_RIGHT));
        SDL_Event event{};
        while (platform_poll_event(&event) != 0) {
        }
        g_clock.now += 600; // every pass goes to the file
        platform_ticks();
        recorder.pass_ended(taken(), {});
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &before, nullptr);
    recorder_close();

    EXPECT_NE(said.find("play goes on unrecorded"), std::string::npos) << said;
    const std::string text = read_file(path);
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), 400u);
    EXPECT_EQ(text.back(), '\n');
    std::istringstream in(text);
    const timeline script = timeline_parse(in);
    EXPECT_FALSE(script.error.has_value()) << script.error->message;
    std::remove(path.c_str());
}

// The game's own copy beside the high scores takes every line the player's file takes, and
// either goes on when the other cannot be written.
TEST_F(GameTest, TheCopyHoldsTheRecordingAndOutlastsTheFile) {
    struct copy_case {
        const char *name;
        const char *file; // the player's --record FILE; null: none; "full": a full disk
        bool copy_full;
        bool copy_whole;
        const char *said; // on standard error
    };
    const copy_case cases[] = {
        {"both whole", "file", false, true, ""},
        {"the copy alone", nullptr, false, true, ""},
        {"the file's disk is full", "full", false, true,
         "cirkulon: recording to full.rec stopped: No space left on device; play goes on\n"},
        {"the copy's disk is full", "file", true, false,
         "cirkulon: this game cannot be kept with the high scores: copy.rec: No space left on "
         "device\n"},
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = fresh_path(".rec");
        const std::string copy = fresh_path(".copy");
        std::string error;
        if (c.file != nullptr) {
            const bool full = std::string(c.file) == "full";
            ASSERT_TRUE(
                recorder_open(full ? "/dev/full" : file, full ? "full.rec" : file, true, error))
                << error;
        }
        const int copy_fd = c.copy_full ? open("/dev/full", O_WRONLY)
                                        : open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(copy_fd, 0);
        recorder_copy_to(copy_fd, "copy.rec");
        ::testing::internal::CaptureStderr();
        recorder_begin();
        EXPECT_TRUE(recorder_active());
        const runner_listener recorder = recorder_listener();
        g_clock.now = 100;
        platform_ticks();
        recorder.started(taken());
        g_events.push_back(key_down(SDLK_RIGHT));
        SDL_Event event{};
        while (platform_poll_event(&event) != 0) {
        }
        g_clock.now = 700;
        platform_ticks();
        recorder.pass_ended(taken(), {});
        recorder.play_ended(play_ending::escape);
        recorder_close();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(recorder_copy_whole(), c.copy_whole);
        const std::string recording = read_file(c.copy_whole ? copy : file);
        EXPECT_NE(recording.find("\nstart\n"), std::string::npos) << recording;
        EXPECT_NE(recording.find("\nend escape\nstate {"), std::string::npos) << recording;
        if (c.file != nullptr && std::string(c.file) == "file" && c.copy_whole) {
            EXPECT_EQ(read_file(copy), read_file(file));
        }
        std::remove(file.c_str());
        std::remove(copy.c_str());
    }
}

// The passes as a listener hears them: the start-up's record first, then each pass's, written
// as text so that two lists compare event for event and reading for reading.
std::vector<std::string> g_heard_passes;

std::string pass_text(const platform_pass &input) {
    std::string text;
    for (const SDL_Event &event : input.events) {
        timeline_write(text, timeline_command_for(event));
    }
    for (const platform_reading_run &run : input.runs) {
        text += std::to_string(run.value) + "*" + std::to_string(run.count) + "\n";
    }
    return text;
}
void heard_start_up(const platform_pass &start_up) {
    g_heard_passes.push_back("start\n" + pass_text(start_up));
}
void heard_pass(const platform_pass &input, const happening_list & /*what*/) {
    g_heard_passes.push_back(pass_text(input));
}

// One record of each pass, both ways: the passes of a game as the runner gives them to its
// listeners, written by the recorder into a file, and the passes that the replay of that file
// gives to the same listener, are the same, event for event and reading for reading: merged
// passes of one millisecond, passes that cross milliseconds, passes that read no clock (paused),
// and events of every kind among them.
TEST(RecordingRoundTrip, ThePassesReadBackAreThePassesRecorded) {
    fake_platform_install();
    game_init();
    const std::string path = fresh_path(".rec");
    std::string error;
    ASSERT_TRUE(recorder_open(path, path, false, error)) << error;
    recorder_begin();
    g_heard_passes.clear();
    runner play;
    play.listeners = {recorder_listener(), {heard_start_up, nullptr, heard_pass, nullptr}};
    g_clock.now = 1000;
    ASSERT_EQ(runner_start(play), play_ending::none);
    const auto passes = [&play](int count, std::initializer_list<SDL_Event> events) {
        g_events.insert(g_events.end(), events);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(runner_pass(play), play_ending::none);
        }
    };
    passes(3, {}); // three passes at 1000: one line of readings for them all
    g_clock.now = 1016;
    passes(2, {key_down(SDLK_d), key_down(SDLK_RIGHT)});
    g_clock.step = 1; // each reading a millisecond on
    passes(2, {mouse_down(SDL_BUTTON_LEFT, 10, 20), key_up(SDLK_RIGHT)});
    g_clock.step = 0;
    g_clock.now += 40;
    passes(1, {window_activation(1, SDL_APPMOUSEFOCUS), key_down(SDLK_p)});
    passes(4, {key_up(SDLK_p)}); // paused: no clock read
    SDL_Event exposed{};
    exposed.type = SDL_VIDEOEXPOSE;
    passes(1, {exposed, key_down(SDLK_p)});
    g_clock.now += 16;
    passes(2, {key_up(SDLK_p), window_activation(0, SDL_APPINPUTFOCUS)});
    g_events.push_back(key_down(SDLK_ESCAPE));
    ASSERT_EQ(runner_pass(play), play_ending::escape);
    recorder_close();
    const std::vector<std::string> recorded = g_heard_passes;
    release_game();

    g_heard_passes.clear();
    timeline_file file;
    ASSERT_FALSE(timeline_open(path, path, file).has_value());
    runner replay;
    replay.listeners = {{heard_start_up, nullptr, heard_pass, nullptr}};
    const replay_result result =
        replay_run(file, {game_init, nullptr, nullptr, nullptr, nullptr, nullptr}, replay);
    EXPECT_EQ(result.outcome, replay_outcome::ended);
    EXPECT_EQ(g_heard_passes, recorded);
    EXPECT_EQ(recorded.size(), 17u); // the start-up and 16 passes
    release_game();
    fake_platform_remove();
    std::remove(path.c_str());
}

} // namespace
} // namespace cirkulon::testing
