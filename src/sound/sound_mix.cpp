// sound_mix.cpp: summing the voices, a level control that holds a crowd near the loudness of one
// sound, the player's volume, and a look-ahead limiter that never lets the sum clip.
#include "sound/sound_mix.hpp"

#include <algorithm>
#include <cmath>

namespace cirkulon {

namespace {

// The level control measures the mix's loudness over about this long, so that it follows a
// crowd within a few milliseconds...
constexpr double kLoudnessMs = 5.0;
// ... and once the crowd has passed, lets its loudness go by e every this long: the gain comes
// back at about 11 dB a second, too slowly to be heard pumping.
constexpr double kLetGoMs = 400.0;

// The limiter's gain falls over this long before a loud frame plays...
constexpr double kLookAheadMs = 2.0;
// ... and after it, comes back over about this long...
constexpr double kReleaseMs = 80.0;
// ... toward this: no need is over 1, and a gain that only crept up toward 1 would never quite
// get there.
constexpr float kReleasedTo = 1.001f;

constexpr float kFullScale = 32767.0f;

// Below this mean square the mix is silent: its loudness sinks no lower, and so never into
// numbers too small to compute with at speed.
constexpr double kSilentSquare = 1e-12;

// The share of the way that a one-pole filter of that time constant goes in a frame.
double share_a_frame(double time_ms, int frames_per_second) {
    return 1.0 - std::exp(-1000.0 / (time_ms * frames_per_second));
}

// The gain of the level control for the frame's sum, and its loudness moved on.
float level_gain(sound_level &level, float sum) {
    const auto value = static_cast<double>(sum);
    level.loudness =
        std::max(kSilentSquare, level.loudness + (value * value - level.loudness) * level.measure);
    level.held = std::max(level.loudness, level.held * level.keep);
    constexpr double kMostSquare = kMixLoudness * kMixLoudness;
    level.gain =
        level.held > kMostSquare ? static_cast<float>(kMixLoudness / std::sqrt(level.held)) : 1.0f;
    return level.gain;
}

// The place of the item `offset` after `first` in a ring of `size`, offset at most size.
std::size_t in_ring(std::size_t first, std::size_t offset, std::size_t size) {
    const std::size_t index = first + offset;
    return index >= size ? index - size : index;
}

// Hears the frame's sample, which wants the level control's gain, and plays the one that came a
// look-ahead before it, at a gain that never moves at once and holds every frame under the ceiling.
float limited(sound_limiter &limiter, float sample, float level) {
    const std::size_t delay = limiter.waiting.size();
    const std::size_t span = limiter.needs.size(); // the look-ahead and the frame playing
    const float magnitude = std::fabs(sample);
    const float need = magnitude * level > kMixCeiling ? kMixCeiling / magnitude : level;
    // The need of a frame that has played goes; so does every need that this one undercuts,
    // as this frame stays longer in view.
    if (limiter.needs[limiter.first_need].frame + span <= limiter.frame) {
        limiter.first_need = in_ring(limiter.first_need, 1, span);
        --limiter.need_count;
    }
    while (limiter.need_count > 0 &&
           limiter.needs[in_ring(limiter.first_need, limiter.need_count - 1, span)].gain >= need) {
        --limiter.need_count;
    }
    limiter.needs[in_ring(limiter.first_need, limiter.need_count, span)] = {limiter.frame, need};
    ++limiter.need_count;
    // The lowest need in view holds the gain down until its frame has played; then it rises,
    // toward a little over 1 so as to reach 1, where every need stops it, and stay there.
    limiter.released =
        std::min(limiter.needs[limiter.first_need].gain,
                 limiter.released + (kReleasedTo - limiter.released) * limiter.release);
    // Averaged over the look-ahead, the gain falls evenly, and reaches each need the frame
    // before its frame plays: the frame that peaks plays at the gain of the one before it.
    limiter.ramp_sum +=
        static_cast<double>(limiter.released) - static_cast<double>(limiter.ramp[limiter.at]);
    limiter.ramp[limiter.at] = limiter.released;
    limiter.gain = static_cast<float>(limiter.ramp_sum / static_cast<double>(delay));
    const float played = limiter.waiting[limiter.at];
    limiter.waiting[limiter.at] = sample;
    limiter.at = in_ring(limiter.at, 1, delay);
    ++limiter.frame;
    return played * limiter.gain;
}

sound_voice *free_or_giving_way(sound_mixer &mixer, std::uint8_t rank) {
    sound_voice *chosen = nullptr;
    for (sound_voice &voice : mixer.voices) {
        if (voice.wave == nullptr) {
            return &voice;
        }
        if (voice.rank <= rank && (chosen == nullptr || voice.order < chosen->order)) {
            chosen = &voice;
        }
    }
    return chosen;
}

} // namespace

sound_mixer sound_mixer_make(int frames_per_second) {
    sound_mixer mixer;
    mixer.level.measure = share_a_frame(kLoudnessMs, frames_per_second);
    mixer.level.keep = 1.0 - share_a_frame(kLetGoMs, frames_per_second);
    const auto delay = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::lround(kLookAheadMs * frames_per_second / 1000.0)));
    sound_limiter &limiter = mixer.limiter;
    limiter.waiting.assign(delay, 0.0f);
    limiter.ramp.assign(delay, 1.0f);
    limiter.ramp_sum = static_cast<double>(delay);
    limiter.needs.assign(delay + 1, limiter_need{});
    limiter.need_count = 1;
    limiter.release = static_cast<float>(share_a_frame(kReleaseMs, frames_per_second));
    return mixer;
}

std::size_t sound_mixer_delay(const sound_mixer &mixer) {
    return mixer.limiter.waiting.size();
}

float sound_merge_gain(std::uint32_t count) {
    if (count <= 1) {
        return 1.0f;
    }
    return static_cast<float>(1.0 + std::log2(static_cast<double>(count)) / kDoublingsToTwice);
}

void sound_mixer_start(sound_mixer &mixer, const sound_wave &wave, float gain, std::uint8_t rank) {
    if (mixer.muted || wave.empty()) {
        return;
    }
    sound_voice *voice = free_or_giving_way(mixer, rank);
    if (voice == nullptr) {
        return;
    }
    *voice = {&wave, 0, gain, rank, ++mixer.started};
}

std::size_t sound_mixer_playing(const sound_mixer &mixer) {
    return static_cast<std::size_t>(
        std::count_if(mixer.voices.begin(), mixer.voices.end(),
                      [](const sound_voice &voice) { return voice.wave != nullptr; }));
}

bool sound_mixer_sounding(const sound_mixer &mixer) {
    return sound_mixer_playing(mixer) != 0 ||
           std::any_of(mixer.limiter.waiting.begin(), mixer.limiter.waiting.end(),
                       [](float sample) { return sample != 0.0f; });
}

void sound_mixer_mix(sound_mixer &mixer, std::int16_t *out, std::size_t frames, int channels) {
    const auto width = static_cast<std::size_t>(channels);
    const float volume = mixer.volume * mixer.volume;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (sound_voice &voice : mixer.voices) {
            if (voice.wave == nullptr) {
                continue;
            }
            sum += (*voice.wave)[voice.at] * voice.gain;
            if (++voice.at == voice.wave->size()) {
                voice.wave = nullptr;
            }
        }
        // The level control hears the mix before the volume, so that a crowd keeps its place
        // beside one sound at every volume. A sound alone, at a gain of 1 from both the level
        // control and the limiter, plays exactly as it was made.
        const float played = limited(mixer.limiter, sum * volume, level_gain(mixer.level, sum));
        const auto sample = mixer.muted
                                ? std::int16_t{0}
                                : static_cast<std::int16_t>(std::lround(played * kFullScale));
        std::fill(out + frame * width, out + (frame + 1) * width, sample);
    }
}

} // namespace cirkulon
