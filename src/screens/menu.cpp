// menu.cpp: the title screen: the picture with the best scores, and the wait for the player.
#include "screens/menu.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "rules/game.hpp"
#include "rules/happenings.hpp"
#include "screens/menu_internal.hpp"
#include "screens/title_picture.hpp"
#include "screens/title_scores.hpp"
#include "sound/sound.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>

namespace cirkulon {

namespace {

// While the best games may still change, the title looks at them this often.
constexpr std::uint32_t kBestLookMs = 100;

// Pixels of the 640x480 picture from its top-left corner, both bounds included.
struct area {
    int left;
    int right;
    int top;
    int bottom;
};
constexpr area kStartArea{220, 420, 390, 420}; // left button only
constexpr area kQuitArea{250, 380, 440, 465};  // any button

bool contains(const area &a, int x, int y) {
    return a.left <= x && x <= a.right && a.top <= y && y <= a.bottom;
}

// The picture as the window shows it: at its own size when the fitted picture has the size it
// was made at, else smoothly scaled by as much as the fitted picture is larger or smaller than
// that, and placed at the fitted picture's corner.
struct shown_picture {
    rgb_picture picture;
    int x;
    int y;
};

shown_picture fit_picture(rgb_picture picture, int scale, const window_area &fit) {
    const int made_width = kPictureWidth * scale;
    const int made_height = kPictureHeight * scale;
    if (fit.width == made_width && fit.height == made_height) {
        return {std::move(picture), fit.x, fit.y};
    }
    const int width = std::max(1, picture.width * fit.width / made_width);
    const int height = std::max(1, picture.height * fit.height / made_height);
    rgb_picture scaled = menu_scale_picture(picture, width, height);
    // The bars stay black: the picture covers only the fitted area.
    platform_window_clear();
    return {std::move(scaled), fit.x, fit.y};
}

using choice = menu_choice;

// What the event chooses: play, a recording to play back, the way out, or nothing yet. A press
// is taken at its point of the picture; in the black bars it does nothing.
choice handle_event(const SDL_Event &event, const window_area &fit) {
    switch (event.type) {
    case kEventUser:
        return event.user.code == kUserPlayFile ? choice::play_recording : choice::none;
    case kEventKeyDown:
        return event.key.keysym.sym == kKeyEscape ? choice::quit : choice::none;
    case kEventKeyUp:
        // Play starts when SPACE comes up, not while it is held.
        return event.key.keysym.sym == kKeySpace ? choice::start : choice::none;
    case kEventButtonDown: {
        const SDL_MouseButtonEvent &press = event.button;
        const std::optional<picture_point> at = window_to_picture(fit, press.x, press.y);
        if (!at) {
            return choice::none;
        }
        if (contains(kQuitArea, at->x, at->y)) {
            return choice::quit;
        }
        const bool starts = press.button == kButtonLeft && contains(kStartArea, at->x, at->y);
        return starts ? choice::start : choice::none;
    }
    case kEventQuit:
        return choice::quit;
    default:
        return choice::none;
    }
}

// One channel of the picture at a point between pixels, weighed from the four around it: the
// channel's bits start at shift.
double blend(const rgb_picture &picture, int x0, int y0, int x1, int y1, double fx, double fy,
             int shift) {
    const auto at = [&](int x, int y) {
        const std::uint32_t pixel =
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                           static_cast<std::size_t>(x)];
        return static_cast<double>((pixel >> shift) & 0xffU);
    };
    const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

// Where a pixel's centre of the scaled picture falls in the original: its two neighbours there
// and the weight of the second.
struct sample {
    int first;
    int second;
    double weight;
};

sample sample_at(int out, int out_size, int in_size) {
    const double centre = (out + 0.5) * in_size / out_size - 0.5;
    const double clamped = std::clamp(centre, 0.0, static_cast<double>(in_size - 1));
    const int first = static_cast<int>(std::floor(clamped));
    return {first, std::min(first + 1, in_size - 1), clamped - first};
}

// The title's plain 16-bit window, full screen when the player asked for it: a player who asks
// for the full screen gets it from the first picture on, not only in play.
void open_title_window(menu &title) {
    title.window = platform_window_open(window_use::title, title.fullscreen != 0);
    title.window_open = true;
}

// Creates the record and opens the title's window.
void menu_init(int fullscreen) {
    g_game->menu = new (std::nothrow) menu{};
    if (g_game->menu == nullptr) {
        std::fprintf(stderr, "cirkulon: out of memory for the title screen\n");
        platform_exit(1);
    }
    g_game->menu->fullscreen = fullscreen;
    open_title_window(*g_game->menu);
}

// The picture as the window shows it, with the best scores written into its sky: on a copy, so
// that the picture itself stays as loaded for the next time the title shows. The words are the
// ones SDL gave when it made these copies.
shown_picture picture_with_scores(const menu &title, const score_table &best,
                                  const window_area &fit) {
    try {
        rgb_picture copy = title.image;
        title_scores_draw(copy, title.image_scale, best);
        return fit_picture(std::move(copy), title.image_scale, fit);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "cirkulon: out of memory for the title picture: Out of memory\n");
        platform_exit(1);
    }
}

} // namespace

rgb_picture menu_scale_picture(const rgb_picture &picture, int width, int height) {
    constexpr int kChannelShifts[] = {0, 8, 16}; // blue, green, red
    rgb_picture scaled{width, height,
                       std::vector<std::uint32_t>(static_cast<std::size_t>(width) *
                                                  static_cast<std::size_t>(height))};
    for (int y = 0; y < height; ++y) {
        const sample down = sample_at(y, height, picture.height);
        for (int x = 0; x < width; ++x) {
            const sample across = sample_at(x, width, picture.width);
            std::uint32_t pixel = 0;
            for (const int shift : kChannelShifts) {
                const double value = blend(picture, across.first, down.first, across.second,
                                           down.second, across.weight, down.weight, shift);
                pixel |= static_cast<std::uint32_t>(std::lround(value)) << shift;
            }
            scaled.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)] = pixel;
        }
    }
    return scaled;
}

void menu_create(int fullscreen) {
    menu_init(fullscreen);
    menu &title = *g_game->menu;
    title_picture picture = title_picture_load(window_fit(title.window.width, title.window.height));
    if (!picture.picture) {
        // Nothing to show: the title screen cannot go on.
        std::fprintf(stderr, "Impossible de charger %s: %s\n", kMenuPicture, picture.error.c_str());
        platform_exit(1);
    }
    title.image = std::move(*picture.picture);
    title.image_scale = picture.scale;
}

void menu_show(const score_table &best, const menu_best_source &later) {
    menu &title = *g_game->menu;
    if (!title.window_open) {
        open_title_window(title);
    }
    title.fit = window_fit(title.window.width, title.window.height);
    shown_picture shown = picture_with_scores(title, best, title.fit);
    title.shown = std::move(shown.picture);
    title.shown_x = shown.x;
    title.shown_y = shown.y;
    title.later = later;
    title.best = best;
    platform_window_show(title.shown, title.shown_x, title.shown_y);
}

void menu_follow_resize() {
    menu &title = *g_game->menu;
    open_title_window(title);
    menu_show(title.best, title.later);
}

menu_choice menu_step(std::uint32_t &wait_ms) {
    menu &title = *g_game->menu;
    // Nothing on the title moves: it waits for each event instead of drawing round and round.
    if (title.later.may_change && !title.later.may_change()) {
        title.later.may_change = nullptr;
        shown_picture shown = picture_with_scores(title, title.later.read(), title.fit);
        title.shown = std::move(shown.picture);
        platform_window_show(title.shown, title.shown_x, title.shown_y);
    }
    wait_ms = title.later.may_change ? kBestLookMs : kPlatformWaitForEver;
    SDL_Event event = g_game->event;
    while (platform_take_event(&event) != 0) {
        if (const std::optional<happening> mute = happenings_mute_key(event)) {
            sound_hear({*mute});
        }
        const choice chosen = handle_event(event, title.fit);
        if (chosen == choice::start) {
            sound_play(sound_id::start);
        }
        if (chosen == choice::start || chosen == choice::play_recording) {
            title.window_open = false; // play's window takes its place
        }
        if (chosen != choice::none) {
            return chosen;
        }
        if (platform_take_redraw()) {
            platform_window_show(title.shown, title.shown_x, title.shown_y);
        }
    }
    return choice::none;
}

} // namespace cirkulon
