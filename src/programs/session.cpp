// session.cpp: the title screen, play's loop of one pass and one frame, the score line and the
// game over, and back to the title for the next game.
#include "programs/session.hpp"

#include "platform/platform.hpp"
#include "platform/platform_env.hpp"
#include "platform/platform_window.hpp"
#include "play/runner.hpp"
#include "record/recorder.hpp"
#include "render/renderer.hpp"
#include "rules/game.hpp"
#include "rules/game_summary.hpp"
#include "scores/score_game_entry.hpp"
#include "scores/score_recovery.hpp"
#include "scores/score_store.hpp"
#include "screens/game_over.hpp"
#include "screens/menu.hpp"
#include "sound/sound.hpp"

#include <cstdio>

namespace cirkulon {

namespace {

// A paused game looks at its queue at least this often: the recorder writes what waits at
// least every half second of real time, which takes a pass.
constexpr std::uint32_t kPausedWakeMs = 250;

// The loop has no frame limit of its own: a pass, then a frame, until a pass ends play. While
// play stands paused nothing moves, so the frame is drawn once, and again only when the window
// needs it, and the loop sleeps until the player does something.
play_ending play(runner &run) {
    play_ending how = runner_start(run);
    bool paused_frame_shown = false;
    while (how == play_ending::none) {
        how = runner_pass(run);
        if (how != play_ending::none) {
            break;
        }
        const bool window_asks = platform_take_redraw();
        if (g_game->paused == 0) {
            renderer_display();
            paused_frame_shown = false;
            continue;
        }
        if (!paused_frame_shown || window_asks) {
            renderer_display();
            paused_frame_shown = true;
        }
        platform_wait_for_events(kPausedWakeMs);
    }
    return how;
}

// One game from the title screen: the play window, the recording (the player's file for the
// first game, and the copy for the high scores), play, then the score line. The place is known
// when the game was offered to the table.
struct game_result {
    play_ending how;
    score_place placed;
};

game_result play_a_game(const session_choice &choice, score_store &store) {
    renderer_create(choice.fullscreen);
    runner run;
    run.listeners.push_back(sound_player_listener());
    // Every game from the title screen is recorded beside the high scores, to be kept if it
    // enters them.
    if (choice.keep_scores) {
        if (const int copy = score_store_begin(store); copy >= 0) {
            recorder_copy_to(copy, store.playing_path);
        }
    }
    recorder_begin();
    run.listeners.push_back(recorder_listener());
    const play_ending how = play(run);
    recorder_close();
    // The player learns the score and its place; there is none when play could not start.
    if (how == play_ending::failed) {
        score_store_abandon(store);
        return {how, {}};
    }
    const score_place placed =
        choice.keep_scores
            ? score_store_enter(store, score_game_entry(platform_date_now()), recorder_copy_whole())
            : score_place{};
    std::printf("%s%s\n", game_summary().c_str(), game_over_place_line(placed).c_str());
    std::fflush(stdout);
    return {how, placed};
}

// The best games for the title: read again after each game, so that the title shows what this
// game (or another that ended meanwhile) entered.
score_table best_now(const score_store &store) {
    if (store.directory.empty()) {
        return {};
    }
    score_reading reading = score_store_read(store.directory);
    return reading.table ? *reading.table : score_table{};
}

} // namespace

int session_run(const session_choice &choice) {
    if (!choice.record_path.empty()) {
        std::string error;
        if (!recorder_open(choice.record_path, choice.record_name, choice.force, error)) {
            std::fprintf(stderr, "cirkulon: %s\n", error.c_str());
            return 1;
        }
    }
    // A display that goes away in play leaves the recording replayable up to there.
    platform_on_display_lost(recorder_cut_short);
    game_init();
    score_store store;
    score_recovery recovery;
    score_table best;
    if (choice.keep_scores) {
        best = score_store_open(store);
        score_recovery_begin(recovery, store, platform_date_now());
    }
    // The tidying of the high scores runs beside the title: once it ends, the title shows the
    // best three as it left them.
    const menu_best_source later =
        choice.keep_scores
            ? menu_best_source{[&recovery] { return score_recovery_running(recovery, false); },
                               [&store] { return best_now(store); }}
            : menu_best_source{};
    menu_create(choice.fullscreen);
    sound_open();
    for (;;) {
        if (!menu_display(best, later)) {
            recorder_close();
            return 0;
        }
        const game_result game = play_a_game(choice, store);
        // Escape and the window closed in play end the program at once, as always.
        if (game.how != play_ending::lost) {
            return play_status(game.how);
        }
        // A lost game stays on screen with its score, until the player goes back to the title
        // for the next game, or leaves; the last ball's sound is heard out either way.
        if (!game_over_display(game.placed)) {
            sound_finish();
            return 0;
        }
        if (choice.keep_scores) {
            best = best_now(store);
        }
    }
}

} // namespace cirkulon
