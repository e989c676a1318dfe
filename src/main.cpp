// main.cpp: the command line, start-up, then the endless loop of one logic pass and one frame.
#include "game.hpp"
#include "graphic.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "recorder.hpp"
#include "replay.hpp"
#include "timeline.hpp"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#ifndef CIRKULON_VERSION
#define CIRKULON_VERSION "unknown"
#endif

namespace {

using namespace cirkulon;

// While paused, the frame does not change: drawing it at this pace is enough.
constexpr Uint32 kPausedFrameMs = 10;

// The launcher starts the game in its data directory and says where the player was.
std::string from_caller(const std::string &path) {
    const char *caller = std::getenv("CIRKULON_CALLER_DIR");
    if (path.empty() || path.front() == '/' || caller == nullptr || *caller == '\0') {
        return path;
    }
    return std::string(caller) + "/" + path;
}

int g_record_fd = -1;
std::string g_record_path;      // as the player gave it, for messages
bool g_record_replaces = false; // the file was there before: quitting early leaves it be
bool g_recording_begun = false;

// The score line, once play has begun: there is no score before the field exists.
void print_summary() {
    if (g_game != nullptr && g_game->map != nullptr) {
        std::printf("%s\n", game_summary().c_str());
        std::fflush(stdout);
    }
}

// When play ends the player learns the score; quitting from the title screen says nothing,
// and leaves no empty recording behind.
void exit_with_summary(int status) {
    if (status == 0) {
        print_summary();
    }
    if (g_record_fd >= 0 && !g_recording_begun && !g_record_replaces) {
        unlink(from_caller(g_record_path).c_str());
    }
    platform_sdl_hooks().exit(status);
}

void begin_recording() {
    g_recording_begun = true;
    recorder_begin(g_record_fd, g_record_path);
}

[[noreturn]] void play(const options &chosen) {
    if (!chosen.record_path.empty()) {
        std::string error;
        g_record_fd =
            recorder_open(from_caller(chosen.record_path), chosen.force, g_record_replaces, error);
        if (g_record_fd < 0) {
            std::fprintf(stderr, "cirkulon: %s\n", error.c_str());
            std::exit(1);
        }
        g_record_path = chosen.record_path;
    }
    platform_hooks hooks = platform_sdl_hooks();
    hooks.exit = exit_with_summary;
    platform_set_hooks(hooks);
    // The loop never ends by itself: the program exits from inside the input, the title
    // screen or the ball motion.
    game_create(chosen.fullscreen, g_record_fd >= 0 ? begin_recording : nullptr);
    for (;;) {
        game_update();
        graphic_display();
        if (g_game->paused != 0) {
            SDL_Delay(kPausedFrameMs);
        }
    }
}

// Playback: each pass waits for the moment it was played at, measured from the start-up.
Uint32 g_playback_real_start = 0;
std::uint32_t g_playback_recorded_start = 0;

void playback_start() {
    g_playback_recorded_start = replay_next_reading();
    game_start();
    g_playback_real_start = SDL_GetTicks();
}

// The viewer's own keys: Escape or closing the window stops the playback; the rest is ignored.
bool viewer_goes_on() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
            return false;
        }
    }
    return true;
}

bool playback_before_pass() {
    const std::optional<std::uint32_t> due = replay_queued_reading();
    for (;;) {
        if (!viewer_goes_on()) {
            return false;
        }
        if (!due) {
            return true;
        }
        const std::uint32_t recorded = *due - g_playback_recorded_start;
        const std::uint32_t real = SDL_GetTicks() - g_playback_real_start;
        if (real >= recorded) {
            return true;
        }
        SDL_Delay(std::min<std::uint32_t>(recorded - real, kPausedFrameMs));
    }
}

void playback_after_pass(bool show) {
    if (show) {
        graphic_display();
    }
}

int play_back(const options &chosen) {
    std::ifstream file(from_caller(chosen.play_path), std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cirkulon: cannot open %s: %s\n", chosen.play_path.c_str(),
                     std::strerror(errno));
        return kUsageStatus;
    }
    const timeline script = timeline_parse(file);
    if (script.error) {
        std::fprintf(stderr, "line %d: %s\n", script.error->line, script.error->message.c_str());
        return kUsageStatus;
    }
    game_init();
    graphic_create(chosen.fullscreen);
    const replay_result result = replay_run(
        script, {playback_start, playback_before_pass, playback_after_pass, nullptr, nullptr});
    int status = 0;
    if (result.outcome == replay_outcome::mismatch) {
        std::fprintf(stderr, "line %d: %s\n", result.mismatch->line,
                     result.mismatch->message.c_str());
        status = 1;
    } else if (result.outcome != replay_outcome::stopped) {
        print_summary();
    }
    SDL_Quit();
    return status;
}

} // namespace

int main(int argc, char *argv[]) {
    const options_result parsed = options_parse(argc, argv);
    if (parsed.error) {
        std::fprintf(stderr, "%s\n", parsed.error->c_str());
        return kUsageStatus;
    }
    const options &chosen = parsed.chosen;
    if (chosen.help) {
        std::fputs(options_help().c_str(), stdout);
        return 0;
    }
    if (chosen.version) {
        std::printf("cirkulon %s\n", CIRKULON_VERSION);
        return 0;
    }
    graphic_choose_window(chosen.window);
    if (!chosen.play_path.empty()) {
        return play_back(chosen);
    }
    play(chosen);
}
