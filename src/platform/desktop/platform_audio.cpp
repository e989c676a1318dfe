// platform_audio.cpp: the audio device of the desktop platform, on SDL 1.2's audio.
#include "platform/platform_audio.hpp"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace cirkulon {

namespace {

// The device as it is open. Set before the device first asks for samples, and left as it is
// while it plays.
struct audio_device {
    bool open = false;
    int channels = 0;
    platform_audio_fill fill = nullptr;
};

audio_device g_device;

void fill_stream(void * /*unused*/, Uint8 *stream, int length) {
    const auto frames = static_cast<std::size_t>(length) /
                        (sizeof(std::int16_t) * static_cast<std::size_t>(g_device.channels));
    g_device.fill(reinterpret_cast<std::int16_t *>(stream), frames);
}

// While the device opens, the sound libraries under SDL (ALSA, PulseAudio) may write their own
// complaints to standard error; the player gets one line from the game instead.
class quiet_stderr {
  public:
    quiet_stderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    ~quiet_stderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    quiet_stderr(const quiet_stderr &) = delete;
    quiet_stderr &operator=(const quiet_stderr &) = delete;

  private:
    int saved_;
};

} // namespace

std::optional<std::string> platform_audio_open(const platform_audio_format &wanted,
                                               platform_audio_fill fill,
                                               platform_audio_format &given) {
    const quiet_stderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return SDL_GetError();
    }
    g_device.fill = fill;
    SDL_AudioSpec asked{};
    asked.freq = wanted.frames_per_second;
    asked.format = AUDIO_S16SYS;
    asked.channels = static_cast<Uint8>(wanted.channels);
    asked.samples = wanted.buffer_frames;
    asked.callback = fill_stream;
    SDL_AudioSpec got{};
    int opened = SDL_OpenAudio(&asked, &got);
    if (opened == 0 && got.format != AUDIO_S16SYS) {
        // A device of another sample format: SDL converts from ours.
        SDL_CloseAudio();
        opened = SDL_OpenAudio(&asked, nullptr);
        got = asked;
    }
    if (opened != 0) {
        // The error is the device's: taken before the subsystem closes.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    g_device.open = true;
    g_device.channels = got.channels;
    given = {got.freq, got.channels, got.samples};
    return std::nullopt;
}

void platform_audio_pause(bool paused) {
    SDL_PauseAudio(paused ? 1 : 0);
}

void platform_audio_close() {
    SDL_CloseAudio();
    g_device.open = false;
}

platform_audio_lock::platform_audio_lock() : locked_(g_device.open) {
    if (locked_) {
        SDL_LockAudio();
    }
}

platform_audio_lock::~platform_audio_lock() {
    if (locked_) {
        SDL_UnlockAudio();
    }
}

} // namespace cirkulon
