// playback.cpp: a recording played back in the play window, paced by the viewer's clock.
#include "programs/playback.hpp"

#include "platform/keys.hpp"
#include "platform/platform.hpp"
#include "platform/platform_window.hpp"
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
#include <memory>

namespace cirkulon {

namespace {

// The longest wait between two looks at the viewer's keys.
constexpr std::uint32_t kLongestWaitMs = 10;
// While passes are due, they run for at most this long of the viewer's clock before their frame
// is drawn: a playback that falls behind draws fewer frames, and keeps to the recorded time.
constexpr std::uint32_t kPassesBeforeFrameMs = 15;

// Each pass waits for the moment it was played at, measured from the start-up, on both clocks.
struct pacing {
    std::uint32_t recorded_start; // the game's clock at the start-up
    std::uint32_t real_start;     // the viewer's clock just after it
    std::uint32_t last_due;       // the moment of the latest pass so far, on the game's clock
};

// A playback under way.
struct playback {
    timeline_file script;
    runner play;
    replay_under_way progress;
    pacing paced;
    std::uint32_t step_began = 0; // the viewer's clock as this step began
    std::uint32_t wait_ms = 0;    // what the step asks the platform for
    bool frame_owed = false;      // passes ran since the last frame
    bool hearing_out = false;     // the end was reached: the last sound is heard out
    int fullscreen = 0;           // the window asks for the full screen
    std::uint32_t hearing_since = 0;
    int status = 0;
};

std::unique_ptr<playback> g_playback;

void note_recorded_start() {
    g_playback->paced.recorded_start = scripted_next_reading();
    g_playback->paced.last_due = g_playback->paced.recorded_start;
}

void note_real_start() {
    g_playback->paced.real_start = platform_wall_ticks();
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

void draw_owed_frame() {
    if (g_playback->frame_owed) {
        renderer_display();
        g_playback->frame_owed = false;
    }
}

// Whether the next pass must wait for its moment: then the frame of the passes before it is
// drawn, and the step ends. A pass whose moment lies behind the latest one (the recorded clock
// stepped back) is due at once: the wait is only ever forward.
bool pass_waits() {
    playback &shown = *g_playback;
    const std::optional<std::uint32_t> due = scripted_queued_reading();
    if (due && static_cast<std::int32_t>(*due - shown.paced.last_due) >= 0) {
        shown.paced.last_due = *due;
    }
    const std::uint32_t now = platform_wall_ticks();
    const std::uint32_t recorded = shown.paced.last_due - shown.paced.recorded_start;
    const std::uint32_t real = now - shown.paced.real_start;
    if (due && real < recorded) {
        shown.wait_ms = std::min(recorded - real, kLongestWaitMs);
    } else if (shown.frame_owed && now - shown.step_began >= kPassesBeforeFrameMs) {
        shown.wait_ms = 0;
    } else {
        return false;
    }
    draw_owed_frame();
    return true;
}

// A pass line of many passes is drawn once, after its last.
void note_pass(bool last_of_line) {
    g_playback->frame_owed = g_playback->frame_owed || last_of_line;
}

// The replay's end: what it says, and the score line of a game that reached its end.
int ended_with(const replay_result &result) {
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
        g_playback->hearing_out = true;
        g_playback->hearing_since = platform_wall_ticks();
    }
    return 0;
}

constexpr replay_driver kDriver{
    note_recorded_start, note_real_start, viewer_goes_on, note_pass, nullptr, nullptr, pass_waits};

} // namespace

std::optional<int> playback_begin(const std::string &path, const std::string &name,
                                  int fullscreen) {
    auto shown = std::make_unique<playback>();
    if (const auto fault = timeline_open(path, name, shown->script)) {
        std::fprintf(stderr, "%s\n", timeline_error_text(*fault, "cirkulon").c_str());
        return kUsageStatus;
    }
    renderer_create(fullscreen);
    shown->fullscreen = fullscreen;
    g_playback = std::move(shown);
    g_playback->play.listeners.push_back(sound_viewer_listener());
    g_playback->progress = replay_begin(g_playback->script, kDriver, g_playback->play);
    return std::nullopt;
}

bool playback_step(std::uint32_t &wait_ms) {
    playback &shown = *g_playback;
    if (platform_window_resized()) {
        renderer_create(shown.fullscreen);
        shown.frame_owed = true;
    }
    if (shown.hearing_out) {
        wait_ms = kSoundFinishStepMs;
        return !sound_heard_out(platform_wall_ticks() - shown.hearing_since);
    }
    shown.step_began = platform_wall_ticks();
    shown.wait_ms = 0;
    const std::optional<replay_result> result = replay_advance(*shown.progress);
    wait_ms = shown.wait_ms;
    if (!result) {
        return true;
    }
    draw_owed_frame();
    shown.progress.reset();
    shown.status = ended_with(*result);
    wait_ms = 0;
    return shown.hearing_out;
}

int playback_status() {
    return g_playback ? g_playback->status : 0;
}

} // namespace cirkulon
