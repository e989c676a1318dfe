// sound_mix.hpp: the playing voices mixed into the device's 16-bit frames, never clipping.
#pragma once

#include "sound_synth.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace cirkulon {

// At most this many sounds play at once: a crowd of hits merges into few voices, and a new
// sound takes the place of the oldest one that matters no more than it does.
constexpr std::size_t kVoiceCap = 16;

// The loudest the mix ever is, as a share of full scale (about -1 dB): the limiter holds every
// frame at or under it, whatever plays.
constexpr float kMixCeiling = 0.89f;

// A merged sound grows by this much for each doubling of the hits it stands for, so that 4096
// hits of one pass sound twice as loud as one: 1 + log2(count) / 12.
constexpr double kDoublingsToTwice = 12.0;

struct sound_voice {
    const sound_wave *wave = nullptr; // null: the voice is free
    std::size_t at = 0;               // the next sample to play
    float gain = 0.0f;                // the sound's level times its merge
    std::uint8_t rank = 0;            // how much it matters: a sound of lower rank gives way
    std::uint64_t order = 0;          // when it started: the oldest gives way first
};

struct sound_mixer {
    std::array<sound_voice, kVoiceCap> voices{};
    std::uint64_t started = 0; // voices started so far
    float volume = 1.0f;       // the player's level: 0 to 1, applied as its square
    bool muted = false;        // muted: silence, and nothing new starts
    float limiter = 1.0f;      // the gain the limiter holds the mix at
    float release = 0.0f;      // the share of the way back to 1 that the limiter goes a frame
};

// A mixer for a device of that many frames a second, at full volume and not muted.
sound_mixer sound_mixer_make(int frames_per_second);

// How loud a sound merged from count hits of one pass plays, relative to one hit.
float sound_merge_gain(std::uint32_t count);

// Starts a voice of the wave at gain. When every voice plays, it takes the place of the oldest
// voice of no higher rank, or starts not at all. Muted, nothing starts.
void sound_mixer_start(sound_mixer &mixer, const sound_wave &wave, float gain, std::uint8_t rank);

// The number of voices playing.
std::size_t sound_mixer_playing(const sound_mixer &mixer);

// Mixes the next frames into out (frames times channels samples, each frame's channels alike)
// and moves the voices on; a voice that reaches its end is freed. Muted, out is silence and
// the voices still move on, so a sound muted halfway never comes back.
void sound_mixer_mix(sound_mixer &mixer, std::int16_t *out, std::size_t frames, int channels);

} // namespace cirkulon
