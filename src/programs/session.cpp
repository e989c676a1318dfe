// session.cpp: the title screen, play's loop of one pass and one frame, the score line and the
// game over, and back to the title for the next game.
#include "programs/session.hpp"

#include "platform/platform.hpp"
#include "platform/platform_env.hpp"
#include "platform/platform_window.hpp"
#include "play/runner.hpp"
#include "programs/playback.hpp"
#include "programs/status.hpp"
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
#include <string>

namespace cirkulon {

namespace {

// A paused game looks at its queue at least this often: the recorder writes what waits at
// least every half second of real time, which takes a pass.
constexpr std::uint32_t kPausedWakeMs = 250;

enum class screen { title, play, game_over, playback, hearing_out };

// The session between its steps: the screen that stands, the store of the high scores and the
// game under way.
struct session {
    session_choice choice;
    score_store store;
    score_recovery recovery;
    score_table best;
    menu_best_source later;
    screen now = screen::title;
    runner run;
    bool paused_frame_shown = false;
    game_over_screen over;
    std::uint32_t hearing_since = 0; // the real clock as the last sound began to be heard out
    int status = 0;
};

session g_session;

// The best games for the title: read again after each game, so that the title shows what this
// game (or another that ended meanwhile) entered.
score_table best_now(const score_store &store) {
    if (store.directory.empty()) {
        return {};
    }
    score_reading reading = score_store_read(store.directory);
    return reading.table ? *reading.table : score_table{};
}

void show_title() {
    if (g_session.choice.keep_scores) {
        g_session.best = best_now(g_session.store);
    }
    menu_show(g_session.best, g_session.later);
    g_session.now = screen::title;
}

// The end of the session, with its status: false, for the step to return.
bool leave(int status) {
    g_session.status = status;
    return false;
}

// The end of a game: the recording closed, the game offered to the high scores, the score line
// with its place. Escape and the window closed in play end the program at once, as always; a
// lost game stays on screen with its score, until the player goes back to the title for the
// next game, or leaves.
bool end_game(play_ending how) {
    session &now = g_session;
    recorder_close();
    // There is no score, nor a place, when play could not start.
    if (how == play_ending::failed) {
        score_store_abandon(now.store);
        return leave(play_status(how));
    }
    const score_place placed =
        now.choice.keep_scores ? score_store_enter(now.store, score_game_entry(platform_date_now()),
                                                   recorder_copy_whole())
                               : score_place{};
    std::printf("%s%s\n", game_summary().c_str(), game_over_place_line(placed).c_str());
    std::fflush(stdout);
    if (how != play_ending::lost) {
        return leave(play_status(how));
    }
    now.over = game_over_show(placed);
    now.now = screen::game_over;
    return true;
}

// One game from the title screen: the play window, the recording (the player's file for the
// first game, and the copy for the high scores), and play's start-up.
bool begin_game() {
    session &now = g_session;
    renderer_create(now.choice.fullscreen);
    now.run = runner{};
    now.run.listeners.push_back(sound_player_listener());
    // Every game from the title screen is recorded beside the high scores, to be kept if it
    // enters them.
    if (now.choice.keep_scores) {
        if (const int copy = score_store_begin(now.store); copy >= 0) {
            recorder_copy_to(copy, now.store.playing_path);
        }
    }
    recorder_begin();
    now.run.listeners.push_back(recorder_listener());
    now.paused_frame_shown = false;
    now.now = screen::play;
    const play_ending how = runner_start(now.run);
    return how == play_ending::none || end_game(how);
}

bool title_step(std::uint32_t &wait_ms) {
    if (platform_window_resized()) {
        menu_follow_resize();
    }
    std::uint32_t title_waits = 0;
    switch (menu_step(title_waits)) {
    case menu_choice::none:
        wait_ms = title_waits;
        return true;
    case menu_choice::quit:
        recorder_close();
        return leave(0);
    case menu_choice::start:
        return begin_game();
    case menu_choice::play_recording: {
        const std::string path = platform_given_recording();
        if (playback_begin(path, path, g_session.choice.fullscreen)) {
            show_title(); // what was wrong with it is said; the title stands again
            return true;
        }
        g_session.now = screen::playback;
        return true;
    }
    }
    return true;
}

// Play has no frame limit of its own: a pass, then a frame, until a pass ends play. While play
// stands paused nothing moves, so the frame is drawn once, and again only when the window needs
// it, and the loop waits until the player does something.
bool play_step(std::uint32_t &wait_ms) {
    session &now = g_session;
    if (platform_window_resized()) {
        // Play's window and its drawing made again at the new size; the game goes on as it was.
        renderer_create(now.choice.fullscreen);
        now.paused_frame_shown = false;
    }
    const play_ending how = runner_pass(now.run);
    if (how != play_ending::none) {
        return end_game(how);
    }
    const bool window_asks = platform_take_redraw();
    if (g_game->paused == 0) {
        renderer_display();
        now.paused_frame_shown = false;
        return true;
    }
    if (!now.paused_frame_shown || window_asks) {
        renderer_display();
        now.paused_frame_shown = true;
    }
    wait_ms = kPausedWakeMs;
    return true;
}

bool over_step(std::uint32_t &wait_ms) {
    if (platform_window_resized()) {
        // The panel is drawn again over the last frame at the new size, as the window asks.
        renderer_create(g_session.choice.fullscreen);
    }
    switch (game_over_step(g_session.over)) {
    case game_over_choice::none:
        wait_ms = kPlatformWaitForEver;
        return true;
    case game_over_choice::go_on:
        show_title();
        return true;
    case game_over_choice::leave:
        // The last ball's sound is heard out.
        g_session.now = screen::hearing_out;
        g_session.hearing_since = platform_wall_ticks();
        g_session.status = 0;
        return true;
    }
    return true;
}

// The screen as a page reads it: the last sound heard out belongs to the game over.
status_screen status_of(screen shown) {
    switch (shown) {
    case screen::title:
        return status_screen::title;
    case screen::play:
        return status_screen::play;
    case screen::playback:
        return status_screen::playback;
    case screen::game_over:
    case screen::hearing_out:
        break;
    }
    return status_screen::game_over;
}

bool step_on(std::uint32_t &wait_ms) {
    wait_ms = 0; // a step that changes the screen has the next one run at once
    switch (g_session.now) {
    case screen::title:
        return title_step(wait_ms);
    case screen::play:
        return play_step(wait_ms);
    case screen::game_over:
        return over_step(wait_ms);
    case screen::playback:
        if (!playback_step(wait_ms)) {
            show_title();
            wait_ms = 0;
        }
        return true;
    case screen::hearing_out:
        wait_ms = kSoundFinishStepMs;
        return !sound_heard_out(platform_wall_ticks() - g_session.hearing_since);
    }
    return false;
}

} // namespace

std::optional<int> session_begin(const session_choice &choice) {
    session &now = g_session;
    now.choice = choice;
    if (!choice.record_path.empty()) {
        std::string error;
        if (!recorder_open(choice.record_path, choice.record_name, choice.force, error)) {
            std::fprintf(stderr, "cirkulon: %s\n", error.c_str());
            return 1;
        }
    }
    // A display that goes away in play leaves the recording replayable up to there.
    platform_on_display_lost(recorder_cut_short);
    if (choice.keep_scores) {
        now.best = score_store_open(now.store);
        score_recovery_begin(now.recovery, now.store, platform_date_now());
        // The tidying of the high scores runs beside the title: once it ends, the title shows
        // the best three as it left them.
        now.later = {[] { return score_recovery_running(g_session.recovery, false); },
                     [] { return best_now(g_session.store); }};
    }
    menu_create(choice.fullscreen);
    sound_open();
    menu_show(now.best, now.later);
    now.now = screen::title;
    return std::nullopt;
}

bool session_step(std::uint32_t &wait_ms) {
    const bool going_on = step_on(wait_ms);
    status_show(going_on ? status_of(g_session.now) : status_screen::ended);
    return going_on;
}

int session_status() {
    return g_session.status;
}

} // namespace cirkulon
