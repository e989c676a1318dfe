// bonus.hpp: the six bonuses the player starts from the keyboard, and their timer convention.
#pragma once

#include "happenings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace cirkulon {

struct game;

// A bonus timer holds this while its bonus is off, and otherwise the clock (as a float) at
// which the bonus was last taken.
constexpr float kBonusOff = -1.0f;

constexpr double kSpeedLimitMs = 10000.0;
constexpr double kInverserLimitMs = 10000.0;
constexpr double kSizeLimitMs = 10000.0;
constexpr double kTransverserLimitMs = 5000.0;

// Half-width changes of the two size bonuses, from the paddle's base width.
constexpr double kBiggerWidth = 4.0;
constexpr double kSmallerWidth = -2.0;

// The clock wraps to 0 after 2^32 ms (49.7 days).
constexpr double kClockWrapMs = 4294967296.0;
// A timer holds its clock reading rounded to a float: at most this much later than the reading
// (half a float step just below 2^32), so it can stand that far ahead of the clock.
constexpr double kTimerRoundingMs = 128.0;

// The ms since the timer's start. The clock enters the subtraction exactly, not rounded to a
// float as the timer was, so above 2^24 ms the moment of expiry moves by the timer's rounding.
// A clock further behind the timer than the rounding allows has wrapped since the bonus was
// taken: the time then counts on from the wrap, as a step's elapsed time does, instead of
// staying negative until the bonus never ends.
inline double bonus_elapsed_ms(float timer, std::uint32_t clock) {
    double elapsed = static_cast<double>(clock) - static_cast<double>(timer);
    if (elapsed < -kTimerRoundingMs) {
        elapsed += kClockWrapMs;
    }
    return elapsed;
}

// True once strictly more than limit_ms have passed since the timer's start.
inline bool bonus_expired(float timer, std::uint32_t clock, double limit_ms) {
    return bonus_elapsed_ms(timer, clock) > limit_ms;
}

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
