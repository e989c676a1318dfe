// bonus_display.cpp: the running bonuses' list in the picture's top-left corner.
#include "render/bonus_display.hpp"

#include "render/overlay.hpp"
#include "rules/bonus.hpp"
#include "rules/game.hpp"

#include <cmath>
#include <cstdio>

namespace cirkulon {

namespace {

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

} // namespace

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
