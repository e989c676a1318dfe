// bonus.cpp: the bonuses: the split acts at once, the others start a timer on the paddle and
// show in the status while they run.
#include "bonus.hpp"

#include "game.hpp"
#include "happenings.hpp"
#include "map.hpp"
#include "overlay.hpp"
#include "platform.hpp"
#include "player.hpp"
#include "roller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cirkulon {

namespace {

constexpr double kSplitOffset = 0.1; // a copy's direction differs by this in x and in z

// The status stands in the picture's top-left corner, away from the counters at the top
// centre, the mother brick and the paddle: each bonus's word, then its seconds, ranged right.
constexpr double kStatusLeft = 18.0;         // picture pixels
constexpr double kStatusTop = 462.0;         // the first line's capitals reach this high
constexpr double kStatusLine = 19.0;         // from one baseline to the next
constexpr double kStatusGap = 10.0;          // between the longest word and the seconds
constexpr double kUnitGap = 3.5;             // between the seconds and their unit
constexpr double kStatusMargin = 8.0;        // of panel around the lines
constexpr double kStatusBelowBaseline = 4.0; // the panel under the last line's baseline
constexpr float kStatusPanelAlpha = 0.55f;
constexpr overlay_pen kStatusPen = {.cap_height = 11.0, .stroke = 1.7};
constexpr overlay_colour kStatusColour = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char *kWidestSeconds = "10";
constexpr const char *kSecondsUnit = "s";

// The words of the status; the pass-through's is the longest.
const char *status_word(bonus_kind bonus) {
    switch (bonus) {
    case bonus_kind::transverser:
        return "PASS-THROUGH";
    case bonus_kind::speed:
        return "SPEED";
    case bonus_kind::inverser:
        return "INVERTED";
    case bonus_kind::bigger:
        return "BIGGER";
    case bonus_kind::smaller:
        return "SMALLER";
    }
    return "";
}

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

void bonus_display() {
    const bonus_status status = bonus_status_of(*g_game);
    if (status.count == 0) {
        return; // the frame as it always was
    }
    // The stroke font's space is as wide as a digit: the unit stands closer than that.
    const double seconds_right =
        kStatusLeft + overlay_text_width(status_word(bonus_kind::transverser), kStatusPen) +
        kStatusGap + overlay_text_width(kWidestSeconds, kStatusPen);
    const double unit_left = seconds_right + kUnitGap;
    const double panel_right = unit_left + overlay_text_width(kSecondsUnit, kStatusPen);
    const double first_baseline = kStatusTop - kStatusPen.cap_height;
    const double last_baseline =
        first_baseline - static_cast<double>(status.count - 1) * kStatusLine;
    overlay_begin();
    overlay_panel(kStatusLeft - kStatusMargin, last_baseline - kStatusBelowBaseline - kStatusMargin,
                  panel_right + kStatusMargin, kStatusTop + kStatusMargin, kStatusPanelAlpha);
    for (std::size_t i = 0; i < status.count; ++i) {
        const bonus_left &entry = status.running[i];
        const double baseline = first_baseline - static_cast<double>(i) * kStatusLine;
        // Whole seconds, rounded up: the last second shows as 1 s.
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%d",
                      static_cast<int>(std::ceil(entry.ms / 1000.0)));
        overlay_text(status_word(entry.bonus), kStatusLeft, baseline, kStatusPen, kStatusColour,
                     overlay_align::left);
        overlay_text(seconds, seconds_right, baseline, kStatusPen, kStatusColour,
                     overlay_align::right);
        overlay_text(kSecondsUnit, unit_left, baseline, kStatusPen, kStatusColour,
                     overlay_align::left);
    }
    overlay_end();
}

} // namespace cirkulon
