// frame_bench.cpp: a frame's cost on a display, the game's drawing against the literal one.
#include "standing_field.hpp"

#include "literal_frame.hpp"
#include "platform/platform_window.hpp"
#include "platform/window.hpp"
#include "play/runner.hpp"
#include "record/replay.hpp"
#include "record/timeline.hpp"
#include "render/field_display.hpp"
#include "render/graphic.hpp"
#include "render/renderer.hpp"
#include "render/shader_renderer.hpp"
#include "rules/bricker.hpp"
#include "rules/game.hpp"
#include "rules/map.hpp"
#include "rules/player.hpp"
#include "rules/roller.hpp"

#include <GL/gl.h>
#include <SDL.h>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

// Every allocation of the process, by malloc, calloc, realloc or operator new, is counted on its
// way to glibc's allocator, whatever library makes it. While a census runs, the caller's address
// is noted too, so that each allocation can be put down to the library it came from.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
}

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_census{false};
constexpr std::size_t kCallerSlots = std::size_t{1} << 14;
std::atomic<std::uintptr_t> g_callers[kCallerSlots];
std::atomic<long> g_caller_counts[kCallerSlots];

void note_allocation(void *caller) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!g_census.load(std::memory_order_relaxed)) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    std::size_t slot = (address * 0x9E3779B97F4A7C15u) >> 50; // 14 bits of a Fibonacci hash
    for (std::size_t probe = 0; probe < kCallerSlots; ++probe) {
        std::uintptr_t seen = g_callers[slot].load(std::memory_order_relaxed);
        if (seen == 0 && g_callers[slot].compare_exchange_strong(seen, address)) {
            seen = address;
        }
        if (seen == address) {
            g_caller_counts[slot].fetch_add(1, std::memory_order_relaxed);
            return;
        }
        slot = (slot + 1) % kCallerSlots;
    }
}

void *new_block(std::size_t size) {
    void *block = __libc_malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

} // namespace

extern "C" void *malloc(std::size_t size) {
    note_allocation(__builtin_return_address(0));
    return __libc_malloc(size);
}
extern "C" void *calloc(std::size_t count, std::size_t size) {
    note_allocation(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *block, std::size_t size) {
    note_allocation(__builtin_return_address(0));
    return __libc_realloc(block, size);
}
// The blocks come from glibc's malloc, so the standard delete, which calls free, releases them.
void *operator new(std::size_t size) {
    note_allocation(__builtin_return_address(0));
    return new_block(size);
}
void *operator new[](std::size_t size) {
    note_allocation(__builtin_return_address(0));
    return new_block(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    note_allocation(__builtin_return_address(0));
    return __libc_malloc(size == 0 ? 1 : size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    note_allocation(__builtin_return_address(0));
    return __libc_malloc(size == 0 ? 1 : size);
}

namespace {

using namespace cirkulon;
using bench_clock = std::chrono::steady_clock;

// The floor: a frame that clears and shows, with nothing drawn.
void empty_frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    SDL_GL_SwapBuffers();
}

// The game's frame by the shader renderer, set up beside the classic in the same window.
void shader_display() {
    renderer_use(renderer_kind::shader);
    renderer_display();
    renderer_use(renderer_kind::classic);
}

// One frame and the wait for the renderer to finish it, in milliseconds.
double timed_frame(const std::function<void()> &draw) {
    const auto start = bench_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct figures {
    double median_ms;
    double mallocs_per_frame;
};

// The frames of each drawing, taken in turns of a block each, so that a change of load on the
// machine falls on all of them alike.
std::vector<figures> compare(const std::vector<std::function<void()>> &draws, int frames) {
    constexpr int kBlock = 25;
    for (const auto &draw : draws) {
        for (int i = 0; i < 10; ++i) {
            timed_frame(draw); // the driver warms up and the spheres are recorded
        }
    }
    std::vector<std::vector<double>> times(draws.size());
    std::vector<long> allocations(draws.size(), 0);
    for (int done = 0; done < frames; done += kBlock) {
        for (std::size_t d = 0; d < draws.size(); ++d) {
            const long before = g_allocations.load();
            for (int i = 0; i < kBlock; ++i) {
                times[d].push_back(timed_frame(draws[d]));
            }
            allocations[d] += g_allocations.load() - before;
        }
    }
    std::vector<figures> result;
    for (std::size_t d = 0; d < draws.size(); ++d) {
        result.push_back({median(times[d]), static_cast<double>(allocations[d]) /
                                                static_cast<double>(times[d].size())});
    }
    return result;
}

// The allocations of a few frames of each drawing, per frame, by the library that made them;
// the game's own code (and this program's) is linked into the program itself.
void allocation_census(const std::vector<std::pair<const char *, std::function<void()>>> &draws,
                       int frames) {
    Dl_info self{};
    dladdr(reinterpret_cast<void *>(&allocation_census), &self);
    std::map<std::string, std::vector<double>> by_library;
    for (std::size_t d = 0; d < draws.size(); ++d) {
        for (int i = 0; i < 5; ++i) {
            timed_frame(draws[d].second);
        }
        for (std::size_t slot = 0; slot < kCallerSlots; ++slot) {
            g_callers[slot].store(0);
            g_caller_counts[slot].store(0);
        }
        g_census.store(true);
        for (int i = 0; i < frames; ++i) {
            timed_frame(draws[d].second);
        }
        g_census.store(false);
        for (std::size_t slot = 0; slot < kCallerSlots; ++slot) {
            const std::uintptr_t caller = g_callers[slot].load();
            if (caller == 0) {
                continue;
            }
            Dl_info where{};
            std::string library = "(unknown)";
            if (dladdr(reinterpret_cast<void *>(caller), &where) != 0 &&
                where.dli_fname != nullptr) {
                library = where.dli_fbase == self.dli_fbase ? std::string("the game")
                                                            : std::string(where.dli_fname);
                library = library.substr(library.find_last_of('/') + 1);
            }
            auto &counts = by_library[library];
            counts.resize(draws.size(), 0.0);
            counts[d] += static_cast<double>(g_caller_counts[slot].load()) / frames;
        }
    }
    std::printf("\n%-24s", "allocations per frame");
    for (const auto &draw : draws) {
        std::printf(" %14s", draw.first);
    }
    std::printf("\n");
    for (const auto &[library, counts] : by_library) {
        std::printf("%-24s", library.c_str());
        for (std::size_t d = 0; d < draws.size(); ++d) {
            std::printf(" %14.1f", d < counts.size() ? counts[d] : 0.0);
        }
        std::printf("\n");
    }
}

// Resident set size in kB, from the kernel's page count.
long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (static_cast<long>(sysconf(_SC_PAGESIZE)) / 1024);
}

// The game's frame drawn again and again, the memory read after the first 1, 10, 100 and 1000
// frames (the driver settles in) and then every tenth of the way.
void soak(int frames) {
    std::printf("resident memory over %d frames of the game's drawing, %d ball(s), 151 bricks\n",
                frames, g_game->map->ball_count);
    std::printf("%10s %12s %14s %10s\n", "frame", "rss_kB", "heap_in_use_B", "ms/frame");
    const int tenth = std::max(1, frames / 10);
    auto since = bench_clock::now();
    int last = 0;
    for (int frame = 0; frame <= frames; ++frame) {
        if (frame == 0 || frame == 1 || frame == 10 || frame == 100 || frame == 1000 ||
            frame % tenth == 0) {
            const double ms =
                frame == 0 ? 0.0
                           : std::chrono::duration<double, std::milli>(bench_clock::now() - since)
                                     .count() /
                                 (frame - last);
            std::printf("%10d %12ld %14zu %10.3f\n", frame, resident_kb(), mallinfo2().uordblks,
                        ms);
            std::fflush(stdout);
            since = bench_clock::now();
            last = frame;
        }
        if (frame < frames) {
            graphic_display();
        }
    }
}

// The field a recording ends with, replayed through the game's logic in this window.
bool replay_recording(const std::string &path) {
    timeline_file script;
    if (timeline_open(path, {}, script)) {
        std::fprintf(stderr, "frame bench: cannot read the recording %s\n", path.c_str());
        return false;
    }
    runner play;
    const replay_result result =
        replay_run(script, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, play);
    return result.outcome == replay_outcome::ended || result.outcome == replay_outcome::finished;
}

// Both buffers of the whole window after a frame, to compare two drawings of one field.
std::vector<std::uint32_t> whole_window() {
    const SDL_Surface &screen = *SDL_GetVideoSurface();
    const auto pixels = static_cast<std::size_t>(screen.w) * static_cast<std::size_t>(screen.h);
    std::vector<std::uint32_t> both(pixels * 2);
    glFinish();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, screen.w, screen.h, GL_RGBA, GL_UNSIGNED_BYTE, both.data());
    glReadPixels(0, 0, screen.w, screen.h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 both.data() + pixels);
    return both;
}

// The frame that a recording ends with, every ball drawn against the balls out of view
// skipped: both times, and whether the two leave the same pixels.
void recording_frames(const std::string &path, int frames) {
    if (!replay_recording(path)) {
        return;
    }
    int far = 0;
    for (const roller *ball = g_game->map->rollers; ball != nullptr; ball = ball->next) {
        far += ball->r > 100.0f ? 1 : 0;
    }
    // The field alone, drawn twice so that the light stands where the frame before put it.
    for (int i = 0; i < 2; ++i) {
        graphic_prepare_display();
        literal::draw_every_ball();
        bricker_display();
    }
    const std::vector<std::uint32_t> all = whole_window();
    graphic_prepare_display();
    map_display();
    const std::vector<std::uint32_t> skipped = whole_window();
    const std::vector<figures> f =
        compare({literal::draw_frame_with_every_ball, graphic_display, shader_display}, frames);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("recording %-22s %5d balls (%4d beyond r 100)  every ball %8.3f ms  skipping "
                "%8.3f ms  ratio %5.3f  pixels %s  shader %8.3f ms  shader/skipping %5.3f\n",
                name.c_str(), g_game->map->ball_count, far, f[0].median_ms, f[1].median_ms,
                f[1].median_ms / f[0].median_ms, all == skipped ? "same" : "DIFFER", f[2].median_ms,
                f[2].median_ms / f[1].median_ms);
    std::fflush(stdout);
}

int parse_count(const char *text, const char *what) {
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 100000000) {
        std::fprintf(stderr, "frame bench: %s must be a positive count, not \"%s\"\n", what, text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char **argv) {
    int frames = 300;
    int soak_frames = 0;
    int soak_balls = 1;
    int scale = 1;
    bool scenes_only = false; // the table of scenes alone
    std::vector<std::string> recordings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            frames = parse_count(argv[++i], "--frames");
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::min(parse_count(argv[++i], "--scale"), kLargestScale);
        } else if (arg == "--scenes") {
            scenes_only = true;
        } else if (arg == "--recording" && i + 1 < argc) {
            recordings.emplace_back(argv[++i]);
        } else if (arg == "--soak" && i + 1 < argc) {
            soak_frames = parse_count(argv[++i], "--soak");
        } else if (arg == "--balls" && i + 1 < argc) {
            soak_balls = std::min(parse_count(argv[++i], "--balls"), kBallLimit);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--scale N] [--frames N] [--scenes | --recording FILE...] | "
                         "--soak N [--balls N]\n",
                         argv[0]);
            return 2;
        }
    }

    platform_window_choose({kPictureWidth * scale, kPictureHeight * scale, window_mode::window});
    game_init();
    graphic_create(0);
    bench::build_scene_field();
    std::string why;
    if (!shader_renderer_create(why)) {
        std::fprintf(stderr, "frame bench: no shader renderer: %s\n", why.c_str());
        return 1;
    }
    renderer_use(renderer_kind::classic);
    std::printf("renderer: %s, %s; window %dx%d\n",
                reinterpret_cast<const char *>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char *>(glGetString(GL_VERSION)), SDL_GetVideoSurface()->w,
                SDL_GetVideoSurface()->h);

    if (!recordings.empty()) {
        for (const std::string &path : recordings) {
            recording_frames(path, frames);
        }
        return 0;
    }

    if (soak_frames > 0) {
        bench::set_ball_scene(soak_balls);
        soak(soak_frames);
        return 0;
    }

    std::printf("%d frames of each drawing per scene, in turns; medians\n\n", frames);
    std::printf("%-11s %8s %8s %8s %7s %8s %7s   %8s %8s %8s %8s\n", "", "ms", "", "", "", "", "",
                "allocs", "", "", "");
    std::printf("%-11s %8s %8s %8s %7s %8s %7s   %8s %8s %8s %8s\n", "scene", "empty", "game",
                "literal", "ratio", "shader", "sh/game", "empty", "game", "literal", "shader");
    for (const int balls : {1, 1024, 4096}) {
        bench::set_ball_scene(balls);
        const std::vector<figures> f =
            compare({empty_frame, graphic_display, literal::draw_frame, shader_display}, frames);
        const std::string scene = std::to_string(balls) + (balls == 1 ? " ball" : " balls");
        std::printf("%-11s %8.3f %8.3f %8.3f %7.3f %8.3f %7.3f   %8.1f %8.1f %8.1f %8.1f\n",
                    scene.c_str(), f[0].median_ms, f[1].median_ms, f[2].median_ms,
                    f[1].median_ms / f[2].median_ms, f[3].median_ms,
                    f[3].median_ms / f[1].median_ms, f[0].mallocs_per_frame, f[1].mallocs_per_frame,
                    f[2].mallocs_per_frame, f[3].mallocs_per_frame);
        std::fflush(stdout);
    }
    if (scenes_only) {
        return 0;
    }
    std::printf("\nevery scene has the 151 starting bricks, standing. empty: clear and swap only.\n"
                "ratio: game / literal, in the same run. shader: the game's frame by the shader\n"
                "renderer; sh/game: shader / game, in the same run. allocs: allocations of the "
                "whole process\n"
                "per frame (malloc, calloc, realloc, new), the driver's included.\n");

    bench::set_ball_scene(1024);
    std::printf("\n1024 balls, 151 bricks:");
    allocation_census(
        {{"empty", empty_frame}, {"game", graphic_display}, {"literal", literal::draw_frame}}, 50);

    // Where the game's frame goes: the same frame with every polygon culled after its vertices
    // are worked out, so that no triangle is set up or filled; and a frame in which the spheres
    // are drawn but no pixel is (a scissor box of nothing), which keeps the triangle set-up.
    const auto culled = [](const std::function<void()> &draw) {
        return [draw] {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT_AND_BACK);
            draw();
            glDisable(GL_CULL_FACE);
        };
    };
    const auto scissored = [](const std::function<void()> &draw) {
        return [draw] {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 0, 0);
            draw();
            glDisable(GL_SCISSOR_TEST);
        };
    };
    const std::vector<figures> parts =
        compare({graphic_display, scissored(graphic_display), culled(graphic_display),
                 literal::draw_frame, culled(literal::draw_frame)},
                frames);
    std::printf("\nwhere the time of a frame goes, 1024 balls, medians in ms:\n"
                "%-44s %8.3f\n%-44s %8.3f\n%-44s %8.3f\n%-44s %8.3f\n%-44s %8.3f\n",
                "game: whole frame", parts[0].median_ms, "game: no pixel written (scissor)",
                parts[1].median_ms, "game: every polygon culled", parts[2].median_ms,
                "literal: whole frame", parts[3].median_ms, "literal: every polygon culled",
                parts[4].median_ms);
    return 0;
}
