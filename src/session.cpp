// session.cpp: the title screen, play's loop of one pass and one frame, and the score line.
#include "session.hpp"

#include "game.hpp"
#include "graphic.hpp"
#include "menu.hpp"
#include "platform.hpp"
#include "recorder.hpp"
#include "runner.hpp"
#include "score_store.hpp"
#include "sound.hpp"
#include "title_scores.hpp"

#include <cstdio>
#include <ctime>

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

// The score line's end: the game's place among the best, when it was entered.
std::string place_words(const score_place &placed) {
    if (!placed.known) {
        return {};
    }
    const std::string best = " of your " + std::to_string(placed.kept) + " best";
    return placed.place == 0 ? ": not among your" + best
                             : ": " + scores_place_words(placed.place) + best;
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
    score_store store;
    const score_table best =
        choice.scores ? score_store_open(store, std::time(nullptr)) : score_table{};
    menu_create(choice.fullscreen);
    title_scores_draw(g_game->menu->image, g_game->menu->image_scale, best);
    sound_open();
    if (!menu_display()) {
        recorder_close();
        return 0;
    }
    graphic_create(choice.fullscreen);
    platform_drop_activations();
    runner run;
    run.listeners.push_back(sound_player_listener());
    // Every game from the title screen is recorded beside the high scores, to be kept if it
    // enters them.
    if (choice.scores) {
        if (const int copy = score_store_begin(store); copy >= 0) {
            recorder_copy_to(copy, store.playing_path);
        }
    }
    if (recording || store.playing_fd >= 0) {
        recorder_begin();
        run.listeners.push_back(recorder_listener());
    }
    const play_ending how = play(run);
    recorder_close();
    // The player learns the score and its place; there is none when play could not start.
    if (how != play_ending::failed) {
        const score_place placed =
            choice.scores ? score_store_enter(store, score_store_entry_of_game(std::time(nullptr)),
                                              recorder_copy_whole())
                          : score_place{};
        std::printf("%s%s\n", game_summary().c_str(), place_words(placed).c_str());
        std::fflush(stdout);
    } else {
        score_store_abandon(store);
    }
    // The last ball's sound is heard out before the window goes.
    if (how == play_ending::lost) {
        sound_finish();
    }
    return play_status(how);
}

} // namespace cirkulon
