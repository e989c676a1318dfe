// sound_bench.cpp: the sound's costs at the 4096-ball limit: the mix of a buffer with every voice
// taken, the listener's share of a pass, and the step beside a device that mixes.
#include "standing_field.hpp"

#include "platform/platform_audio.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/physics.hpp"
#include "sound/sound.hpp"
#include "sound/sound_internal.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace cirkulon;
using namespace cirkulon::bench;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kBufferFrames = 512; // the game's buffer
constexpr int kCountedPasses = 40;         // passes of BM_PassCounted
constexpr int kStepsABlock = 20; // steps timed in a row beside the device, then without it

// Every voice taken by the loudest and longest sounds, each merged from 4096 hits.
void fill_every_voice(sound_mixer &mixer, const sound_bank &bank) {
    for (std::size_t i = sound_mixer_playing(mixer); i < kVoiceCap; ++i) {
        sound_mixer_start(mixer, bank[(i * 5) % kSoundCount], sound_merge_gain(kBallLimit), 4);
    }
}

// The same for the device's own mixer, which its thread plays.
void fill_every_voice_of_the_device() {
    const platform_audio_lock locked;
    fill_every_voice(sound_mixer_now(), sound_bank_now());
}

// One buffer of the callback with every voice playing: its time, and its share of one core
// (the buffer's time at 44.1 kHz is what the device gives it).
void BM_MixAtTheCap(benchmark::State &state) {
    const sound_bank bank = sound_make_bank(kRate);
    sound_mixer mixer = sound_mixer_make(kRate);
    std::vector<std::int16_t> out(kBufferFrames * kChannels);
    int peak = 0;
    std::vector<double> mixes;
    for (auto _ : state) {
        fill_every_voice(mixer, bank);
        const auto start = bench_clock::now();
        sound_mixer_mix(mixer, out.data(), kBufferFrames, kChannels);
        benchmark::DoNotOptimize(out.data());
        mixes.push_back(seconds_since(start));
        state.SetIterationTime(mixes.back());
        for (const std::int16_t sample : out) {
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
    }
    const double buffer_s = static_cast<double>(kBufferFrames) / kRate;
    state.counters["mix_us"] = 1e6 * median_of(mixes);
    state.counters["core_pct"] = 100.0 * median_of(mixes) / buffer_s;
    state.counters["peak"] = peak;
}

// A pass's step with its happenings noted, as the runner runs it, and the sound's listener
// after it or not: only this is counted under callgrind.
__attribute__((noinline)) void sound_bench_pass(const field_copy &field, happening_list &list,
                                                bool heard) {
    list.clear();
    g_game->happenings = &list;
    field.restore();
    physics_update();
    if (heard) {
        sound_player_listener().pass_ended(platform_pass{}, list);
    }
    g_game->happenings = nullptr;
}

// The step at the ball limit with the sound's listener after it and without, timed in pairs.
void BM_PassHeard(benchmark::State &state) {
    sound_open_without_device(kRate);
    const field_copy field = build_field(kBallLimit);
    happening_list list;
    std::vector<double> unheard;
    std::vector<double> heard;
    std::size_t happenings = 0;
    for (auto _ : state) {
        auto start = bench_clock::now();
        sound_bench_pass(field, list, false);
        unheard.push_back(seconds_since(start));
        start = bench_clock::now();
        sound_bench_pass(field, list, true);
        heard.push_back(seconds_since(start));
        state.SetIterationTime(heard.back());
        happenings = std::max(happenings, list.size());
    }
    state.counters["unheard_us"] = 1e6 * median_of(unheard);
    state.counters["heard_us"] = 1e6 * median_of(heard);
    state.counters["cost_pct"] = 100.0 * (median_of(heard) / median_of(unheard) - 1.0);
    state.counters["happenings"] = static_cast<double>(happenings);
}

// A fixed number of passes, heard (1) or not (0), for callgrind (tools/run-benchmarks
// --instructions).
void BM_PassCounted(benchmark::State &state) {
    sound_open_without_device(kRate);
    const field_copy field = build_field(kBallLimit);
    happening_list list;
    for (auto _ : state) {
        sound_bench_pass(field, list, state.range(0) != 0);
    }
}

// The step at the ball limit in blocks, in turn beside the audio device mixing every voice on
// its own thread and with the device paused: the step runs on, on its own core.
void BM_StepBesideTheDevice(benchmark::State &state) {
    sound_choose({});
    if (!sound_open()) {
        state.SkipWithError("no audio device (try SDL_AUDIODRIVER=dummy)");
        return;
    }
    const field_copy field = build_field(kBallLimit);
    happening_list list;
    std::vector<double> alone;
    std::vector<double> beside;
    const auto time_steps = [&](bool playing, std::vector<double> &times) {
        platform_audio_pause(!playing);
        for (int i = 0; i < kStepsABlock; ++i) {
            if (playing) {
                fill_every_voice_of_the_device();
            }
            const auto start = bench_clock::now();
            sound_bench_pass(field, list, false);
            times.push_back(seconds_since(start));
        }
    };
    for (auto _ : state) {
        time_steps(false, alone);
        time_steps(true, beside);
        state.SetIterationTime(beside.back());
    }
    platform_audio_close();
    state.counters["alone_us"] = 1e6 * median_of(alone);
    state.counters["beside_us"] = 1e6 * median_of(beside);
    state.counters["cost_pct"] = 100.0 * (median_of(beside) / median_of(alone) - 1.0);
}

BENCHMARK(BM_MixAtTheCap)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassHeard)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassCounted)->Arg(0)->Arg(1)->Iterations(kCountedPasses);
BENCHMARK(BM_StepBesideTheDevice)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
