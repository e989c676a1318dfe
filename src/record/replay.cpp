// replay.cpp: running a timeline: the scripted clock and queue behind the seam, the passes
// through the runner, and a recording's end checked against the game's.
#include "record/replay.hpp"

#include "platform/platform.hpp"
#include "platform/scripted_platform.hpp"
#include "record/dump.hpp"
#include "rules/game.hpp"

#include <functional>

namespace cirkulon {

namespace {

timeline_error at(const timeline_command &command, std::string message) {
    return {command.line, std::move(message)};
}

// The commands of a checked timeline, one at a time, and what the run must know ahead of them.
struct command_source {
    std::function<bool(timeline_command &, std::optional<timeline_error> &)> next;
    std::int64_t recorded_end; // the end line, if it is a recording; 0 for none
    const std::string &state;  // the recorded state, if any
};

// The replay's own state between commands.
struct run_state {
    command_source *script = nullptr;
    const replay_driver *driver = nullptr;
    runner *play = nullptr;
    play_ending ended = play_ending::none;
    std::int64_t end_line = 0;   // the line (start or pass) in which play ended
    bool end_on_last = false;    // ... and in its last pass
    std::string end_state;       // the state as play ended, taken before anything else runs
    std::uint32_t end_clock = 0; // the clock it was taken at
    std::uint64_t passes = 0;
};

// Play ended in this line: the state is taken now, as the game's recorder takes it.
void note_end(run_state &run, play_ending how, std::int64_t line, bool last) {
    run.ended = how;
    run.end_line = line;
    run.end_on_last = last;
    run.end_clock = scripted_next_reading();
    const bool field = g_game != nullptr && g_game->map != nullptr;
    run.end_state = field ? dump_state(run.end_clock) : std::string();
}

// A recording of version 0.2.0 holds the state without the pause and the start of play: it is
// compared with the replayed state written the same way, so it still replays. Only the end and
// state lines follow play's end, and neither runs play, so that state is the end state still.
bool states_agree(const run_state &run, const std::string &recorded) {
    if (recorded.find("\"start_tick\":") != std::string::npos || run.end_state.empty()) {
        return recorded == run.end_state;
    }
    return recorded == dump_state(run.end_clock, dump_form::before_pause_fields);
}

replay_result result(const run_state &run, replay_outcome outcome,
                     std::optional<timeline_error> fault = std::nullopt) {
    return {outcome, play_status(run.ended), std::move(fault), run.passes};
}

void tell_ended(const run_state &run) {
    if (run.driver->ended != nullptr) {
        run.driver->ended(play_status(run.ended));
    }
}

void start(run_state &run, const timeline_command &command) {
    if (run.driver->before_start != nullptr) {
        run.driver->before_start();
    }
    const play_ending how = runner_start(*run.play);
    if (run.driver->started != nullptr) {
        run.driver->started();
    }
    if (how != play_ending::none) {
        note_end(run, how, command.line, true);
    }
}

// Where a pass line stands: passes of it still to run. A driver's pass_waits hands back in the
// middle of a line, which the next advance goes on with.
struct pass_line {
    timeline_command command;
    std::uint32_t next = 0; // the next pass's index in the line
};

enum class passes_went { done, stopped, waiting };

// Runs the rest of a pass line, up to play's end, the driver's stop, or its wait.
passes_went run_passes(run_state &run, pass_line &line) {
    const timeline_command &command = line.command;
    for (; line.next < command.numbers[0]; ++line.next) {
        if (run.driver->before_pass != nullptr && !run.driver->before_pass()) {
            return passes_went::stopped;
        }
        if (run.driver->pass_waits != nullptr && run.driver->pass_waits()) {
            return passes_went::waiting;
        }
        const bool last = line.next + 1 == command.numbers[0];
        const play_ending how = runner_pass(*run.play);
        ++run.passes;
        if (how != play_ending::none) {
            note_end(run, how, command.line, last);
            line.next = command.numbers[0];
            return passes_went::done;
        }
        if (run.driver->after_pass != nullptr) {
            run.driver->after_pass(last);
        }
    }
    return passes_went::done;
}

// The end line of a recording: the replayed game must have ended where the recorded one did,
// and as it did.
std::optional<timeline_error> check_end(const run_state &run, const timeline_command &command,
                                        const std::optional<timeline_command> &previous) {
    const auto ending = static_cast<timeline_ending>(command.numbers[0]);
    const std::string word = timeline_ending_word(ending);
    if (run.ended == play_ending::none) {
        return at(command,
                  "the recorded game ended here (" + word + "), but the replayed game goes on");
    }
    if (!previous || previous->line != run.end_line || !run.end_on_last) {
        return at(command, "the replayed game ended at line " + std::to_string(run.end_line) +
                               ", before the recorded one");
    }
    const int status = play_status(run.ended);
    if ((ending == timeline_ending::failed) != (status != 0)) {
        return at(command, "the replayed game ended with status " + std::to_string(status) +
                               ", not as the recording says (" + word + ")");
    }
    return std::nullopt;
}

} // namespace

// A replay under way: the commands read so far, and the pass line it stands in, if any.
struct replay_progress {
    command_source script;
    run_state run;
    platform_hooks previous_hooks; // put back at the end
    std::optional<timeline_command> previous;
    std::optional<timeline_error> unreadable;
    std::optional<pass_line> passes; // the pass line under way
};

namespace {

// The replay's end: the hooks in force before it go back.
replay_result finish(replay_progress &progress, const replay_result &outcome) {
    platform_set_hooks(progress.previous_hooks);
    return outcome;
}

// Runs commands on from where the replay stands, up to its end or the driver's wait.
std::optional<replay_result> run_commands(replay_progress &progress) {
    run_state &run = progress.run;
    command_source &script = *run.script;
    std::optional<timeline_command> &previous = progress.previous;
    std::optional<timeline_error> &unreadable = progress.unreadable;
    if (progress.passes) {
        const passes_went went = run_passes(run, *progress.passes);
        if (went == passes_went::stopped) {
            return result(run, replay_outcome::stopped);
        }
        if (went == passes_went::waiting) {
            return std::nullopt;
        }
        previous = progress.passes->command;
        progress.passes.reset();
    }
    timeline_command c{};
    for (; script.next(c, unreadable); previous = c) {
        const bool recording_end_line =
            c.kind == timeline_kind::end || c.kind == timeline_kind::state;
        if (run.ended != play_ending::none && !recording_end_line) {
            if (script.recorded_end == 0) {
                // A timeline without an end line: what follows play's end is not run.
                tell_ended(run);
                return result(run, replay_outcome::ended);
            }
            return result(run, replay_outcome::mismatch,
                          timeline_error{script.recorded_end, "the replayed game ended at line " +
                                                                  std::to_string(run.end_line) +
                                                                  ", before the recorded one"});
        }
        switch (c.kind) {
        case timeline_kind::clock:
            g_scripted.now = c.numbers[0];
            g_scripted.step = c.numbers[1];
            break;
        case timeline_kind::reads:
            // Once the queue runs dry, the clock stays on the value read last, as after clock
            // V.
            g_scripted.queued.push_back({c.numbers[0], c.numbers[1]});
            g_scripted.now = c.numbers[0];
            g_scripted.step = 0;
            break;
        case timeline_kind::start:
            start(run, c);
            break;
        case timeline_kind::keydown:
        case timeline_kind::keyup:
        case timeline_kind::mousedown:
        case timeline_kind::mouseup:
        case timeline_kind::closewindow:
        case timeline_kind::event:
        case timeline_kind::active:
            g_scripted.events.push_back(timeline_event(c));
            break;
        case timeline_kind::pass: {
            progress.passes = pass_line{c, 0};
            const passes_went went = run_passes(run, *progress.passes);
            if (went == passes_went::stopped) {
                return result(run, replay_outcome::stopped);
            }
            if (went == passes_went::waiting) {
                return std::nullopt;
            }
            progress.passes.reset();
            break;
        }
        case timeline_kind::dump:
            if (run.driver->dump != nullptr) {
                run.driver->dump(dump_state(scripted_next_reading()));
            }
            break;
        case timeline_kind::end: {
            if (auto fault = check_end(run, c, previous)) {
                return result(run, replay_outcome::mismatch, fault);
            }
            if (run.driver->dump != nullptr && !run.end_state.empty()) {
                run.driver->dump(run.end_state);
            }
            tell_ended(run);
            break;
        }
        case timeline_kind::state:
            if (!states_agree(run, script.state)) {
                return result(run, replay_outcome::mismatch,
                              at(c, "the replayed state differs from the recorded one"));
            }
            break;
        }
    }
    if (run.ended != play_ending::none) {
        // A recording's end line has already said so.
        if (script.recorded_end == 0) {
            tell_ended(run);
        }
        return result(run, replay_outcome::ended);
    }
    if (unreadable) {
        return result(run, replay_outcome::unreadable, unreadable);
    }
    return result(run, replay_outcome::finished);
}

replay_under_way begin(command_source script, const replay_driver &driver, runner &play) {
    const platform_hooks previous = platform_current_hooks();
    scripted_platform_reset();
    platform_set_hooks(scripted_platform_hooks(previous.exit));
    auto *progress = new replay_progress{std::move(script), {}, previous, {}, {}, {}};
    progress->run.driver = &driver;
    progress->run.play = &play;
    progress->run.script = &progress->script;
    return replay_under_way(progress);
}

replay_result run_to_end(replay_progress &progress) {
    std::optional<replay_result> outcome;
    while (!outcome) {
        outcome = replay_advance(progress);
    }
    return *outcome;
}

} // namespace

replay_result replay_run(const timeline &script, const replay_driver &driver, runner &play) {
    std::size_t next = 0;
    std::int64_t recorded_end = 0;
    for (const timeline_command &command : script.commands) {
        recorded_end = command.kind == timeline_kind::end ? command.line : recorded_end;
    }
    command_source source{
        [&script, &next](timeline_command &command, std::optional<timeline_error> &) {
            if (next == script.commands.size()) {
                return false;
            }
            command = script.commands[next++];
            return true;
        },
        recorded_end, script.state};
    return run_to_end(*begin(std::move(source), driver, play));
}

replay_result replay_run(timeline_file &file, const replay_driver &driver, runner &play) {
    command_source source{[&file](timeline_command &command, std::optional<timeline_error> &error) {
                              return timeline_file_next(file, command, error);
                          },
                          file.end_line, file.state};
    return run_to_end(*begin(std::move(source), driver, play));
}

void replay_progress_end::operator()(replay_progress *progress) const {
    delete progress;
}

replay_under_way replay_begin(timeline_file &file, const replay_driver &driver, runner &play) {
    command_source source{[&file](timeline_command &command, std::optional<timeline_error> &error) {
                              return timeline_file_next(file, command, error);
                          },
                          file.end_line, file.state};
    return begin(std::move(source), driver, play);
}

std::optional<replay_result> replay_advance(replay_progress &progress) {
    if (std::optional<replay_result> outcome = run_commands(progress)) {
        return finish(progress, *outcome);
    }
    return std::nullopt;
}

} // namespace cirkulon
