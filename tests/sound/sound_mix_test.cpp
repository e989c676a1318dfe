// sound_mix_test.cpp: the mixer as a pure function: voices played at their gain, every sound alone
// as it was made, the cap on voices, the mute, the volume, crowds held within 6 dB of the loudest
// sound alone, and a limiter that falls before a peak, not on it, and never lets the mix clip.
#include "sound/sound_mix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace cirkulon {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kBufferFrames = 512;            // the game's buffer
constexpr std::size_t kWindowFrames = kRate * 4 / 10; // loudness is measured over 400 ms
constexpr double kMostAboveLoneDb = 6.0;              // a crowd's 400 ms over the loudest sound
constexpr int kCeilingSample = 29163;                 // kMixCeiling of full scale, rounded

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

// The RMS of the loudest 400 ms of interleaved frames, in dB of full scale; past their end,
// silence.
double loudest_400ms_db(const std::vector<std::int16_t> &out) {
    const std::size_t frames = out.size() / kChannels;
    double energy = 0.0;
    double loudest = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<double>(out[i * kChannels]);
        energy += value * value;
        if (i >= kWindowFrames) {
            const auto gone = static_cast<double>(out[(i - kWindowFrames) * kChannels]);
            energy -= gone * gone;
        }
        loudest = std::max(loudest, energy);
    }
    return 10.0 * std::log10(loudest / (static_cast<double>(kWindowFrames) * 32767.0 * 32767.0));
}

// What the loudness rule measures against: every sound of the bank alone at a gain of 1, at the
// volume, each over its loudest 400 ms; the loudest of them.
double loudest_lone_db(const sound_bank &bank, float volume) {
    double loudest = -1000.0;
    for (const sound_wave &wave : bank) {
        sound_mixer mixer = sound_mixer_make(kRate);
        mixer.volume = volume;
        sound_mixer_start(mixer, wave, 1.0f, 2);
        loudest = std::max(loudest, loudest_400ms_db(mix(mixer, wave.size() + kRate / 10)));
    }
    return loudest;
}

sound_wave steady(std::size_t length, float value) {
    return sound_wave(length, value);
}

const sound_wave &wave_of(const sound_bank &bank, sound_id id) {
    return bank[static_cast<std::size_t>(id)];
}

// One voice comes out as its own samples times its gain, a look-ahead late, alike in every
// channel, and leaves its voice free at its end; after it, silence.
TEST(SoundMixTest, AVoicePlaysItsWaveOnceAtItsGain) {
    const sound_bank bank = sound_make_bank(kRate);
    const sound_wave &wave = wave_of(bank, sound_id::brick_counted);
    sound_mixer mixer = sound_mixer_make(kRate);
    const std::size_t delay = sound_mixer_delay(mixer);
    EXPECT_EQ(delay, 88u); // 2 ms
    sound_mixer_start(mixer, wave, 1.5f, 1);
    EXPECT_EQ(sound_mixer_playing(mixer), 1u);
    // In two buffers of unequal length: the voice carries on where the first stopped.
    const std::size_t first = 300;
    std::vector<std::int16_t> out = mix(mixer, first);
    const std::vector<std::int16_t> rest = mix(mixer, wave.size() + delay - first + 100);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(peak_of(std::vector<std::int16_t>(out.begin(), out.begin() + 2 * delay)), 0);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const auto expected = static_cast<std::int16_t>(std::lround(wave[i] * 1.5f * 32767.0f));
        ASSERT_EQ(out[2 * (delay + i)], expected) << "frame " << i;
        ASSERT_EQ(out[2 * (delay + i) + 1], expected) << "frame " << i;
    }
    EXPECT_EQ(
        peak_of(std::vector<std::int16_t>(out.begin() + 2 * (delay + wave.size()), out.end())), 0);
    EXPECT_EQ(sound_mixer_playing(mixer), 0u);
    EXPECT_FALSE(sound_mixer_sounding(mixer));
}

// Every sound of the bank alone, at every volume, plays exactly as it was made: neither the
// level control nor the limiter touches it. The voice ends before the look-ahead has played it
// out: the mixer still sounds until it has.
TEST(SoundMixTest, EverySoundAlonePlaysAsMadeAtEveryVolume) {
    const sound_bank bank = sound_make_bank(kRate);
    for (const float volume : {1.0f, 0.7f, 0.3f}) {
        for (std::size_t id = 0; id < kSoundCount; ++id) {
            const sound_wave &wave = bank[id];
            sound_mixer mixer = sound_mixer_make(kRate);
            mixer.volume = volume;
            const std::size_t delay = sound_mixer_delay(mixer);
            sound_mixer_start(mixer, wave, 1.0f, 2);
            const std::vector<std::int16_t> out = mix(mixer, wave.size());
            EXPECT_EQ(sound_mixer_playing(mixer), 0u);
            EXPECT_TRUE(sound_mixer_sounding(mixer));
            const std::vector<std::int16_t> tail = mix(mixer, delay);
            EXPECT_FALSE(sound_mixer_sounding(mixer));
            std::vector<std::int16_t> heard(out.begin() + 2 * delay, out.end());
            heard.insert(heard.end(), tail.begin(), tail.end());
            int differing = 0;
            for (std::size_t i = 0; i < wave.size(); ++i) {
                const auto made =
                    static_cast<std::int16_t>(std::lround(wave[i] * (volume * volume) * 32767.0f));
                differing += heard[2 * i] != made ? 1 : 0;
            }
            EXPECT_EQ(differing, 0) << "sound " << id << " at volume " << volume;
        }
    }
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
    const sound_wave wave = steady(1000, 0.15f);
    sound_mixer mixer = sound_mixer_make(kRate);
    const std::size_t delay = sound_mixer_delay(mixer);
    sound_mixer_start(mixer, wave, 1.0f, 2);
    mixer.muted = true;
    sound_mixer_start(mixer, wave, 1.0f, 2);
    EXPECT_EQ(sound_mixer_playing(mixer), 1u);
    EXPECT_EQ(peak_of(mix(mixer, 600)), 0);
    mixer.muted = false;
    const std::vector<std::int16_t> heard = mix(mixer, 1000);
    const auto played = heard.begin() + 2 * static_cast<std::ptrdiff_t>(400 + delay);
    EXPECT_EQ(peak_of(std::vector<std::int16_t>(heard.begin(), played)),
              std::lround(0.15f * 32767.0f));
    EXPECT_EQ(peak_of(std::vector<std::int16_t>(played, heard.end())), 0);
}

// The player's volume is felt as its square: half the volume, a quarter of the amplitude.
TEST(SoundMixTest, TheVolumeScalesAsItsSquare) {
    struct row {
        float volume;
        int peak;
    };
    const row rows[] = {{1.0f, 3277}, {0.5f, 819}, {0.1f, 33}, {0.0f, 0}};
    for (const row &r : rows) {
        sound_mixer mixer = sound_mixer_make(kRate);
        mixer.volume = r.volume;
        const sound_wave wave = steady(100, 0.1f);
        sound_mixer_start(mixer, wave, 1.0f, 2);
        EXPECT_NEAR(peak_of(mix(mixer, 200)), r.peak, 1) << "volume " << r.volume;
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

// Crowds as play makes them, a pass every 1024 frames (23 ms), and worse: no 400 ms of them is
// more than 6 dB louder than the loudest sound alone, at full volume and at half, and no frame
// passes the ceiling.
TEST(SoundMixTest, CrowdsStayWithinSixDecibelsOfTheLoudestSoundAlone) {
    struct start {
        sound_id id;
        float gain;
        int voices; // started at once
    };
    struct crowd {
        const char *name;
        std::size_t every_frames; // one pass's starts this often
        std::vector<start> starts;
    };
    const float merged = sound_merge_gain(4096);
    const crowd crowds[] = {
        {"D held at the ball limit: a buzz, touches, counted bricks and bounces each pass",
         1024,
         {{sound_id::split_refused, 1.0f, 1},
          {sound_id::brick_touched, merged, 1},
          {sound_id::brick_counted, merged, 1},
          {sound_id::paddle, merged, 1}}},
        {"4096 balls lost: a moan each pass", 1024, {{sound_id::ball_lost, 1.3f, 1}}},
        {"the loudest sound, merged, starting every buffer",
         kBufferFrames,
         {{sound_id::split_refused, merged, 1}}},
        {"every voice the loudest sound at once, its peaks meeting",
         8 * kBufferFrames,
         {{sound_id::split_refused, sound_merge_gain(1u << 24), static_cast<int>(kVoiceCap)}}},
        {"the mother's chord and the last ball's tune, over and over",
         2 * kBufferFrames,
         {{sound_id::mother, merged, 1}, {sound_id::last_ball, merged, 1}}},
    };
    const sound_bank bank = sound_make_bank(kRate);
    for (const float volume : {1.0f, 0.5f}) {
        const double lone_db = loudest_lone_db(bank, volume);
        for (const crowd &c : crowds) {
            sound_mixer mixer = sound_mixer_make(kRate);
            mixer.volume = volume;
            std::vector<std::int16_t> heard;
            for (std::size_t at = 0; at < 3 * kRate; at += kBufferFrames) {
                if (at % c.every_frames == 0) {
                    for (const start &s : c.starts) {
                        for (int i = 0; i < s.voices; ++i) {
                            sound_mixer_start(mixer, wave_of(bank, s.id), s.gain, 4);
                        }
                    }
                }
                const std::vector<std::int16_t> out = mix(mixer, kBufferFrames);
                heard.insert(heard.end(), out.begin(), out.end());
            }
            const double above_db = loudest_400ms_db(heard) - lone_db;
            std::printf("volume %.1f, %s: %+.1f dB on the loudest sound alone, peak %d\n",
                        static_cast<double>(volume), c.name, above_db, peak_of(heard));
            EXPECT_LE(above_db, kMostAboveLoneDb) << c.name << " at volume " << volume;
            EXPECT_LE(peak_of(heard), kCeilingSample) << c.name << " at volume " << volume;
        }
    }
}

// A lone frame far over the ceiling: the gain falls evenly over the look-ahead before it plays,
// is the same on that frame as on the one before, which is the limit of the fall, and plays it
// at the ceiling; it never moves by more than one step of that fall in a frame, and comes back.
TEST(SoundMixTest, TheLimiterFallsBeforeAPeakAndNotOnIt) {
    constexpr std::size_t kPeakAt = 1000;
    constexpr float kPeak = 2.0f; // on a quiet sound: the level control does not stir
    sound_wave wave = steady(3000, 0.05f);
    wave[kPeakAt] = kPeak;
    sound_mixer mixer = sound_mixer_make(kRate);
    const std::size_t delay = sound_mixer_delay(mixer);
    sound_mixer_start(mixer, wave, 1.0f, 2);
    std::vector<float> gains;
    std::vector<std::int16_t> heard;
    for (std::size_t frame = 0; frame < 3 * kRate; ++frame) {
        const std::vector<std::int16_t> out = mix(mixer, 1);
        heard.push_back(out[0]);
        gains.push_back(mixer.limiter.gain);
    }
    const std::size_t played = kPeakAt + delay; // the frame that plays the peak
    const float lowest = kMixCeiling / kPeak;
    const float step = (1.0f - lowest) / static_cast<float>(delay);
    EXPECT_EQ(gains[played - delay - 1], 1.0f); // untouched until the peak comes in
    for (std::size_t frame = played - delay; frame < played; ++frame) {
        EXPECT_NEAR(gains[frame - 1] - gains[frame], step, 1e-5f) << "frame " << frame;
    }
    EXPECT_EQ(gains[played], gains[played - 1]);
    EXPECT_FLOAT_EQ(gains[played], lowest);
    EXPECT_EQ(heard[played], kCeilingSample);
    EXPECT_EQ(peak_of(heard), kCeilingSample);
    float steepest = 0.0f;
    for (std::size_t frame = 1; frame < gains.size(); ++frame) {
        steepest = std::max(steepest, std::fabs(gains[frame] - gains[frame - 1]));
    }
    EXPECT_LE(steepest, step + 1e-5f);
    EXPECT_GT(gains[played + kRate / 5], 0.9f); // 200 ms on, nearly back
    EXPECT_EQ(gains.back(), 1.0f);
}

// Every voice taken by the loudest sounds, each merged from 4096 hits and started together so
// that their peaks meet, at full volume, a sum that would clip: every frame stays under the
// ceiling, and once the crowd has passed a lone sound plays at its own level again.
TEST(SoundMixTest, TheFullestMixNeverClipsAndLetsGo) {
    const sound_bank bank = sound_make_bank(kRate);
    sound_mixer mixer = sound_mixer_make(kRate);
    std::size_t longest = 0;
    std::vector<double> unheld;
    for (std::size_t i = 0; i < kVoiceCap; ++i) {
        const sound_wave &wave = bank[i % kSoundCount];
        longest = std::max(longest, wave.size());
        unheld.resize(longest, 0.0);
        for (std::size_t frame = 0; frame < wave.size(); ++frame) {
            unheld[frame] += static_cast<double>(wave[frame]) * sound_merge_gain(4096);
        }
        sound_mixer_start(mixer, wave, sound_merge_gain(4096), 4);
    }
    const double unheld_peak =
        std::fabs(*std::max_element(unheld.begin(), unheld.end(), [](double a, double b) {
            return std::fabs(a) < std::fabs(b);
        }));
    ASSERT_GT(unheld_peak, 1.0); // summed as they are, they would clip
    const std::vector<std::int16_t> crowd = mix(mixer, longest + kRate / 10);
    const int peak = peak_of(crowd);
    ::testing::Test::RecordProperty("peak", peak);
    std::printf("peak of the fullest mix: %d of 32767 (%.2f dBFS), %.2f of full scale unheld\n",
                peak, 20.0 * std::log10(peak / 32767.0), unheld_peak);
    EXPECT_LE(peak, kCeilingSample);
    // A quiet steady sound after three seconds of the level control letting go plays at its
    // own level.
    mix(mixer, 3 * kRate);
    const sound_wave quiet = steady(400, 0.15f);
    sound_mixer_start(mixer, quiet, 1.0f, 2);
    const std::vector<std::int16_t> after = mix(mixer, 400);
    EXPECT_EQ(peak_of(std::vector<std::int16_t>(after.begin() + 2 * 300, after.end())),
              std::lround(0.15f * 32767.0f));
}

} // namespace
} // namespace cirkulon
