// bonus_timer.hpp: the timed bonuses' timer convention and their limits, which the entities that
// each bonus acts on read in their own updates.
#pragma once

#include <cstdint>

namespace cirkulon {

// A bonus timer holds this while its bonus is off, and otherwise the clock (as a float) at
// which the bonus was last taken.
constexpr float kBonusOff = -1.0f;

constexpr double kSpeedLimitMs = 10000.0;
constexpr double kInverserLimitMs = 10000.0;
constexpr double kSizeLimitMs = 10000.0;
constexpr double kTransverserLimitMs = 5000.0;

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

} // namespace cirkulon
