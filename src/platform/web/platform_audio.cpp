// platform_audio.cpp: the audio device in a browser: emscripten's SDL audio on the page's Web
// Audio context, filled on the page's one thread, and the loudest sample for the page's tests.
#include "platform/platform_audio.hpp"

#include <SDL.h>

#include <cstdlib>

namespace cirkulon {

namespace {

struct audio_device {
    bool open = false;
    int channels = 0;
    platform_audio_fill fill = nullptr;
    int peak = 0; // the largest absolute sample filled since the page loaded
};

audio_device g_device;

void fill_stream(void * /*unused*/, Uint8 *stream, int length) {
    const auto frames = static_cast<std::size_t>(length) /
                        (sizeof(std::int16_t) * static_cast<std::size_t>(g_device.channels));
    auto *samples = reinterpret_cast<std::int16_t *>(stream);
    g_device.fill(samples, frames);
    const std::size_t count = frames * static_cast<std::size_t>(g_device.channels);
    for (std::size_t i = 0; i < count; ++i) {
        const int size = std::abs(static_cast<int>(samples[i]));
        if (size > g_device.peak) {
            g_device.peak = size;
        }
    }
}

} // namespace

std::optional<std::string> platform_audio_open(const platform_audio_format &wanted,
                                               platform_audio_fill fill,
                                               platform_audio_format &given) {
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
    // Where the browser gives no Web Audio, this fails, and the game plays silent.
    if (SDL_OpenAudio(&asked, &got) != 0) {
        return std::string(SDL_GetError());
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

// The fill runs on the page's one thread, between the game's steps, never inside one:
// emscripten's lock holds nothing off, and is taken as the desktop takes it all the same.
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

// For the page's tests (cirkulon.audioPeak()): 0 to 32768.
extern "C" int cirkulon_web_audio_peak() {
    return cirkulon::g_device.peak;
}
