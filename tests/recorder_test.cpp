// recorder_test.cpp: the exact lines the recorder writes for passes driven through its hooks.
#include "recorder.hpp"

#include "dump.hpp"
#include "game_fixture.hpp"
#include "platform.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace cirkulon::testing {
namespace {

constexpr int kHeaderLines = 4;

class RecorderTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        char name[] = "/tmp/cirkulon-recorder-test.XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        path_ = name;
        // The recorder closes the descriptor it is given when play ends.
        recorder_begin(fd, path_);
    }
    void TearDown() override {
        std::remove(path_.c_str());
        GameTest::TearDown();
    }

    // One pass of the game loop: the input drained (the queued events taken), then the
    // simulation's clock readings.
    static void pass(std::initializer_list<SDL_Event> events,
                     std::initializer_list<std::uint32_t> readings) {
        g_events.insert(g_events.end(), events);
        SDL_Event event{};
        while (platform_poll_event(&event) != 0) {
        }
        read_clock(readings);
    }
    static void read_clock(std::initializer_list<std::uint32_t> readings) {
        for (const std::uint32_t reading : readings) {
            g_clock.now = reading;
            EXPECT_EQ(platform_ticks(), reading);
        }
    }

    // Play ends with this status, as the game ends it.
    static void end_play(int status) {
        try {
            platform_exit(status);
        } catch (const exit_called &called) {
            EXPECT_EQ(called.status, status);
            return;
        }
        ADD_FAILURE() << "the exit hook returned";
    }

    // The recording without its four comment lines, which name the version and the date.
    std::string recorded() const {
        std::FILE *file = std::fopen(path_.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            text += static_cast<char>(c);
        }
        std::fclose(file);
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
    read_clock({100}); // the start-up's reading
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
    end_play(0);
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
    read_clock({7});
    pass({}, {23});
    g_events.push_back(window_closed());
    SDL_Event event{};
    EXPECT_EQ(platform_poll_event(&event), 1); // the window closed: the game exits at once
    end_play(0);
    EXPECT_EQ(recorded(), "reads 7\nstart\nreads 23\npass\nclosewindow\npass\nend window\nstate " +
                              dump_state(23) + "\n");
}

TEST_F(RecorderTest, EscapeEndsThePassItCameIn) {
    read_clock({0});
    g_events.push_back(key_down(SDLK_ESCAPE));
    SDL_Event event{};
    EXPECT_EQ(platform_poll_event(&event), 1);
    end_play(0);
    EXPECT_EQ(recorded(),
              "reads 0\nstart\nkeydown 27\npass\nend escape\nstate " + dump_state(0) + "\n");
}

TEST_F(RecorderTest, AFailedGameEndsWithoutStateWhenThereIsNoField) {
    release_field();
    pass({}, {5});
    end_play(3);
    EXPECT_EQ(recorded(), "start\nreads 5\npass\nend failed\n");
}

// A full disk: said once, and play goes on with the platform's own hooks underneath.
TEST(RecorderFailureTest, AWriteFailureIsSaidOnceAndPlayGoesOn) {
    fake_platform_install();
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::testing::internal::CaptureStderr();
    recorder_begin(fd, "full.rec");
    EXPECT_FALSE(recorder_active());
    g_clock.now = 40;
    EXPECT_EQ(platform_ticks(), 40u);
    SDL_Event event{};
    EXPECT_EQ(platform_poll_event(&event), 0);
    try {
        platform_exit(0);
    } catch (const exit_called &called) {
        EXPECT_EQ(called.status, 0);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cirkulon: recording to full.rec stopped: No space left on device; play goes on "
              "unrecorded\n");
    fake_platform_remove();
}

} // namespace
} // namespace cirkulon::testing
