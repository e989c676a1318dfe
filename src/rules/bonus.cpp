// bonus.cpp: the bonuses: the split acts at once, the others start a timer on the paddle and
// show in the status while they run.
#include "rules/bonus.hpp"

#include "platform/platform.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cirkulon {

namespace {

constexpr double kSplitOffset = 0.1; // a copy's direction differs by this in x and in z

// A running bonus joins the status unless its time is over.
void note_running(bonus_status &status, bonus_kind bonus, float timer, std::uint32_t clock,
                  double limit_ms) {
    if (timer == kBonusOff) {
        return;
    }
    const double elapsed = bonus_elapsed_ms(timer, clock);
    if (elapsed > limit_ms) {
        return;
    }
    status.running[status.count++] = {bonus, std::min(limit_ms, limit_ms - elapsed)};
}

player &paddle() {
    return *g_game->players[0];
}

float clock_as_timer() {
    return static_cast<float>(platform_ticks());
}

} // namespace

void bonus_split() {
    map &field = *g_game->map;
    const std::int32_t before = field.ball_count;
    std::int32_t walked = 0;
    // Copies are pushed in front of the balls being walked, so they are never visited: n
    // balls become 2n, the copy of the last ball walked at the head.
    for (roller *ball = field.rollers; ball != nullptr; ball = ball->next) {
        ++walked;
        // Negating theta turns a measured angle back into the paddle's sense, which places the
        // copy on the ball's own point. A ball that has not moved yet still holds the paddle's
        // sense, so its copy lands on the mirror point (x, -z).
        ball->theta = -ball->theta;
        roller_create(ball->r, ball->theta, ball->phi,
                      static_cast<float>(static_cast<double>(ball->dir.x) - kSplitOffset),
                      ball->dir.y,
                      static_cast<float>(static_cast<double>(ball->dir.z) - kSplitOffset));
        ball->theta = -ball->theta;
    }
    // A copy the limit refused (or memory could not hold) is simply missing.
    const std::int32_t made = field.ball_count - before;
    happenings_note({.kind = happening_kind::split, .made = made, .refused = walked - made});
}

void bonus_transverser() {
    paddle().transverser_tick = clock_as_timer();
    happenings_note({happening_kind::bonus_taken, bonus_kind::transverser});
}

void bonus_speed() {
    paddle().speed_tick = clock_as_timer();
    happenings_note({happening_kind::bonus_taken, bonus_kind::speed});
}

void bonus_inverser() {
    paddle().inverser_tick = clock_as_timer();
    happenings_note({happening_kind::bonus_taken, bonus_kind::inverser});
}

void bonus_bigger() {
    player &p = paddle();
    p.size_tick = clock_as_timer();
    p.width = static_cast<float>(static_cast<double>(p.base_width) + kBiggerWidth);
    happenings_note({happening_kind::bonus_taken, bonus_kind::bigger});
}

void bonus_smaller() {
    player &p = paddle();
    p.size_tick = clock_as_timer();
    p.width = static_cast<float>(static_cast<double>(p.base_width) + kSmallerWidth);
    happenings_note({happening_kind::bonus_taken, bonus_kind::smaller});
}

bonus_status bonus_status_of(const game &record) {
    const player &p = *record.players[0];
    const std::uint32_t clock = record.last_tick;
    bonus_status status{};
    note_running(status, bonus_kind::transverser, p.transverser_tick, clock, kTransverserLimitMs);
    note_running(status, bonus_kind::speed, p.speed_tick, clock, kSpeedLimitMs);
    note_running(status, bonus_kind::inverser, p.inverser_tick, clock, kInverserLimitMs);
    note_running(status, p.width > p.base_width ? bonus_kind::bigger : bonus_kind::smaller,
                 p.size_tick, clock, kSizeLimitMs);
    return status;
}

} // namespace cirkulon
