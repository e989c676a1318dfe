// platform_audio_test.cpp: the desktop platform's audio device, on SDL's dummy driver: what it
// plays, the fill from its own thread, the lock that holds the fill back, pause and close.
#include "platform/platform_audio.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace cirkulon {
namespace {

constexpr int kWaitMs = 3000; // for the device's thread to come round, on a loaded machine
constexpr int kStillMs = 200; // some twenty buffers of the device: none of them filled

std::atomic<std::uint64_t> g_frames_filled{0};

void count_frames(std::int16_t *samples, std::size_t frames) {
    static_cast<void>(samples);
    g_frames_filled += frames;
}

// Whether the fill ran within ms.
bool filled_within(int ms) {
    const std::uint64_t before = g_frames_filled;
    for (int waited = 0; waited < ms; waited += 5) {
        if (g_frames_filled != before) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void use_driver(const char *name) {
    setenv("SDL_AUDIODRIVER", name, 1);
}

TEST(PlatformAudio, TheDeviceFillsFromItsThreadUnlessLockedPausedOrClosed) {
    use_driver("dummy");
    platform_audio_format given;
    const auto error = platform_audio_open({22050, 2, 256}, count_frames, given);
    ASSERT_EQ(error, std::nullopt) << *error;
    EXPECT_GT(given.frames_per_second, 0);
    EXPECT_GE(given.channels, 1);
    EXPECT_GT(given.buffer_frames, 0);
    EXPECT_FALSE(filled_within(kStillMs)) << "it starts paused";

    platform_audio_pause(false);
    EXPECT_TRUE(filled_within(kWaitMs));
    {
        // A fill under way when the lock was asked for has ended by the time it is given.
        const platform_audio_lock locked;
        const std::uint64_t before = g_frames_filled;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
        EXPECT_EQ(g_frames_filled, before) << "no fill while the lock is held";
    }
    EXPECT_TRUE(filled_within(kWaitMs));

    platform_audio_pause(true);
    { const platform_audio_lock past_a_fill_under_way; }
    EXPECT_FALSE(filled_within(kStillMs));
    platform_audio_pause(false);
    EXPECT_TRUE(filled_within(kWaitMs));

    platform_audio_close();
    EXPECT_FALSE(filled_within(kStillMs));
    const platform_audio_lock nothing_to_lock; // no device: it holds nothing, and returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(PlatformAudio, ADeviceThatCannotOpenSaysWhy) {
    use_driver("no-such-driver");
    platform_audio_format given;
    const auto error = platform_audio_open({44100, 2, 512}, count_frames, given);
    ASSERT_NE(error, std::nullopt);
    EXPECT_FALSE(error->empty());
    const platform_audio_lock nothing_to_lock;
}

} // namespace
} // namespace cirkulon
