// main.cpp: the command line, and the choice of what to run: the game, or a recording's playback.
#include "platform/platform.hpp"
#include "platform/platform_process.hpp"
#include "platform/platform_window.hpp"
#include "programs/options.hpp"
#include "programs/playback.hpp"
#include "programs/session.hpp"
#include "programs/status.hpp"
#include "render/renderer.hpp"
#include "rules/game.hpp"
#include "scores/score_listing.hpp"
#include "scores/score_store.hpp"
#include "sound/sound.hpp"

#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace cirkulon;

// The table that --scores and --play-best read, and nothing else: an empty one with no data
// directory. None, after one line on standard error, when it cannot be read.
std::optional<score_table> read_best(const std::string &directory) {
    const score_reading reading =
        directory.empty() ? score_reading{score_table{}, {}} : score_store_read(directory);
    if (!reading.table) {
        std::fprintf(stderr, "cirkulon: %s\n", reading.fault.c_str());
    }
    return reading.table;
}

int print_scores() {
    const std::string directory = score_store_directory();
    const std::optional<score_table> best = read_best(directory);
    if (!best) {
        return 1;
    }
    std::fputs(score_listing(*best, directory.empty() ? "nowhere" : directory).c_str(), stdout);
    return 0;
}

// Both ways of full screen, at the desktop's resolution or in the nearest video mode, have the
// title screen and play ask for the full screen.
int full_screen_of(const window_choice &window) {
    return window.mode == window_mode::window ? 0 : 1;
}

// A recording played back, as the only thing the program does: the exit status when it cannot
// begin; otherwise the program's loop runs it and the process ends with it.
int play_back(const std::string &path, const std::string &name, int fullscreen) {
    game_init();
    if (const std::optional<int> refused = playback_begin(path, name, fullscreen)) {
        return *refused;
    }
    sound_open();
    status_show(status_screen::playback);
    platform_run(playback_step, playback_status);
}

int play_best(int place, int fullscreen) {
    const std::string directory = score_store_directory();
    const std::optional<score_table> best = read_best(directory);
    if (!best) {
        return 1;
    }
    const auto index = static_cast<std::size_t>(place - 1);
    if (index >= best->entries.size()) {
        std::fprintf(stderr, "cirkulon: there is no %s best game: the table holds %zu\n",
                     scores_place_words(index + 1).c_str(), best->entries.size());
        return 1;
    }
    const std::string path = directory + "/" + best->entries[index].recording;
    return play_back(path, path, fullscreen);
}

int run(const options &chosen) {
    if (chosen.help) {
        std::fputs(options_help().c_str(), stdout);
        return 0;
    }
    if (chosen.version) {
        std::printf("cirkulon %s\n", CIRKULON_VERSION);
        return 0;
    }
    if (chosen.print_scores) {
        return print_scores();
    }
    platform_window_choose(chosen.window);
    renderer_choose(chosen.renderer);
    sound_choose(chosen.sound);
    const int fullscreen = full_screen_of(chosen.window);
    if (chosen.play_best != 0) {
        return play_best(chosen.play_best, fullscreen);
    }
    if (!chosen.play_path.empty()) {
        return play_back(options_caller_path(chosen.play_path), chosen.play_path, fullscreen);
    }
    game_init();
    if (const std::optional<int> refused =
            session_begin({fullscreen, options_caller_path(chosen.record_path), chosen.record_path,
                           chosen.force, !chosen.no_scores})) {
        return *refused;
    }
    platform_run(session_step, session_status);
}

} // namespace

int main(int argc, char *argv[]) {
    // A write past a file-size limit, or into a pipe whose reader has gone, fails instead of
    // ending the game: the recording and the high scores then go the way of a full disk. A
    // display that breaks is then told by Xlib, not a signal.
    platform_writes_fail_without_signals();
    const options_result parsed = options_parse(argc, argv);
    if (parsed.error) {
        std::fprintf(stderr, "%s\n", parsed.error->c_str());
        return kUsageStatus;
    }
    platform_exit(run(parsed.chosen));
}
