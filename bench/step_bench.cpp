// step_bench.cpp: the cost of one simulation step over the standing starting field, by ball count.
#include "standing_field.hpp"

#include "platform/platform.hpp"
#include "play/runner.hpp"
#include "record/recorder.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/map.hpp"
#include "rules/physics.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace cirkulon;
using namespace cirkulon::bench;

constexpr int kCountedSteps = 40; // steps of BM_StepCounted

// physics_update as the loop runs it: the paddle, the balls, the bricks, the clock.
void BM_Step(benchmark::State &state) {
    const field_copy field = build_field(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        field.restore();
        const auto start = bench_clock::now();
        physics_update();
        state.SetIterationTime(seconds_since(start));
    }
    state.counters["balls"] = static_cast<double>(field.balls.size());
}

// The medians of a pass timed in pairs, once without what is measured and once with it, in
// turn, so that each pair runs under the same load; the time with it is the benchmark's. The
// cost is the ratio of the two medians, set as counters named OFF_us, ON_us and cost_pct.
template <typename Pass, typename AfterPair>
void time_in_pairs(benchmark::State &state, const char *off_name, const char *on_name,
                   Pass timed_pass, AfterPair after_pair) {
    std::vector<double> off;
    std::vector<double> on;
    for (auto _ : state) {
        off.push_back(timed_pass(false));
        on.push_back(timed_pass(true));
        state.SetIterationTime(on.back());
        after_pair(on.size());
    }
    const double off_median = median_of(off);
    const double on_median = median_of(on);
    state.counters[std::string(off_name) + "_us"] = 1e6 * off_median;
    state.counters[std::string(on_name) + "_us"] = 1e6 * on_median;
    state.counters["cost_pct"] = 100.0 * (on_median / off_median - 1.0);
}

// A pass as the game loop runs it, the input drained, physics_update and the pass's record
// taken from the seam, then the recorder writing that record to /dev/null as the game writes
// its file, or not.
void BM_StepRecording(benchmark::State &state) {
    const field_copy field = build_field(static_cast<int>(state.range(0)));
    std::string error;
    if (!recorder_open("/dev/null", "/dev/null", true, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    recorder_begin();
    const runner_listener recorder = recorder_listener();
    platform_pass input;
    happening_list happenings;
    const auto timed_pass = [&](bool recorded) {
        field.restore();
        SDL_Event event{};
        const auto start = bench_clock::now();
        while (platform_poll_event(&event) != 0) {
        }
        physics_update();
        platform_take_pass(input);
        if (recorded) {
            recorder.pass_ended(input, happenings);
        }
        return seconds_since(start);
    };
    time_in_pairs(state, "unrecorded", "recorded", timed_pass, [](std::size_t) {});
    recorder_close();
    state.counters["balls"] = static_cast<double>(field.balls.size());
}

// The step with its happenings noted, as the runner has them noted, and with none noted.
void BM_StepHappenings(benchmark::State &state) {
    const field_copy field = build_field(static_cast<int>(state.range(0)));
    happening_list happenings;
    const auto timed_step = [&](bool noted) {
        g_game->happenings = noted ? &happenings : nullptr;
        field.restore();
        const auto start = bench_clock::now();
        physics_update();
        return seconds_since(start);
    };
    std::size_t most = 0;
    std::size_t capacity = 0;
    std::size_t grew = 0; // passes after the first whose list had to grow
    time_in_pairs(state, "unnoted", "noted", timed_step, [&](std::size_t pairs) {
        most = std::max(most, happenings.size());
        grew += pairs > 1 && happenings.capacity() != capacity ? 1 : 0;
        capacity = happenings.capacity();
    });
    g_game->happenings = nullptr;
    state.counters["balls"] = static_cast<double>(field.balls.size());
    state.counters["happenings"] = static_cast<double>(most);
    state.counters["grew"] = static_cast<double>(grew);
}

// A fixed number of steps, with the happenings noted (1) or not (0), for counting instructions
// under callgrind (tools/run-benchmarks --instructions): only physics_update is counted there.
void BM_StepCounted(benchmark::State &state) {
    const field_copy field = build_field(static_cast<int>(state.range(0)));
    happening_list happenings;
    for (auto _ : state) {
        g_game->happenings = state.range(1) != 0 ? &happenings : nullptr;
        field.restore();
        physics_update();
    }
    g_game->happenings = nullptr;
}

// The pass of BM_StepRecording in one function of its own, so that callgrind counts it alone.
[[gnu::noinline]] void recordable_pass(const runner_listener *recorder, platform_pass &input,
                                       const happening_list &happenings) {
    SDL_Event event{};
    while (platform_poll_event(&event) != 0) {
    }
    physics_update();
    platform_take_pass(input);
    if (recorder != nullptr) {
        recorder->pass_ended(input, happenings);
    }
}

// A fixed number of passes, unrecorded (0) or recorded to /dev/null (1), for counting
// instructions under callgrind (tools/run-benchmarks --instructions).
void BM_PassCounted(benchmark::State &state) {
    const field_copy field = build_field(static_cast<int>(state.range(0)));
    const bool recorded = state.range(1) != 0;
    std::string error;
    if (recorded && !recorder_open("/dev/null", "/dev/null", true, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    recorder_begin();
    const runner_listener recorder = recorder_listener();
    platform_pass input;
    const happening_list happenings;
    for (auto _ : state) {
        field.restore();
        recordable_pass(recorded ? &recorder : nullptr, input, happenings);
    }
    recorder_close();
}

// The same pass timed part by part. A pair is one standing brick and one ball: the pairs that
// the brick update would test if it tested them all.
void BM_StepParts(benchmark::State &state) {
    const field_copy field = build_field(static_cast<int>(state.range(0)));
    double ball_seconds = 0;
    double brick_seconds = 0;
    double hits = 0;
    for (auto _ : state) {
        field.restore();
        const auto start = bench_clock::now();
        player_update(0);
        const auto balls_start = bench_clock::now();
        roller_update();
        const auto bricks_start = bench_clock::now();
        bricker_update();
        const auto end = bench_clock::now();
        g_game->last_tick = bench_ticks();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ball_seconds += std::chrono::duration<double>(bricks_start - balls_start).count();
        brick_seconds += std::chrono::duration<double>(end - bricks_start).count();
        hits += field.remaining - g_game->map->remaining;
    }
    const double passes = static_cast<double>(state.iterations());
    const double pairs = static_cast<double>(field.bricks.size() * field.balls.size());
    state.counters["balls"] = static_cast<double>(field.balls.size());
    state.counters["ball_us"] = 1e6 * ball_seconds / passes;
    state.counters["brick_us"] = 1e6 * brick_seconds / passes;
    state.counters["pair_ns"] = 1e9 * brick_seconds / passes / pairs;
    state.counters["hits"] = hits / passes;
}

BENCHMARK(BM_Step)->Arg(1)->Arg(64)->Arg(1024)->Arg(4096)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_StepRecording)->Arg(1)->Arg(4096)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepHappenings)->Arg(1024)->Arg(4096)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepCounted)->Args({4096, 0})->Args({4096, 1})->Iterations(kCountedSteps);
BENCHMARK(BM_PassCounted)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({4096, 0})
    ->Args({4096, 1})
    ->Iterations(kCountedSteps);
BENCHMARK(BM_StepParts)
    ->Arg(1)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(4096)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
