// menu.cpp: the title screen: one event a pass, and the picture redrawn every pass.
#include "menu.hpp"

#include "game.hpp"
#include "graphic.hpp"
#include "platform.hpp"

#include <cstdio>
#include <new>

namespace cirkulon {

namespace {

constexpr int kTitleBitsPerPixel = 16;

// Window pixels from the top-left corner, both bounds included.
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

enum class choice { none, start, quit };

// What the event chooses: play, the way out, or nothing yet.
choice handle_event(const SDL_Event &event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        return event.key.keysym.sym == SDLK_ESCAPE ? choice::quit : choice::none;
    case SDL_KEYUP:
        // Play starts when SPACE comes up, not while it is held.
        return event.key.keysym.sym == SDLK_SPACE ? choice::start : choice::none;
    case SDL_MOUSEBUTTONDOWN: {
        const SDL_MouseButtonEvent &press = event.button;
        if (contains(kQuitArea, press.x, press.y)) {
            return choice::quit;
        }
        const bool starts =
            press.button == SDL_BUTTON_LEFT && contains(kStartArea, press.x, press.y);
        return starts ? choice::start : choice::none;
    }
    case SDL_QUIT:
        return choice::quit;
    default:
        return choice::none;
    }
}

// Creates the record and sets the plain 16-bit video mode, in a window unless fullscreen.
void menu_init(int fullscreen) {
    g_game->menu = new (std::nothrow) menu{};
    if (g_game->menu == nullptr) {
        std::fprintf(stderr, "cirkulon: out of memory for the title screen\n");
        platform_exit(1);
    }
    // A player who asks for the full screen gets it from the first picture on, not only in play.
    const Uint32 flags = SDL_SWSURFACE | (fullscreen != 0 ? SDL_FULLSCREEN : 0);
    g_game->menu->screen = graphic_open_window(kTitleBitsPerPixel, flags);
}

} // namespace

void menu_create(int fullscreen) {
    menu_init(fullscreen);
    menu &title = *g_game->menu;
    SDL_Surface *image = SDL_LoadBMP_RW(SDL_RWFromFile(kMenuPicture, "rb"), 1);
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
}

bool menu_display() {
    menu &title = *g_game->menu;
    choice chosen = choice::none;
    SDL_Rect where{0, 0, static_cast<Uint16>(title.image->w), static_cast<Uint16>(title.image->h)};
    SDL_Event event = g_game->event;
    // Tested only here, so the pass that starts play still draws the picture once more; a way
    // out leaves at once, as the window goes.
    while (chosen != choice::start) {
        if (platform_poll_event(&event) != 0) {
            chosen = handle_event(event);
            if (chosen == choice::quit) {
                return false;
            }
        }
        if (SDL_BlitSurface(title.image, nullptr, title.screen, &where) != 0) {
            std::printf("ERROR in SDL_BlitSurface\n");
        }
        SDL_UpdateRects(title.screen, 1, &where);
        SDL_Flip(title.screen);
    }
    return true;
}

} // namespace cirkulon
