// sound_synth_test.cpp: the sounds as made: their length at any rate, their ends, their levels,
// and that each bonus sounds like itself.
#include "sound/sound_synth.hpp"

#include "rules/game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace cirkulon {
namespace {

float peak_of(const sound_wave &wave) {
    float peak = 0.0f;
    for (const float value : wave) {
        peak = std::max(peak, std::fabs(value));
    }
    return peak;
}

// Sign changes a second: a bright sound crosses zero more often than a dull one.
double crossings_per_second(const sound_wave &wave, int rate) {
    int crossings = 0;
    for (std::size_t i = 1; i < wave.size(); ++i) {
        crossings += (wave[i - 1] < 0.0f) != (wave[i] < 0.0f) ? 1 : 0;
    }
    return crossings * static_cast<double>(rate) / static_cast<double>(wave.size());
}

// How alike two sounds are, from 0 (nothing shared) to 1 (the same wave at another level).
double likeness(const sound_wave &a, const sound_wave &b) {
    const std::size_t length = std::min(a.size(), b.size());
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return std::fabs(ab) / std::sqrt(aa * bb);
}

// Every sound lasts as long at any rate, starts and ends on 0 (no click), fades out, and peaks
// at a level of its own no louder than the loudest sound.
TEST(SoundSynthTest, EverySoundIsWholeAtEveryRate) {
    const int rates[] = {22050, 44100, 48000};
    const sound_bank reference = sound_make_bank(44100);
    for (const int rate : rates) {
        const sound_bank bank = sound_make_bank(rate);
        for (std::size_t i = 0; i < kSoundCount; ++i) {
            SCOPED_TRACE("sound " + std::to_string(i) + " at " + std::to_string(rate) + " Hz");
            const sound_wave &wave = bank[i];
            ASSERT_GT(wave.size(), static_cast<std::size_t>(rate / 50)); // over 20 ms
            const double ms = 1000.0 * static_cast<double>(wave.size()) / rate;
            const double reference_ms = 1000.0 * static_cast<double>(reference[i].size()) / 44100;
            EXPECT_NEAR(ms, reference_ms, 0.1);
            EXPECT_LT(ms, 1500.0); // short: over before the next of its kind is long
            EXPECT_EQ(wave.front(), 0.0f);
            EXPECT_EQ(wave.back(), 0.0f);
            const float peak = peak_of(wave);
            EXPECT_GT(peak, 0.05f);
            EXPECT_LE(peak, kLoudestSound);
            // The last millisecond has faded to well under the loudest moment.
            const sound_wave tail(wave.end() - rate / 1000, wave.end());
            EXPECT_LT(peak_of(tail), 0.3f * peak);
            EXPECT_TRUE(std::all_of(wave.begin(), wave.end(),
                                    [](float value) { return std::isfinite(value); }));
        }
    }
}

// The six bonus keys, and the other pairs a player must tell apart, each sound their own.
TEST(SoundSynthTest, SoundsThatMeanDifferentThingsDiffer) {
    const sound_bank bank = sound_make_bank(44100);
    const auto wave = [&](sound_id id) -> const sound_wave & {
        return bank[static_cast<std::size_t>(id)];
    };
    const sound_id bonuses[] = {sound_id::split,    sound_id::transverser, sound_id::speed,
                                sound_id::inverser, sound_id::bigger,      sound_id::smaller};
    for (const sound_id a : bonuses) {
        for (const sound_id b : bonuses) {
            if (a != b) {
                EXPECT_LT(likeness(wave(a), wave(b)), 0.5)
                    << static_cast<int>(a) << " and " << static_cast<int>(b);
            }
        }
    }
    const std::pair<sound_id, sound_id> pairs[] = {
        {sound_id::brick_touched, sound_id::brick_counted},
        {sound_id::ball_lost, sound_id::last_ball},
        {sound_id::paused, sound_id::resumed},
        {sound_id::split, sound_id::split_refused},
    };
    for (const auto &[a, b] : pairs) {
        EXPECT_LT(likeness(wave(a), wave(b)), 0.5)
            << static_cast<int>(a) << " and " << static_cast<int>(b);
    }
    // A counted brick rings brighter and louder than one only touched.
    EXPECT_GT(crossings_per_second(wave(sound_id::brick_counted), 44100),
              1.3 * crossings_per_second(wave(sound_id::brick_touched), 44100));
    EXPECT_GT(peak_of(wave(sound_id::brick_counted)), peak_of(wave(sound_id::brick_touched)));
    // The game's end is longer than a lost ball, and the mother brick the loudest of all.
    EXPECT_GT(wave(sound_id::last_ball).size(), 2 * wave(sound_id::ball_lost).size());
    EXPECT_EQ(peak_of(wave(sound_id::mother)), kLoudestSound);
}

// Making the sounds draws no number from the game's generator, which builds the field, nor
// from the C library's, and gives the same sounds every time.
TEST(SoundSynthTest, TheNoiseIsItsOwnAndTheSoundsRepeat) {
    game record{};
    g_game = &record;
    field_random_seed(record.random, 7);
    const std::int32_t first = field_random_draw(record.random);
    field_random_seed(record.random, 7);
    std::srand(7);
    const int first_of_the_library = std::rand();
    std::srand(7);
    const sound_bank made = sound_make_bank(44100);
    EXPECT_EQ(field_random_draw(record.random), first);
    EXPECT_EQ(std::rand(), first_of_the_library);
    EXPECT_EQ(sound_make_bank(44100), made);
    g_game = nullptr;
}

} // namespace
} // namespace cirkulon
