// playback.cpp: a recording played back in the play window, paced by the viewer's clock.
#include "programs/playback.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "platform/scripted_platform.hpp"
#include "programs/options.hpp"
#include "record/replay.hpp"
#include "record/timeline.hpp"
#include "render/renderer.hpp"
#include "rules/game.hpp"
#include "rules/game_summary.hpp"
#include "rules/happenings.hpp"
#include "sound/sound.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace cirkulon {

namespace {

// The longest wait between two looks at the viewer's keys.
constexpr std::uint32_t kLongestWaitMs = 10;

// Each pass waits for the moment it was played at, measured from the start-up, on both clocks.
struct pacing {
    std::uint32_t recorded_start; // the game's clock at the start-up
    std::uint32_t real_start;     // the viewer's clock just after it
    std::uint32_t last_due;       // the moment of the latest pass so far, on the game's clock
};

pacing g_pacing;

void note_recorded_start() {
    g_pacing.recorded_start = scripted_next_reading();
    g_pacing.last_due = g_pacing.recorded_start;
}

void note_real_start() {
    g_pacing.real_start = platform_wall_ticks();
}

// The viewer's own keys: Escape or closing the window stops the playback, M mutes or unmutes
// the viewer's sound; the rest is ignored.
bool viewer_goes_on() {
    SDL_Event event;
    while (platform_wall_poll_event(&event) != 0) {
        if (event.type == kEventQuit ||
            (event.type == kEventKeyDown && event.key.keysym.sym == kKeyEscape)) {
            return false;
        }
        if (const std::optional<happening> mute = happenings_mute_key(event)) {
            sound_hear({*mute});
        }
    }
    return true;
}

// A pass whose moment lies behind the latest one (the recorded clock stepped back) is due at
// once: the wait is only ever forward.
bool wait_for_pass() {
    const std::optional<std::uint32_t> due = scripted_queued_reading();
    if (due && static_cast<std::int32_t>(*due - g_pacing.last_due) >= 0) {
        g_pacing.last_due = *due;
    }
    const std::uint32_t recorded = g_pacing.last_due - g_pacing.recorded_start;
    for (;;) {
        if (!viewer_goes_on()) {
            return false;
        }
        if (!due) {
            return true;
        }
        const std::uint32_t real = platform_wall_ticks() - g_pacing.real_start;
        if (real >= recorded) {
            return true;
        }
        platform_wait(std::min(recorded - real, kLongestWaitMs));
    }
}

// A pass line of many passes is drawn once, after its last.
void show_pass(bool last_of_line) {
    if (last_of_line) {
        renderer_display();
    }
}

} // namespace

int playback_run(const std::string &path, const std::string &name, int fullscreen) {
    timeline_file script;
    if (const auto fault = timeline_open(path, name, script)) {
        std::fprintf(stderr, "%s\n", timeline_error_text(*fault, "cirkulon").c_str());
        return kUsageStatus;
    }
    game_init();
    renderer_create(fullscreen);
    sound_open();
    g_pacing = pacing{};
    runner play;
    play.listeners.push_back(sound_viewer_listener());
    const replay_result result = replay_run(
        script, {note_recorded_start, note_real_start, wait_for_pass, show_pass, nullptr, nullptr},
        play);
    if (result.outcome == replay_outcome::mismatch) {
        std::fprintf(stderr, "%s\n", timeline_error_text(*result.fault, "cirkulon").c_str());
        return 1;
    }
    if (result.outcome == replay_outcome::unreadable) {
        std::fprintf(stderr, "%s\n", timeline_error_text(*result.fault, "cirkulon").c_str());
        return kUsageStatus;
    }
    if (result.outcome != replay_outcome::stopped && g_game->map != nullptr) {
        std::printf("%s\n", game_summary().c_str());
        std::fflush(stdout);
        sound_finish();
    }
    return 0;
}

} // namespace cirkulon
