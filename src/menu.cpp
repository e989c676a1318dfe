// menu.cpp: the title screen: the picture with the best scores, and the wait for the player.
#include "menu.hpp"

#include "game.hpp"
#include "graphic.hpp"
#include "menu_internal.hpp"
#include "platform.hpp"
#include "sound.hpp"
#include "title_picture.hpp"
#include "title_scores.hpp"
#include "window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

namespace cirkulon {

namespace {

constexpr int kTitleBitsPerPixel = 16;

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

struct surface_release {
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
using owned_surface = std::unique_ptr<SDL_Surface, surface_release>;

// The picture as the window shows it: at its own size when the fitted picture has the size it
// was made at, else smoothly scaled by as much as the fitted picture is larger or smaller than
// that, and placed at the fitted picture's corner.
struct shown_picture {
    SDL_Surface *surface; // the picture itself, or the scaled copy
    owned_surface scaled; // the scaled copy, released however the title screen ends
    SDL_Rect where;
};

shown_picture fit_picture(SDL_Surface *image, int scale, SDL_Surface *screen,
                          const window_area &fit) {
    const int made_width = kPictureWidth * scale;
    const int made_height = kPictureHeight * scale;
    if (fit.width == made_width && fit.height == made_height) {
        return {image,
                nullptr,
                {static_cast<Sint16>(fit.x), static_cast<Sint16>(fit.y),
                 static_cast<Uint16>(image->w), static_cast<Uint16>(image->h)}};
    }
    const int width = std::max(1, image->w * fit.width / made_width);
    const int height = std::max(1, image->h * fit.height / made_height);
    SDL_Surface *scaled = menu_scale_picture(image, width, height);
    if (scaled == nullptr) {
        std::fprintf(stderr, "cirkulon: out of memory for the title picture: %s\n", SDL_GetError());
        platform_exit(1);
    }
    // Converted once to the screen's own format, so that each pass's blit only copies.
    if (SDL_Surface *ready = SDL_DisplayFormat(scaled); ready != nullptr) {
        SDL_FreeSurface(scaled);
        scaled = ready;
    }
    // The bars stay black: the picture covers only the fitted area.
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    return {scaled,
            owned_surface(scaled),
            {static_cast<Sint16>(fit.x), static_cast<Sint16>(fit.y), static_cast<Uint16>(width),
             static_cast<Uint16>(height)}};
}

enum class choice { none, start, quit };

// What the event chooses: play, the way out, or nothing yet. A press is taken at its point of
// the picture; in the black bars it does nothing.
choice handle_event(const SDL_Event &event, const window_area &fit) {
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_m) {
            sound_mute_key(true);
        }
        return event.key.keysym.sym == SDLK_ESCAPE ? choice::quit : choice::none;
    case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_m) {
            sound_mute_key(false);
        }
        // Play starts when SPACE comes up, not while it is held.
        return event.key.keysym.sym == SDLK_SPACE ? choice::start : choice::none;
    case SDL_MOUSEBUTTONDOWN: {
        const SDL_MouseButtonEvent &press = event.button;
        const std::optional<picture_point> at = window_to_picture(fit, press.x, press.y);
        if (!at) {
            return choice::none;
        }
        if (contains(kQuitArea, at->x, at->y)) {
            return choice::quit;
        }
        const bool starts = press.button == SDL_BUTTON_LEFT && contains(kStartArea, at->x, at->y);
        return starts ? choice::start : choice::none;
    }
    case SDL_QUIT:
        return choice::quit;
    default:
        return choice::none;
    }
}

// One channel of the picture at a point between pixels, weighed from the four around it.
double blend(const std::uint8_t *pixels, int pitch, int x0, int y0, int x1, int y1, double fx,
             double fy, int channel) {
    const auto at = [&](int x, int y) {
        return static_cast<double>(pixels[y * pitch + x * 4 + channel]);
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

// The title's plain 16-bit video mode, in a window unless full screen.
SDL_Surface *open_title_window(int fullscreen) {
    // A player who asks for the full screen gets it from the first picture on, not only in play.
    const Uint32 flags = SDL_SWSURFACE | (fullscreen != 0 ? SDL_FULLSCREEN : 0);
    return graphic_open_window(kTitleBitsPerPixel, flags);
}

// Creates the record and sets the title's video mode.
void menu_init(int fullscreen) {
    g_game->menu = new (std::nothrow) menu{};
    if (g_game->menu == nullptr) {
        std::fprintf(stderr, "cirkulon: out of memory for the title screen\n");
        platform_exit(1);
    }
    g_game->menu->fullscreen = fullscreen;
    g_game->menu->screen = open_title_window(fullscreen);
}

// The picture with the best scores written into its sky: a copy, so that the picture itself
// stays as loaded for the next time the title shows.
owned_surface picture_with_scores(SDL_Surface *image, int scale, const score_table &best) {
    owned_surface copy(SDL_ConvertSurface(image, image->format, SDL_SWSURFACE));
    if (!copy) {
        std::fprintf(stderr, "cirkulon: out of memory for the title picture: %s\n", SDL_GetError());
        platform_exit(1);
    }
    title_scores_draw(copy.get(), scale, best);
    return copy;
}

void draw(SDL_Surface *screen, const shown_picture &shown) {
    // The blit may clip the rectangle: each drawing places the picture anew.
    SDL_Rect where = shown.where;
    if (SDL_BlitSurface(shown.surface, nullptr, screen, &where) != 0) {
        std::printf("ERROR in SDL_BlitSurface\n");
    }
    SDL_UpdateRects(screen, 1, &where);
    SDL_Flip(screen);
}

} // namespace

SDL_Surface *menu_scale_picture(SDL_Surface *picture, int width, int height) {
    // Both in one 32-bit layout, so that a palette or any depth reads the same way.
    constexpr Uint32 kRed = 0x00ff0000;
    constexpr Uint32 kGreen = 0x0000ff00;
    constexpr Uint32 kBlue = 0x000000ff;
    SDL_Surface *source =
        SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, 32, kRed, kGreen, kBlue, 0);
    SDL_Surface *scaled =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, kRed, kGreen, kBlue, 0);
    if (source == nullptr || scaled == nullptr ||
        SDL_BlitSurface(picture, nullptr, source, nullptr) != 0) {
        SDL_FreeSurface(source);
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    SDL_LockSurface(source);
    SDL_LockSurface(scaled);
    const auto *in = static_cast<const std::uint8_t *>(source->pixels);
    auto *out = static_cast<std::uint8_t *>(scaled->pixels);
    for (int y = 0; y < height; ++y) {
        const sample down = sample_at(y, height, picture->h);
        for (int x = 0; x < width; ++x) {
            const sample across = sample_at(x, width, picture->w);
            for (int channel = 0; channel < 4; ++channel) {
                const double value =
                    blend(in, source->pitch, across.first, down.first, across.second, down.second,
                          across.weight, down.weight, channel);
                out[y * scaled->pitch + x * 4 + channel] =
                    static_cast<std::uint8_t>(std::lround(value));
            }
        }
    }
    SDL_UnlockSurface(scaled);
    SDL_UnlockSurface(source);
    SDL_FreeSurface(source);
    return scaled;
}

void menu_create(int fullscreen) {
    menu_init(fullscreen);
    menu &title = *g_game->menu;
    const title_picture picture = title_picture_load(window_fit(title.screen->w, title.screen->h));
    SDL_Surface *image = picture.surface;
    if (image == nullptr) {
        // Nothing to show: the title screen cannot go on.
        std::fprintf(stderr, "Impossible de charger %s: %s\n", kMenuPicture, SDL_GetError());
        platform_exit(1);
    }
    const SDL_Palette *palette = image->format->palette;
    if (palette != nullptr && title.screen->format->palette != nullptr) {
        SDL_SetColors(title.screen, palette->colors, 0, palette->ncolors);
    }
    title.image = image;
    title.image_scale = picture.scale;
}

bool menu_display(const score_table &best, const menu_best_source &later) {
    menu &title = *g_game->menu;
    if (title.screen == nullptr) {
        title.screen = open_title_window(title.fullscreen);
    }
    const window_area fit = window_fit(title.screen->w, title.screen->h);
    owned_surface picture = picture_with_scores(title.image, title.image_scale, best);
    shown_picture shown = fit_picture(picture.get(), title.image_scale, title.screen, fit);
    // Nothing on the title moves: it is drawn now, and again only when the window was exposed
    // or comes back in front, or the best games changed. It waits for each event instead of
    // drawing round and round.
    draw(title.screen, shown);
    bool watching = static_cast<bool>(later.may_change);
    SDL_Event event = g_game->event;
    for (;;) {
        if (watching && !later.may_change()) {
            watching = false;
            owned_surface fresh = picture_with_scores(title.image, title.image_scale, later.read());
            shown = fit_picture(fresh.get(), title.image_scale, title.screen, fit);
            picture = std::move(fresh);
            draw(title.screen, shown);
        }
        if (watching) {
            platform_wait_for_events(kBestLookMs);
            if (platform_poll_event(&event) == 0) {
                continue;
            }
        } else if (platform_wait_event(&event) == 0) {
            return false; // no event can come any more: as if the window closed
        }
        const choice chosen = handle_event(event, fit);
        if (chosen == choice::quit) {
            return false;
        }
        if (chosen == choice::start) {
            sound_play(sound_id::start);
            title.screen = nullptr; // play's window takes its place
            return true;
        }
        if (platform_take_redraw()) {
            draw(title.screen, shown);
        }
    }
}

} // namespace cirkulon
