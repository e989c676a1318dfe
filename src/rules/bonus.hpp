// bonus.hpp: the six bonuses the player starts from the keyboard, and what runs of them.
#pragma once

#include "rules/bonus_timer.hpp"
#include "rules/happenings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace cirkulon {

struct game;

// Half-width changes of the two size bonuses, from the paddle's base width.
constexpr double kBiggerWidth = 4.0;
constexpr double kSmallerWidth = -2.0;

// A timed bonus that runs, and the time it has left.
struct bonus_left {
    bonus_kind bonus; // bigger or smaller by the paddle's width, for the size bonus
    double ms;        // from 0 to the bonus's whole limit
};

// The timed bonuses that run, in a fixed order: pass-through, speed, inversion, size (the two
// sizes share one timer, so at most four run at once).
struct bonus_status {
    std::array<bonus_left, 4> running;
    std::size_t count;
};

// What runs after a pass, and for how long: each timer against the clock of the last step
// (last_tick), as the expiry test computes it, with no clock reading of its own. A bonus whose
// time is over is left out even while its timer is still set: the pass-through's lingers until
// the next touch of a brick. While play is paused the times stand still, since the last step's
// clock does; going on moves the timers with it. A timer rounded up past the clock (above 2^24
// ms) is shown with its whole limit.
bonus_status bonus_status_of(const game &record);

// Every ball gains a copy, at once.
void bonus_split();
// Balls pass through bricks for 5 s (ended only by a touch).
void bonus_transverser();
// Balls move faster for 10 s.
void bonus_speed();
// The turn keys swap for 10 s.
void bonus_inverser();
// The paddle grows or shrinks for 10 s; the two share one timer.
void bonus_bigger();
void bonus_smaller();

} // namespace cirkulon
