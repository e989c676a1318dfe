// standing_field.hpp: what the benchmarks share: a fake clock that moves on a fixed time a
// pass, and the starting field with every brick standing and balls spread over the disc.
#pragma once

#include "rules/bricker.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <chrono>
#include <cstdint>
#include <vector>

namespace cirkulon::bench {

using bench_clock = std::chrono::steady_clock;

constexpr std::uint32_t kPassMs = 16; // the fake clock moves on this much a pass

// The fake clock: every reading of one pass gives the same time.
std::uint32_t bench_ticks();

// The starting field with every brick standing, its ball and more balls spread uniformly over
// the disc inside the paddle, each resting at its radius and heading somewhere of its own.
// Every record is kept as built, so that each pass starts from the same state.
struct field_copy {
    std::vector<roller *> balls;
    std::vector<roller> ball_values;
    std::vector<bricker *> bricks;
    std::vector<bricker> brick_values;
    player paddle{};
    std::int32_t remaining = 0;
    std::int32_t score = 0;

    // The field as built, the pass's happenings (if noted) emptied, the clock a pass on.
    void restore() const;
};

// Installs the fake clock, an empty event queue and an exit that aborts, and builds the field.
field_copy build_field(int ball_count);

// Every brick of the field standing at its resting height, as once they have all sunk.
void stand_the_bricks();

// The field the drawn scenes start from, in a game record whose play window is open: the input
// and paddle 0 made, the field built as every game builds it, the step set up and every brick
// standing.
void build_scene_field();

// A scene to draw: besides the field's own ball, balls spread uniformly over the disc inside the
// paddle, resting on the field, until it holds ball_count. The newest balls are at the head of
// the list, so a smaller scene drops them and is the same as before it grew.
void set_ball_scene(int ball_count);

double seconds_since(bench_clock::time_point start);
double median_of(std::vector<double> values);

} // namespace cirkulon::bench
