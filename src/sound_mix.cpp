// sound_mix.cpp: summing the voices, the player's volume and a limiter that never lets the sum
// clip.
#include "sound_mix.hpp"

#include <algorithm>
#include <cmath>

namespace cirkulon {

namespace {

// After a loud moment the limiter gives the gain back over about this long.
constexpr double kReleaseMs = 80.0;

constexpr float kFullScale = 32767.0f;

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
    mixer.release = static_cast<float>(1.0 - std::exp(-1000.0 / (kReleaseMs * frames_per_second)));
    return mixer;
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

void sound_mixer_mix(sound_mixer &mixer, std::int16_t *out, std::size_t frames, int channels) {
    const auto width = static_cast<std::size_t>(channels);
    std::fill(out, out + frames * width, std::int16_t{0});
    const float level = mixer.volume * mixer.volume;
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
        if (mixer.muted) {
            continue;
        }
        sum *= level;
        // The gain drops at once to what keeps this frame under the ceiling, and comes back
        // slowly: no frame ever passes it.
        mixer.limiter += (1.0f - mixer.limiter) * mixer.release;
        const float loudness = std::fabs(sum) * mixer.limiter;
        if (loudness > kMixCeiling) {
            mixer.limiter = kMixCeiling / std::fabs(sum);
        }
        const auto sample =
            static_cast<std::int16_t>(std::lround(sum * mixer.limiter * kFullScale));
        std::fill(out + frame * width, out + (frame + 1) * width, sample);
    }
}

} // namespace cirkulon
