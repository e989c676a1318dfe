// session.cpp: the title screen, play's loop of one pass and one frame, and the score line.
#include "session.hpp"

#include "game.hpp"
#include "graphic.hpp"
#include "menu.hpp"
#include "platform.hpp"
#include "recorder.hpp"
#include "runner.hpp"
#include "sound.hpp"

#include <cstdio>

namespace cirkulon {

namespace {

// While paused, the frame does not change: drawing it at this pace is enough.
constexpr std::uint32_t kPausedFrameMs = 10;

// The loop has no frame limit of its own: a pass, then a frame, until a pass ends play.
play_ending play(runner &run) {
    play_ending how = runner_start(run);
    while (how == play_ending::none) {
        how = runner_pass(run);
        if (how != play_ending::none) {
            break;
        }
        graphic_display();
        if (g_game->paused != 0) {
            platform_wait(kPausedFrameMs);
        }
    }
    return how;
}

} // namespace

int session_run(const session_choice &choice) {
    const bool recording = !choice.record_path.empty();
    if (recording) {
        std::string error;
        if (!recorder_open(choice.record_path, choice.record_name, choice.force, error)) {
            std::fprintf(stderr, "cirkulon: %s\n", error.c_str());
            return 1;
        }
    }
    game_init();
    menu_create(choice.fullscreen);
    sound_open();
    if (!menu_display()) {
        recorder_close();
        return 0;
    }
    graphic_create(choice.fullscreen);
    platform_drop_activations();
    runner run;
    run.listeners.push_back(sound_player_listener());
    if (recording) {
        recorder_begin();
        run.listeners.push_back(recorder_listener());
    }
    const play_ending how = play(run);
    recorder_close();
    if (how == play_ending::lost) {
        sound_finish();
    }
    // The player learns the score; there is none when play could not start.
    if (how != play_ending::failed) {
        std::printf("%s\n", game_summary().c_str());
        std::fflush(stdout);
    }
    return play_status(how);
}

} // namespace cirkulon
