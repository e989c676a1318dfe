// game_over.cpp: the panel that stands over a lost game's last frame, and the wait under it.
#include "screens/game_over.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "platform/window.hpp"
#include "render/overlay.hpp"
#include "render/renderer.hpp"
#include "rules/game.hpp"
#include "rules/game_summary.hpp"
#include "rules/happenings.hpp"
#include "rules/map.hpp"
#include "sound/sound.hpp"

#include <algorithm>

namespace cirkulon {

namespace {

// Keys and clicks that were meant for play just before the last ball fell are not the player
// asking to go on: the panel stands at least this long.
constexpr std::uint32_t kSteadyMs = 700;

constexpr const char *kTitleWords = "GAME OVER";
constexpr const char *kHint = "SPACE to go on, Esc to quit";
constexpr const char *kNewBest = "a new best";

// Laid out on the game's 640x480 picture stretched over the viewport, y from the bottom, like
// the pause's words, and drawn as smooth at every size.
constexpr double kLayoutWidth = kPictureWidth;
constexpr double kLayoutHeight = kPictureHeight;
constexpr overlay_pen kTitlePen = {.cap_height = 42.0, .stroke = 3.5};
constexpr overlay_pen kLinePen = {.cap_height = 18.0, .stroke = 2.0};
constexpr overlay_pen kHintPen = {.cap_height = 14.0, .stroke = 1.5};
constexpr overlay_colour kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr double kTitleBaseline = 300.0;
constexpr double kFirstLineBaseline = 258.0;
constexpr double kLineAdvance = 30.0;
constexpr double kHintGap = 12.0; // more room above the hint than between the lines
// The last frame is dimmed, and under the words a darker panel takes out the rest, as for the
// pause: white on it stays readable over the brightest field.
constexpr float kDimAlpha = 0.55f;
constexpr float kPanelAlpha = 0.8f;
constexpr double kPanelMargin = 24.0;
constexpr double kPanelAbove = 356.0;

void draw_panel(const std::vector<std::string> &lines) {
    const double hint_baseline =
        kFirstLineBaseline - kLineAdvance * static_cast<double>(lines.size()) - kHintGap;
    double widest =
        std::max(overlay_text_width(kTitleWords, kTitlePen), overlay_text_width(kHint, kHintPen));
    for (const std::string &line : lines) {
        widest = std::max(widest, overlay_text_width(line.c_str(), kLinePen));
    }
    const double middle = kLayoutWidth / 2.0;
    const double half_panel = widest / 2.0 + kPanelMargin;
    overlay_begin();
    overlay_panel(0.0, 0.0, kLayoutWidth, kLayoutHeight, kDimAlpha);
    overlay_panel(middle - half_panel, hint_baseline - kPanelMargin, middle + half_panel,
                  kPanelAbove, kPanelAlpha);
    overlay_text(kTitleWords, middle, kTitleBaseline, kTitlePen, kWhite, overlay_align::centre);
    double baseline = kFirstLineBaseline;
    for (const std::string &line : lines) {
        overlay_text(line.c_str(), middle, baseline, kLinePen, kWhite, overlay_align::centre);
        baseline -= kLineAdvance;
    }
    overlay_text(kHint, middle, hint_baseline, kHintPen, kWhite, overlay_align::centre);
    overlay_end();
}

void show(const std::vector<std::string> &lines) {
    renderer_draw_frame();
    draw_panel(lines);
    renderer_show_frame();
}

} // namespace

std::string game_over_place_line(const score_place &placed) {
    const std::string words = score_store_place_words(placed);
    return words.empty() ? words : ": " + words;
}

std::vector<std::string> game_over_lines(const score_place &placed) {
    const std::int32_t left = g_game->map->remaining;
    std::vector<std::string> lines{"Score " + std::to_string(g_game->score),
                                   std::to_string(left) + (left == 1 ? " brick" : " bricks") +
                                       " left, " + game_time_played()};
    if (placed.known) {
        lines.push_back(placed.place == 1 ? kNewBest : score_store_place_words(placed));
    }
    return lines;
}

game_over_choice game_over_choice_for(const SDL_Event &event, std::uint32_t shown_ms) {
    const bool steady = shown_ms >= kSteadyMs;
    switch (event.type) {
    case kEventKeyDown: {
        const SDLKey key = event.key.keysym.sym;
        if (key == kKeyEscape) {
            return game_over_choice::leave;
        }
        return steady && (key == kKeyReturn || key == kKeyKeypadEnter) ? game_over_choice::go_on
                                                                       : game_over_choice::none;
    }
    case kEventKeyUp:
        return steady && event.key.keysym.sym == kKeySpace ? game_over_choice::go_on
                                                           : game_over_choice::none;
    case kEventButtonDown:
        return steady ? game_over_choice::go_on : game_over_choice::none;
    case kEventQuit:
        return game_over_choice::leave;
    default:
        return game_over_choice::none;
    }
}

game_over_screen game_over_show(const score_place &placed) {
    game_over_screen screen{game_over_lines(placed), platform_wall_ticks()};
    show(screen.lines);
    return screen;
}

game_over_choice game_over_step(const game_over_screen &screen) {
    SDL_Event event = g_game->event;
    while (platform_take_event(&event) != 0) {
        if (const std::optional<happening> mute = happenings_mute_key(event)) {
            sound_hear({*mute});
        }
        const game_over_choice chosen =
            game_over_choice_for(event, platform_wall_ticks() - screen.shown_at);
        if (chosen != game_over_choice::none) {
            return chosen;
        }
        if (platform_take_redraw()) {
            show(screen.lines);
        }
    }
    return game_over_choice::none;
}

} // namespace cirkulon
