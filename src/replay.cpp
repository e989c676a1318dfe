// replay.cpp: running a timeline: a clock and an event queue behind the seam, and the passes.
#include "replay.hpp"

#include "dump.hpp"
#include "game.hpp"
#include "platform.hpp"

#include <deque>

namespace cirkulon {

namespace {

// A run of recorded readings: count readings that return value.
struct reading_run {
    std::uint32_t value;
    std::uint32_t count;
};

// Each reading returns now, then moves it on by step, wrapping at 2^32 like the platform's
// millisecond counter; queued readings come first, and leave now alone.
struct replay_clock {
    std::uint32_t now = 0;
    std::uint32_t step = 0;
    std::deque<reading_run> queued;
};

// Thrown by the replay's exit, so that the run goes on to the recording's end lines.
struct game_ended {
    int status;
};

replay_clock g_clock;
std::deque<SDL_Event> g_events;
std::string g_state_at_exit;

std::uint32_t replay_ticks() {
    if (!g_clock.queued.empty()) {
        reading_run &run = g_clock.queued.front();
        const std::uint32_t reading = run.value;
        if (--run.count == 0) {
            g_clock.queued.pop_front();
        }
        return reading;
    }
    const std::uint32_t reading = g_clock.now;
    g_clock.now += g_clock.step;
    return reading;
}

int replay_poll_event(SDL_Event *event) {
    if (g_events.empty()) {
        return 0;
    }
    *event = g_events.front();
    g_events.pop_front();
    return 1;
}

// The state is taken here, just before the process would end, as the game's recorder takes it.
void replay_exit(int status) {
    g_state_at_exit = g_game != nullptr && g_game->map != nullptr
                          ? dump_state(replay_next_reading())
                          : std::string();
    throw game_ended{status};
}

bool status_fits(timeline_ending ending, int status) {
    return ending == timeline_ending::failed ? status != 0 : status == 0;
}

std::optional<std::size_t> recording_end(const timeline &script) {
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
        if (script.commands[i].kind == timeline_kind::end) {
            return i;
        }
    }
    return std::nullopt;
}

timeline_error at(const timeline_command &command, std::string message) {
    return {command.line, std::move(message)};
}

// The runner's own state between commands.
struct run_state {
    const timeline &script;
    const replay_driver &driver;
    std::optional<std::size_t> end_index; // the recording's end line, if it is a recording
    bool game_exited = false;
    int exit_status = 0;
    int exit_line = 0;         // the pass line in which the game ended
    bool exit_on_last = false; // ... and in its last pass
    std::string end_state;     // the state written at the recording's end
};

void note_exit(run_state &run, const game_ended &ended, int line, bool last) {
    run.game_exited = true;
    run.exit_status = ended.status;
    run.exit_line = line;
    run.exit_on_last = last;
}

// A timeline without an end line: what follows the game's end is not run.
replay_result ended_by_hand(const run_state &run) {
    if (run.driver.exited != nullptr) {
        run.driver.exited(run.exit_status);
    }
    return {replay_outcome::exited, run.exit_status, std::nullopt};
}

// Runs one pass line, up to the game's end or the driver's stop.
void run_passes(run_state &run, const timeline_command &command, bool &stopped) {
    for (std::uint32_t i = 0; i < command.numbers[0]; ++i) {
        if (run.driver.before_pass != nullptr && !run.driver.before_pass()) {
            stopped = true;
            return;
        }
        const bool last = i + 1 == command.numbers[0];
        try {
            game_update();
        } catch (const game_ended &ended) {
            note_exit(run, ended, command.line, last);
            return;
        }
        if (run.driver.after_pass != nullptr) {
            run.driver.after_pass(last);
        }
    }
}

// The end line of a recording: the replayed game must have ended where the recorded one did.
std::optional<timeline_error> check_end(run_state &run, const timeline_command &command,
                                        const timeline_command *previous) {
    const auto ending = static_cast<timeline_ending>(command.numbers[0]);
    const std::string word = timeline_ending_word(ending);
    if (!run.game_exited) {
        return at(command,
                  "the recorded game ended here (" + word + "), but the replayed game goes on");
    }
    if (previous == nullptr || previous->line != run.exit_line || !run.exit_on_last) {
        return at(command, "the replayed game ended at line " + std::to_string(run.exit_line) +
                               ", before the recorded one");
    }
    if (!status_fits(ending, run.exit_status)) {
        return at(command, "the replayed game ended with status " +
                               std::to_string(run.exit_status) + ", not as the recording says (" +
                               word + ")");
    }
    run.end_state = g_state_at_exit;
    return std::nullopt;
}

replay_result run_commands(run_state &run) {
    const timeline &script = run.script;
    const replay_driver &driver = run.driver;
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
        const timeline_command &c = script.commands[i];
        const bool recording_end_line =
            c.kind == timeline_kind::end || c.kind == timeline_kind::state;
        if (run.game_exited && !recording_end_line) {
            if (!run.end_index) {
                return ended_by_hand(run);
            }
            const timeline_command &end = script.commands[*run.end_index];
            return {replay_outcome::mismatch, run.exit_status,
                    at(end, "the replayed game ended at line " + std::to_string(run.exit_line) +
                                ", before the recorded one")};
        }
        bool stopped = false;
        switch (c.kind) {
        case timeline_kind::clock:
            g_clock.now = c.numbers[0];
            g_clock.step = c.numbers[1];
            break;
        case timeline_kind::reads:
            // Once the queue runs dry, the clock stays on the value read last, as after clock V.
            g_clock.queued.push_back({c.numbers[0], c.numbers[1]});
            g_clock.now = c.numbers[0];
            g_clock.step = 0;
            break;
        case timeline_kind::start:
            try {
                if (driver.start != nullptr) {
                    driver.start();
                }
            } catch (const game_ended &ended) {
                note_exit(run, ended, c.line, true);
            }
            break;
        case timeline_kind::keydown:
        case timeline_kind::keyup:
        case timeline_kind::mousedown:
        case timeline_kind::mouseup:
        case timeline_kind::closewindow:
        case timeline_kind::event:
        case timeline_kind::active:
            g_events.push_back(timeline_event(c));
            break;
        case timeline_kind::pass:
            run_passes(run, c, stopped);
            if (stopped) {
                return {replay_outcome::stopped, 0, std::nullopt};
            }
            break;
        case timeline_kind::dump:
            if (driver.dump != nullptr) {
                driver.dump(dump_state(replay_next_reading()));
            }
            break;
        case timeline_kind::end: {
            const timeline_command *previous = i > 0 ? &script.commands[i - 1] : nullptr;
            if (auto fault = check_end(run, c, previous)) {
                return {replay_outcome::mismatch, run.exit_status, fault};
            }
            if (driver.dump != nullptr && !run.end_state.empty()) {
                driver.dump(run.end_state);
            }
            if (driver.exited != nullptr) {
                driver.exited(run.exit_status);
            }
            break;
        }
        case timeline_kind::state:
            if (run.end_state != script.state) {
                return {replay_outcome::mismatch, run.exit_status,
                        at(c, "the replayed state differs from the recorded one")};
            }
            break;
        }
    }
    if (run.game_exited) {
        // A recording's end line has already said so.
        return run.end_index ? replay_result{replay_outcome::exited, run.exit_status, std::nullopt}
                             : ended_by_hand(run);
    }
    return {replay_outcome::finished, 0, std::nullopt};
}

} // namespace

replay_result replay_run(const timeline &script, const replay_driver &driver) {
    g_clock = replay_clock{};
    g_events.clear();
    g_state_at_exit.clear();
    const platform_hooks previous = platform_current_hooks();
    platform_set_hooks({replay_ticks, replay_poll_event, replay_exit, nullptr});
    run_state run{script, driver, recording_end(script), false, 0, 0, false, {}};
    replay_result result = run_commands(run);
    platform_set_hooks(previous);
    return result;
}

std::uint32_t replay_next_reading() {
    return g_clock.queued.empty() ? g_clock.now : g_clock.queued.front().value;
}

std::optional<std::uint32_t> replay_queued_reading() {
    if (g_clock.queued.empty()) {
        return std::nullopt;
    }
    return g_clock.queued.front().value;
}

} // namespace cirkulon
