// video_mode_log.cpp: a preloaded shim that writes down every video mode the game asks SDL for.
//
// Loaded with LD_PRELOAD, it stands in front of SDL's own SDL_SetVideoMode, appends one line
// "WIDTH HEIGHT BPP FLAGS" (FLAGS in hexadecimal) to the file named by CIRKULON_VIDEO_MODE_LOG,
// then hands the call on unchanged. What the game asked for is then known whatever the SDL
// underneath (the classic SDL 1.2 or sdl12-compat) made of it on the screen.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using set_video_mode_fn = SDL_Surface *(*)(int, int, int, Uint32);

void log_request(int width, int height, int bits_per_pixel, Uint32 flags) {
    const char *path = std::getenv("CIRKULON_VIDEO_MODE_LOG");
    if (path == nullptr || *path == '\0') {
        return;
    }
    // Opened for each call and closed at once: the game may exit from anywhere afterwards.
    std::FILE *log = std::fopen(path, "a");
    if (log == nullptr) {
        return;
    }
    std::fprintf(log, "%d %d %d %#x\n", width, height, bits_per_pixel,
                 static_cast<unsigned>(flags));
    std::fclose(log);
}

} // namespace

extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    static const auto next =
        reinterpret_cast<set_video_mode_fn>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
    log_request(width, height, bpp, flags);
    if (next == nullptr) {
        SDL_SetError("video_mode_log: no SDL_SetVideoMode after the shim");
        return nullptr;
    }
    return next(width, height, bpp, flags);
}
