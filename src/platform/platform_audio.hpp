// platform_audio.hpp: the audio device below the platform line: opened at the rate, channels
// and buffer asked for, filled with 16-bit samples by a callback on a thread of its own, a lock
// for what the callback shares, pause and close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cirkulon {

struct platform_audio_format {
    int frames_per_second = 0;
    int channels = 0;
    std::uint16_t buffer_frames = 0; // frames the device asks for at a time
};

// Fills frames frames of the device's channels, interleaved, in signed 16-bit samples of the
// machine's byte order. Called on the device's own thread, with the device's lock held.
using platform_audio_fill = void (*)(std::int16_t *samples, std::size_t frames);

// Opens the device, asking for wanted, to be filled by fill. given is what it plays: it may
// give another rate or channel count, which the fill must then make; a device of another sample
// format the platform converts to from ours. It starts paused. While it opens, the sound
// libraries under the platform (ALSA, PulseAudio) write none of their own complaints to
// standard error: the caller says in one line what went wrong. The platform's reason, when it
// cannot be opened.
std::optional<std::string> platform_audio_open(const platform_audio_format &wanted,
                                               platform_audio_fill fill,
                                               platform_audio_format &given);

// The device stops asking for samples, or goes on.
void platform_audio_pause(bool paused);

// The device goes: the fill is called no more.
void platform_audio_close();

// While it lives, the fill does not run: what the fill shares may be changed. Without an open
// device, nothing runs the fill, and it holds nothing.
class platform_audio_lock {
  public:
    platform_audio_lock();
    ~platform_audio_lock();
    platform_audio_lock(const platform_audio_lock &) = delete;
    platform_audio_lock &operator=(const platform_audio_lock &) = delete;

  private:
    bool locked_;
};

} // namespace cirkulon
