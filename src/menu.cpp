// menu.cpp: the title screen: one event a pass, and the picture redrawn every pass.
#include "menu.hpp"

#include "game.hpp"
#include "graphic.hpp"
#include "platform.hpp"

#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include <unistd.h>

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

// Returns true when the event starts play; quitting ends the program here.
bool handle_event(const SDL_Event &event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            platform_exit(0);
        }
        return false;
    case SDL_KEYUP:
        // Play starts when SPACE comes up, not while it is held.
        return event.key.keysym.sym == SDLK_SPACE;
    case SDL_MOUSEBUTTONDOWN: {
        const SDL_MouseButtonEvent &press = event.button;
        const bool starts =
            press.button == SDL_BUTTON_LEFT && contains(kStartArea, press.x, press.y);
        if (contains(kQuitArea, press.x, press.y)) {
            platform_exit(0);
        }
        return starts;
    }
    case SDL_QUIT:
        platform_exit(0);
    default:
        return false;
    }
}

// Loads the picture from the working directory, as the game always has, and when it is not
// there from beside the game's own executable, so the built game starts from any directory.
// When neither has it, the error is the working directory's, which names the picture.
SDL_Surface *load_title_picture() {
    SDL_RWops *file = SDL_RWFromFile(kMenuPicture, "rb");
    if (file != nullptr) {
        return SDL_LoadBMP_RW(file, 1);
    }
    const std::string not_here = SDL_GetError();
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0) {
        std::string beside(executable, static_cast<std::size_t>(length));
        beside.replace(beside.rfind('/') + 1, std::string::npos, kMenuPicture);
        file = SDL_RWFromFile(beside.c_str(), "rb");
    }
    if (file == nullptr) {
        SDL_SetError("%s", not_here.c_str());
        return nullptr;
    }
    return SDL_LoadBMP_RW(file, 1);
}

} // namespace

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

void menu_create(int fullscreen) {
    menu_init(fullscreen);
    menu &title = *g_game->menu;
    SDL_Surface *image = load_title_picture();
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

void menu_display() {
    menu &title = *g_game->menu;
    bool started = false;
    SDL_Rect where{0, 0, static_cast<Uint16>(title.image->w), static_cast<Uint16>(title.image->h)};
    SDL_Event event = g_game->event;
    // Tested only here, so the pass that starts play still draws the picture once more.
    while (!started) {
        if (platform_poll_event(&event) != 0) {
            started = handle_event(event);
        }
        if (SDL_BlitSurface(title.image, nullptr, title.screen, &where) != 0) {
            std::printf("ERROR in SDL_BlitSurface\n");
        }
        SDL_UpdateRects(title.screen, 1, &where);
        SDL_Flip(title.screen);
    }
}

} // namespace cirkulon
