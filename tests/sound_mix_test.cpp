// sound_mix_test.cpp: the mixer as a pure function: voices played at their gain, the cap on
// voices, the mute, the volume, and a mix that never clips, with its peak measured.
#include "sound_mix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace cirkulon {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// Mixes frames and returns them, interleaved.
std::vector<std::int16_t> mix(sound_mixer &mixer, std::size_t frames) {
    std::vector<std::int16_t> out(frames * kChannels, 1234); // not silence: the mix must write
    sound_mixer_mix(mixer, out.data(), frames, kChannels);
    return out;
}

int peak_of(const std::vector<std::int16_t> &out) {
    int peak = 0;
    for (const std::int16_t sample : out) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

sound_wave steady(std::size_t length, float value) {
    return sound_wave(length, value);
}

// One voice comes out as its own samples times its gain, alike in every channel, and leaves
// its voice free at its end; after it, silence.
TEST(SoundMixTest, AVoicePlaysItsWaveOnceAtItsGain) {
    const sound_bank bank = sound_make_bank(kRate);
    const sound_wave &wave = bank[static_cast<std::size_t>(sound_id::brick_counted)];
    sound_mixer mixer = sound_mixer_make(kRate);
    sound_mixer_start(mixer, wave, 1.5f, 1);
    EXPECT_EQ(sound_mixer_playing(mixer), 1u);
    // In two buffers of unequal length: the voice carries on where the first stopped.
    const std::size_t first = 300;
    std::vector<std::int16_t> out = mix(mixer, first);
    const std::vector<std::int16_t> rest = mix(mixer, wave.size() - first + 100);
    out.insert(out.end(), rest.begin(), rest.end());
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const auto expected = static_cast<std::int16_t>(std::lround(wave[i] * 1.5f * 32767.0f));
        ASSERT_EQ(out[2 * i], expected) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], expected) << "frame " << i;
    }
    EXPECT_EQ(peak_of(std::vector<std::int16_t>(out.begin() + 2 * wave.size(), out.end())), 0);
    EXPECT_EQ(sound_mixer_playing(mixer), 0u);
}

// Past the cap, a new sound takes the oldest voice that matters no more than it does, and one
// that matters less than every playing voice does not start.
TEST(SoundMixTest, TheCapGivesTheOldestVoiceOfNoHigherRankAway) {
    const sound_wave wave = steady(1000, 0.01f);
    sound_mixer mixer = sound_mixer_make(kRate);
    for (std::size_t i = 0; i < kVoiceCap; ++i) {
        sound_mixer_start(mixer, wave, 1.0f, i == 0 ? 3 : 2); // the oldest ranks higher
    }
    ASSERT_EQ(sound_mixer_playing(mixer), kVoiceCap);
    sound_mixer_start(mixer, wave, 1.0f, 1);
    EXPECT_EQ(mixer.started, kVoiceCap); // refused: all rank higher
    sound_mixer_start(mixer, wave, 1.0f, 2);
    EXPECT_EQ(sound_mixer_playing(mixer), kVoiceCap);
    // It took the second started, the oldest of rank 2; the first, of rank 3, plays on.
    const auto holds = [&](std::uint64_t order) {
        return std::any_of(mixer.voices.begin(), mixer.voices.end(),
                           [&](const sound_voice &voice) { return voice.order == order; });
    };
    EXPECT_TRUE(holds(1));
    EXPECT_FALSE(holds(2));
    EXPECT_TRUE(holds(kVoiceCap + 1));
}

// Muted, the mix is silence and nothing new starts; the voices run on unheard, so that a
// sound muted halfway does not come back when the sound does.
TEST(SoundMixTest, MutedIsSilenceAndTheVoicesRunOn) {
    const sound_wave wave = steady(1000, 0.2f);
    sound_mixer mixer = sound_mixer_make(kRate);
    sound_mixer_start(mixer, wave, 1.0f, 2);
    mixer.muted = true;
    sound_mixer_start(mixer, wave, 1.0f, 2);
    EXPECT_EQ(sound_mixer_playing(mixer), 1u);
    EXPECT_EQ(peak_of(mix(mixer, 600)), 0);
    mixer.muted = false;
    const std::vector<std::int16_t> heard = mix(mixer, 1000);
    EXPECT_EQ(peak_of(std::vector<std::int16_t>(heard.begin(), heard.begin() + 2 * 400)),
              std::lround(0.2f * 32767.0f));
    EXPECT_EQ(peak_of(std::vector<std::int16_t>(heard.begin() + 2 * 400, heard.end())), 0);
}

// The player's volume is felt as its square: half the volume, a quarter of the amplitude.
TEST(SoundMixTest, TheVolumeScalesAsItsSquare) {
    struct row {
        float volume;
        int peak;
    };
    const row rows[] = {{1.0f, 16384}, {0.5f, 4096}, {0.1f, 164}, {0.0f, 0}};
    for (const row &r : rows) {
        sound_mixer mixer = sound_mixer_make(kRate);
        mixer.volume = r.volume;
        const sound_wave wave = steady(100, 0.5f);
        sound_mixer_start(mixer, wave, 1.0f, 2);
        EXPECT_NEAR(peak_of(mix(mixer, 100)), r.peak, 1) << "volume " << r.volume;
    }
}

// A merged sound grows with the logarithm of its hits: twice as loud at 4096 hits as at one.
TEST(SoundMixTest, AMergeGrowsWithTheLogarithmOfItsCount) {
    struct row {
        std::uint32_t count;
        float gain;
    };
    const row rows[] = {{0, 1.0f},  {1, 1.0f},    {2, 1.0f + 1.0f / 12.0f},
                        {64, 1.5f}, {4096, 2.0f}, {1u << 24, 3.0f}};
    for (const row &r : rows) {
        EXPECT_FLOAT_EQ(sound_merge_gain(r.count), r.gain) << r.count << " hits";
    }
}

// Every voice taken by the loudest sounds, each merged from 4096 hits and started together so
// that their peaks meet, at full volume: the limiter holds every frame under the ceiling, and
// once the crowd has passed a lone sound plays at its own level again.
TEST(SoundMixTest, TheFullestMixNeverClipsAndTheLimiterLetsGo) {
    const sound_bank bank = sound_make_bank(kRate);
    sound_mixer mixer = sound_mixer_make(kRate);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < kVoiceCap; ++i) {
        const sound_wave &wave = bank[i % kSoundCount];
        longest = std::max(longest, wave.size());
        sound_mixer_start(mixer, wave, sound_merge_gain(4096), 4);
    }
    const std::vector<std::int16_t> crowd = mix(mixer, longest);
    const int peak = peak_of(crowd);
    const int ceiling = static_cast<int>(std::lround(kMixCeiling * 32767.0f));
    ::testing::Test::RecordProperty("peak", peak);
    std::printf("peak of the fullest mix: %d of 32767 (%.2f dBFS)\n", peak,
                20.0 * std::log10(peak / 32767.0));
    EXPECT_LE(peak, ceiling);
    EXPECT_GT(peak, ceiling * 9 / 10); // the crowd is loud: it reached the limiter
    // A quiet steady sound after a second of the limiter's recovery plays at its own level.
    mix(mixer, kRate);
    const sound_wave quiet = steady(200, 0.25f);
    sound_mixer_start(mixer, quiet, 1.0f, 2);
    EXPECT_NEAR(peak_of(mix(mixer, 200)), std::lround(0.25f * 32767.0f), 2);
}

} // namespace
} // namespace cirkulon
