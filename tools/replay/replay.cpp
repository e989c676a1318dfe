// replay.cpp: cirkulon-replay, play driven by a timeline or a recording through the game's own
// runner, with no window.
#include "replay.hpp"
#include "game.hpp"
#include "happenings.hpp"
#include "options.hpp"
#include "runner.hpp"
#include "timeline.hpp"

#include <getopt.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace cirkulon;

// The replayed game did not do what the recording says the game did.
constexpr int kMismatchStatus = 1;

constexpr const char *kUsage = "usage: cirkulon-replay [--json] [--happenings] [TIMELINE]";

struct tool_choice {
    bool json = false;       // the dump lines and the exit, even for a recording
    bool happenings = false; // each pass's happenings, one line a pass, and nothing else
    const char *path = nullptr;
};

bool g_print_json = true;

void start_play() {
    game_init();
}

void print_state(const std::string &state) {
    if (g_print_json) {
        std::puts(state.c_str());
    }
}

void print_exit(int status) {
    if (g_print_json) {
        std::printf("{\"exit\":%d}\n", status);
    }
}

void print_happenings(const happening_list &list) {
    std::puts(happenings_line(list).c_str());
}

bool is_recording(const timeline &script) {
    for (const timeline_command &command : script.commands) {
        if (command.kind == timeline_kind::end) {
            return true;
        }
    }
    return false;
}

// 15301 as "15 301": a long count is easier to read in groups of three.
std::string grouped(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            text += ' ';
        }
        text += digits[i];
    }
    return text;
}

bool read_choice(int argc, char *argv[], tool_choice &choice) {
    static const option kLongOptions[] = {{"json", no_argument, nullptr, 'j'},
                                          {"happenings", no_argument, nullptr, 'p'},
                                          {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int c = 0; (c = getopt_long(argc, argv, "", kLongOptions, nullptr)) != -1;) {
        switch (c) {
        case 'j':
            choice.json = true;
            break;
        case 'p':
            choice.happenings = true;
            break;
        default:
            return false;
        }
    }
    if (argc - optind > 1) {
        return false;
    }
    choice.path = optind < argc ? argv[optind] : nullptr;
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    tool_choice choice;
    if (!read_choice(argc, argv, choice)) {
        std::fprintf(stderr, "%s\n", kUsage);
        return kUsageStatus;
    }
    const timeline script = read_timeline_file(choice.path != nullptr ? choice.path : "-");
    if (script.error) {
        if (script.error->line == 0) {
            std::fprintf(stderr, "cirkulon-replay: %s\n", script.error->message.c_str());
        } else {
            std::fprintf(stderr, "line %d: %s\n", script.error->line,
                         script.error->message.c_str());
        }
        return kUsageStatus;
    }

    // A hand-written timeline says what it found in JSON; a recording, in one line for a person.
    const bool recording = is_recording(script);
    g_print_json = !choice.happenings && (choice.json || !recording);
    runner play;
    if (choice.happenings) {
        play.listeners.push_back({nullptr, nullptr, print_happenings, nullptr});
    }
    const replay_result result =
        replay_run(script, {start_play, nullptr, nullptr, nullptr, print_state, print_exit}, play);
    if (result.outcome == replay_outcome::mismatch) {
        std::fflush(stdout);
        std::fprintf(stderr, "line %d: %s\n", result.mismatch->line,
                     result.mismatch->message.c_str());
        return kMismatchStatus;
    }
    if (recording && !g_print_json && !choice.happenings &&
        result.outcome == replay_outcome::ended) {
        std::printf("%s: the replay reaches the recorded end (%s of play, %s %s)\n",
                    choice.path != nullptr ? choice.path : "standard input",
                    game_time_played().c_str(), grouped(result.passes).c_str(),
                    result.passes == 1 ? "pass" : "passes");
    }
    return result.outcome == replay_outcome::ended ? result.status : 0;
}
