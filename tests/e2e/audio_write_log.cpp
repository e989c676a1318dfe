// audio_write_log.cpp: a preloaded shim that times each buffer SDL's disk audio driver writes.
//
// Loaded with LD_PRELOAD beside SDL_AUDIODRIVER=disk, it watches the file named by
// SDL_DISKAUDIOFILE: every write to it is flushed at once, so that the file's length is what the
// driver has played, and one line "TICKS OFFSET BYTES" goes to the file named by
// CIRKULON_AUDIO_WRITE_LOG: SDL_GetTicks() as the buffer is written (the clock the game's
// recording holds), where the buffer starts in the file, and its length in bytes. The disk
// driver plays a buffer when it writes it, so a sound's onset is known on the game's own clock,
// to the millisecond, on the classic SDL 1.2 and on sdl12-compat alike (both write through
// stdio's fwrite).

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using fopen_fn = std::FILE *(*)(const char *, const char *);
using fwrite_fn = std::size_t (*)(const void *, std::size_t, std::size_t, std::FILE *);
using ticks_fn = std::uint32_t (*)();

std::FILE *g_audio = nullptr; // the disk driver's file, once opened
long g_offset = 0;            // bytes written to it so far

bool is_audio_file(const char *path) {
    const char *audio = std::getenv("SDL_DISKAUDIOFILE");
    return audio != nullptr && path != nullptr && std::strcmp(path, audio) == 0;
}

std::FILE *watched(std::FILE *file, const char *path) {
    if (file != nullptr && is_audio_file(path)) {
        g_audio = file;
        g_offset = 0;
    }
    return file;
}

void log_write(std::size_t bytes) {
    const char *path = std::getenv("CIRKULON_AUDIO_WRITE_LOG");
    static const auto ticks = reinterpret_cast<ticks_fn>(dlsym(RTLD_DEFAULT, "SDL_GetTicks"));
    static const auto next_fopen = reinterpret_cast<fopen_fn>(dlsym(RTLD_NEXT, "fopen"));
    if (path == nullptr || ticks == nullptr || next_fopen == nullptr) {
        return;
    }
    std::FILE *log = next_fopen(path, "a");
    if (log == nullptr) {
        return;
    }
    std::fprintf(log, "%u %ld %zu\n", ticks(), g_offset, bytes);
    std::fclose(log);
}

} // namespace

// The three stand in for libc's own, which it declares with reserved parameter names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" std::FILE *fopen(const char *path, const char *mode) {
    static const auto next = reinterpret_cast<fopen_fn>(dlsym(RTLD_NEXT, "fopen"));
    return watched(next(path, mode), path);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" std::FILE *fopen64(const char *path, const char *mode) {
    static const auto next = reinterpret_cast<fopen_fn>(dlsym(RTLD_NEXT, "fopen64"));
    return watched(next(path, mode), path);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" std::size_t fwrite(const void *data, std::size_t size, std::size_t count,
                              std::FILE *stream) {
    static const auto next = reinterpret_cast<fwrite_fn>(dlsym(RTLD_NEXT, "fwrite"));
    const std::size_t written = next(data, size, count, stream);
    if (g_audio != nullptr && stream == g_audio) {
        std::fflush(stream);
        log_write(written * size);
        g_offset += static_cast<long>(written * size);
    }
    return written;
}
