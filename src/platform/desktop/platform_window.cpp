// platform_window.cpp: the window on the desktop: SDL 1.2's video modes over X11, its blits and
// BMP loader, and Xlib's word that the display went away.
#include "platform/platform_window.hpp"

#include "platform/desktop/window_icon.hpp"
#include "platform/platform.hpp"
#include "platform/platform_env.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace cirkulon {

namespace {

constexpr int kTitleBitsPerPixel = 16;
constexpr Uint32 kTitleFlags = SDL_SWSURFACE;
constexpr int kPlayBitsPerPixel = 32;
constexpr Uint32 kPlayFlags = SDL_OPENGL | SDL_HWSURFACE | SDL_ASYNCBLIT;
constexpr const char *kWindowCaption = "Cirkulon by Talmer & Vesk'";

// The layout of our pictures, as SDL names it.
constexpr int kPictureBitsPerPixel = 32;
constexpr Uint32 kRedMask = 0x00ff0000;
constexpr Uint32 kGreenMask = 0x0000ff00;
constexpr Uint32 kBlueMask = 0x000000ff;

struct surface_release {
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
using owned_surface = std::unique_ptr<SDL_Surface, surface_release>;

// The player's window, chosen before anything opens. The title screen and play open the same
// window, each from its own start-up, so the choice and the size it came to wait here, next to
// the one function that opens windows.
window_choice chosen_window;
bool window_planned = false;
window_area planned_window{0, 0, kPictureWidth, kPictureHeight};

// The window's size, worked out when the first one opens: the desktop's resolution can only be
// read before a video mode is set, and play opens at the title's size. A caller's full screen
// with no choice made means the desktop's resolution.
window_area window_to_open(bool full_screen) {
    if (window_planned) {
        return planned_window;
    }
    window_choice choice = chosen_window;
    if (full_screen && choice.mode == window_mode::window) {
        choice.mode = window_mode::full_screen;
    }
    int desktop_width = kPictureWidth;
    int desktop_height = kPictureHeight;
    if (const SDL_VideoInfo *info = SDL_GetVideoInfo();
        info != nullptr && info->current_w > 0 && info->current_h > 0) {
        desktop_width = info->current_w;
        desktop_height = info->current_h;
    }
    planned_window = window_size(choice, desktop_width, desktop_height);
    window_planned = true;
    return planned_window;
}

// Full screen at the desktop's resolution needs no other video mode, and the classic SDL 1.2
// would still switch to "the nearest one" through XFree86-VidMode, which may fail or outlive a
// crash: it is told not to. The player's own setting wins; the old way keeps the switch.
void keep_the_video_mode() {
    if (chosen_window.mode != window_mode::nearest_mode) {
        platform_env_default("SDL_VIDEO_X11_VIDMODE", "0");
    }
}

// The task bar's picture of the window, given before the first mode is set as SDL 1.2 wants.
// The classic SDL takes the shape from the mask; sdl12-compat reads the alpha as well.
void set_window_icon() {
    static SDL_Surface *icon = nullptr;
    static std::array<Uint8, kWindowIconSize * kWindowIconSize / 8> mask{};
    if (icon == nullptr) {
        icon = SDL_CreateRGBSurfaceFrom(const_cast<Uint32 *>(kWindowIconPixels.data()),
                                        kWindowIconSize, kWindowIconSize, 32, kWindowIconSize * 4,
                                        0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000);
        for (std::size_t i = 0; i < kWindowIconPixels.size(); ++i) {
            if ((kWindowIconPixels[i] >> 24) >= 0x80) {
                mask[i / 8] = static_cast<Uint8>(mask[i / 8] | (0x80 >> (i % 8)));
            }
        }
    }
    if (icon != nullptr) {
        SDL_WM_SetIcon(icon, mask.data());
    }
}

// The window's class, which task bars match with the desktop entry's StartupWMClass to show the
// game's icon. SDL would take the program's file name, which a package or a build may change;
// both SDL 1.2s read this variable. The player's own setting wins.
constexpr const char *kWindowClass = "cirkulon";

void name_the_window_class() {
    platform_env_default("SDL_VIDEO_X11_WMCLASS", kWindowClass);
}

// SDL 1.2 needs OpenGL through X11; left to itself with no display it falls back to a text
// console driver that cannot give an OpenGL window. A driver the user chose is kept.
void prefer_x11_video() {
    platform_env_default("SDL_VIDEODRIVER", "x11");
}

// sdl12-compat draws even a plain surface like the title's through one of SDL 2's renderers, and
// SDL 2 picks OpenGL first, for the renderer and for the window's framebuffer. Without an OpenGL
// driver that ends the game before the title shows. Its software renderer, with no texture
// framebuffer, shows the title to the pixel as OpenGL does, and without OpenGL, as the classic
// SDL 1.2 does. A choice the user made is kept; the classic SDL reads neither variable.
void draw_the_title_without_opengl() {
    platform_env_default("SDL_RENDER_DRIVER", "software");
    platform_env_default("SDL_FRAMEBUFFER_ACCELERATION", "0");
}

// True while SDL switches the window's mode. When the X server refuses the OpenGL context, as it
// does once Mesa finds no driver to draw with, Xlib ends the process from inside SDL_SetVideoMode
// with status 1 and its own message, on the classic SDL 1.2 and on sdl12-compat alike; the game's
// word comes from an exit handler. The flag is the one thing that handler reads, and it is
// needed before the title's window exists, so it stays here rather than in a record.
bool switching_mode = false;

constexpr const char *kNoOpenGlHint =
    "cirkulon: the window could not get OpenGL, which the game draws with: it needs an OpenGL "
    "driver (on Debian, the package libgl1-mesa-dri) and an X server with GLX.\n";

void hint_when_ended_switching_mode() {
    if (switching_mode) {
        std::fputs(kNoOpenGlHint, stderr);
    }
}

// Switches the mode with the hint ready for an end inside SDL.
SDL_Surface *switch_mode(const window_area &size, int bits_per_pixel, Uint32 flags) {
    static const bool hint_registered = std::atexit(hint_when_ended_switching_mode) == 0;
    static_cast<void>(hint_registered);
    switching_mode = true;
    SDL_Surface *screen = SDL_SetVideoMode(size.width, size.height, bits_per_pixel, flags);
    switching_mode = false;
    return screen;
}

// The status of a game whose display went away.
constexpr int kDisplayLostStatus = 1;

void (*g_display_last_words)() = nullptr;

// Xlib's word that the connection to the display is gone. It must not return (Xlib would end
// the process through exit()), and nothing after it may touch the display: the game's own
// last words, one line, and _exit.
int display_lost(Display * /*display*/) {
    if (g_display_last_words != nullptr) {
        g_display_last_words();
    }
    static constexpr char kWords[] = "cirkulon: the connection to the display was lost\n";
    static_cast<void>(write(STDERR_FILENO, kWords, sizeof kWords - 1));
    _exit(kDisplayLostStatus);
}

// Once a window's video mode is set, a lost display ends the game as above. After SDL's video
// set-up, which puts a handler of its own in place (the classic SDL 1.2's ends in exit());
// sdl12-compat's SDL 2 tells the same X11 display.
void watch_the_display() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11) {
        XSetIOErrorHandler(display_lost);
    }
}

// Our picture as SDL's surface, without a copy: valid while the picture stays as it is.
owned_surface surface_of(const rgb_picture &picture) {
    // SDL only reads a source surface's pixels, whatever its signature says.
    void *pixels = const_cast<std::uint32_t *>(picture.pixels.data());
    return owned_surface(
        SDL_CreateRGBSurfaceFrom(pixels, picture.width, picture.height, kPictureBitsPerPixel,
                                 picture.width * static_cast<int>(sizeof(std::uint32_t)), kRedMask,
                                 kGreenMask, kBlueMask, 0));
}

} // namespace

picture_loading platform_load_bmp(const std::string &path) {
    picture_loading loading;
    SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        loading.error = SDL_GetError();
        return loading;
    }
    loading.opened = true;
    const owned_surface loaded(SDL_LoadBMP_RW(file, 1));
    if (!loaded) {
        loading.error = SDL_GetError();
        return loading;
    }
    // Copied by SDL's own blit into our layout, as it would copy the picture onto the screen:
    // whatever the file's depth, the colours are the ones a blit of the file would show.
    rgb_picture picture{loaded->w, loaded->h,
                        std::vector<std::uint32_t>(static_cast<std::size_t>(loaded->w) *
                                                   static_cast<std::size_t>(loaded->h))};
    const owned_surface ours = surface_of(picture);
    if (!ours || SDL_BlitSurface(loaded.get(), nullptr, ours.get(), nullptr) != 0) {
        loading.error = SDL_GetError();
        return loading;
    }
    loading.picture = std::move(picture);
    return loading;
}

void platform_window_choose(const window_choice &choice) {
    chosen_window = choice;
    window_planned = false;
}

window_area platform_window_open(window_use use, bool full_screen) {
    const int bits_per_pixel = use == window_use::play ? kPlayBitsPerPixel : kTitleBitsPerPixel;
    const Uint32 flags =
        (use == window_use::play ? kPlayFlags : kTitleFlags) | (full_screen ? SDL_FULLSCREEN : 0);
    prefer_x11_video();
    draw_the_title_without_opengl();
    keep_the_video_mode();
    name_the_window_class();
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        // Going on would crash in the next SDL call: there is no video device. SDL's own
        // words name no remedy, so the second line says what the player can do.
        std::printf("SDL_Init: %s\n", SDL_GetError());
        std::fputs("cirkulon: no display: start the game from a graphical session, or set "
                   "DISPLAY to a running X server\n",
                   stderr);
        platform_exit(1);
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    set_window_icon();
    SDL_Surface *screen = switch_mode(window_to_open(full_screen), bits_per_pixel, flags);
    if (screen == nullptr) {
        std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
        if (use == window_use::play) {
            std::fputs(kNoOpenGlHint, stderr);
        }
        SDL_Quit();
        platform_exit(1);
    }
    static const bool quit_registered = std::atexit(SDL_Quit) == 0;
    static_cast<void>(quit_registered);
    SDL_WM_SetCaption(kWindowCaption, "");
    platform_window_made();
    watch_the_display();
    return {0, 0, screen->w, screen->h};
}

void platform_window_clear() {
    SDL_Surface *screen = SDL_GetVideoSurface();
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
}

void platform_window_show(const rgb_picture &picture, int x, int y) {
    SDL_Surface *screen = SDL_GetVideoSurface();
    const owned_surface shown = surface_of(picture);
    // The blit clips the rectangle to the window: what was drawn is what is updated.
    SDL_Rect where{static_cast<Sint16>(x), static_cast<Sint16>(y),
                   static_cast<Uint16>(picture.width), static_cast<Uint16>(picture.height)};
    if (!shown || SDL_BlitSurface(shown.get(), nullptr, screen, &where) != 0) {
        std::printf("ERROR in SDL_BlitSurface\n");
    }
    SDL_UpdateRects(screen, 1, &where);
    SDL_Flip(screen);
}

void platform_window_swap() {
    SDL_GL_SwapBuffers();
}

bool platform_window_resized() {
    return false; // the window is opened at the size chosen, and stays at it
}

void platform_key_repeat(int delay_ms, int interval_ms) {
    SDL_EnableKeyRepeat(delay_ms, interval_ms);
}

void platform_on_display_lost(void (*last_words)()) {
    g_display_last_words = last_words;
}

} // namespace cirkulon
