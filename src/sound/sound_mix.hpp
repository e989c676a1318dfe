// sound_mix.hpp: the playing voices mixed into the device's 16-bit frames, a crowd never much
// louder than one sound, and never clipping.
#pragma once

#include "sound/sound_synth.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cirkulon {

// At most this many sounds play at once: a crowd of hits merges into few voices, and a new
// sound takes the place of the oldest one that matters no more than it does.
constexpr std::size_t kVoiceCap = 16;

// The loudest the mix ever is, as a share of full scale (about -1 dB): the limiter holds every
// frame at or under it, whatever plays.
constexpr float kMixCeiling = 0.89f;

// The loudest the mix is let be, as its RMS over a few milliseconds before the player's volume,
// as a share of full scale (-14 dB). No sound of one hit alone reaches it: the loudest, the buzz
// of a refused split, measures -14.6 dB at its loudest this way, and -18.9 dB over its loudest
// 400 ms. A crowd
// above it is brought down to it, so that no 400 ms of play is more than 6 dB louder than the
// loudest sound alone, at every volume.
constexpr double kMixLoudness = 0.2;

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

// The level control: how loud the mix has been of late sets a gain that holds it at or under
// kMixLoudness. It follows a crowd within milliseconds and lets go of it slowly.
struct sound_level {
    double loudness = 0.0; // the mix's mean square over the last few milliseconds
    double held = 0.0;     // the loudness held at its highest, and let go of slowly
    double measure = 0.0;  // the share of the way to a frame's square that loudness goes a frame
    double keep = 0.0;     // the share of held that stays from one frame to the next
    float gain = 1.0f;     // the gain it asks for the mix heard last
};

// A frame the limiter still has ahead of it, and the gain it needs: the level control's, or less
// where that would take the frame over the ceiling.
struct limiter_need {
    std::uint64_t frame = 0;
    float gain = 1.0f;
};

// The limiter plays the mix late by its look-ahead, about 2 ms, and learns each frame's need as
// the frame comes in: its gain falls evenly over the look-ahead to the lowest need ahead,
// reaching it before that frame plays, and rises again slowly once the frame has played. It
// applies the level control's gain too, which so never moves at once either.
struct sound_limiter {
    std::vector<float> waiting; // the frames of the look-ahead, the oldest at `at`
    std::vector<float> ramp;    // the gain each of them asked for: their mean is the gain applied
    // The needs of the frames of the look-ahead and the frame playing, the lowest first, each of
    // them lower than every later one: a ring of waiting.size() + 1 from first_need.
    std::vector<limiter_need> needs;
    std::size_t at = 0;
    std::size_t first_need = 0;
    std::size_t need_count = 0;
    std::uint64_t frame = 0; // frames heard so far
    double ramp_sum = 0.0;   // the sum of ramp: floats in double, so it is exact
    float released = 1.0f;   // the gain asked for, rising slowly after a low need
    float release = 0.0f;    // the share of the way back to 1 that it goes a frame
    float gain = 1.0f;       // the gain applied to the frame played last
};

struct sound_mixer {
    std::array<sound_voice, kVoiceCap> voices{};
    std::uint64_t started = 0; // voices started so far
    float volume = 1.0f;       // the player's level: 0 to 1, applied as its square
    bool muted = false;        // muted: silence, and nothing new starts
    sound_level level;
    sound_limiter limiter;
};

// A mixer for a device of that many frames a second, at full volume and not muted.
sound_mixer sound_mixer_make(int frames_per_second);

// How many frames the mix plays late: the limiter's look-ahead.
std::size_t sound_mixer_delay(const sound_mixer &mixer);

// How loud a sound merged from count hits of one pass plays, relative to one hit.
float sound_merge_gain(std::uint32_t count);

// Starts a voice of the wave at gain. When every voice plays, it takes the place of the oldest
// voice of no higher rank, or starts not at all. Muted, nothing starts.
void sound_mixer_start(sound_mixer &mixer, const sound_wave &wave, float gain, std::uint8_t rank);

// The number of voices playing.
std::size_t sound_mixer_playing(const sound_mixer &mixer);

// Whether anything is still to be heard: a voice plays, or the look-ahead holds the last frames
// of one.
bool sound_mixer_sounding(const sound_mixer &mixer);

// Mixes the next frames into out (frames times channels samples, each frame's channels alike)
// and moves the voices on; a voice that reaches its end is freed. Muted, out is silence and
// the voices still move on, so a sound muted halfway never comes back; the level control and
// the limiter go on hearing them, so that the sound comes back at the level it would have had.
void sound_mixer_mix(sound_mixer &mixer, std::int16_t *out, std::size_t frames, int channels);

} // namespace cirkulon
