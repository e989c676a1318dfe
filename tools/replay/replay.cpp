// replay.cpp: cirkulon-replay, play driven by a timeline or a recording through the game's own
// runner, with no window.
#include "record/replay.hpp"
#include "play/runner.hpp"
#include "programs/options.hpp"
#include "record/timeline.hpp"
#include "rules/game.hpp"
#include "rules/game_summary.hpp"
#include "rules/happenings.hpp"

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

void start_play() {
    game_init();
}

void print_state(const std::string &state) {
    std::puts(state.c_str());
}

void print_exit(int status) {
    std::printf("{\"exit\":%d}\n", status);
}

void print_happenings(const platform_pass & /*input*/, const happening_list &list) {
    std::puts(happenings_line(list).c_str());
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

// How far the replay went, as a person reads it: "(2 min 14 s of play, 15 301 passes)".
std::string reach_words(const replay_result &result) {
    return "(" + game_time_played() + " of play, " + grouped(result.passes) +
           (result.passes == 1 ? " pass)" : " passes)");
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
    timeline_file script;
    if (const auto fault = timeline_open(choice.path != nullptr ? choice.path : "-", {}, script)) {
        std::fprintf(stderr, "%s\n", timeline_error_text(*fault, "cirkulon-replay").c_str());
        return kUsageStatus;
    }

    // A hand-written timeline says what it found in JSON; a recording, in one line for a person.
    const bool recorded = script.recording() || script.recording_without_end();
    const bool json = !choice.happenings && (choice.json || !recorded);
    runner play;
    if (choice.happenings) {
        play.listeners.push_back({nullptr, nullptr, print_happenings, nullptr});
    }
    const replay_result result =
        replay_run(script,
                   {start_play, nullptr, nullptr, nullptr, json ? print_state : nullptr,
                    json ? print_exit : nullptr},
                   play);
    std::fflush(stdout);
    if (result.outcome == replay_outcome::mismatch ||
        result.outcome == replay_outcome::unreadable) {
        std::fprintf(stderr, "%s\n", timeline_error_text(*result.fault, "cirkulon-replay").c_str());
        return result.outcome == replay_outcome::mismatch ? kMismatchStatus : kUsageStatus;
    }
    if (script.recording() && !json && !choice.happenings &&
        result.outcome == replay_outcome::ended) {
        // Cut short after its end line, the recording lost the state there was to check.
        const std::string cut = script.torn_line == 0
                                    ? ""
                                    : "the recording is cut short at line " +
                                          std::to_string(script.torn_line) + ", its state lost; ";
        std::printf("%s: %sthe replay reaches the recorded end %s\n", script.name.c_str(),
                    cut.c_str(), reach_words(result).c_str());
    }
    // A crashed game's recording has nothing to check at its end: how far it goes is the news.
    if (script.recording_without_end() && !json && !choice.happenings) {
        const bool ends = result.outcome == replay_outcome::ended;
        const std::string cut = ends || script.torn_line == 0
                                    ? ""
                                    : " to line " + std::to_string(script.torn_line - 1) +
                                          ", where the file is cut short";
        std::printf("%s: the recording has no end; %s%s %s\n", script.name.c_str(),
                    ends ? "its game ends in the replay" : "the replay runs through it",
                    cut.c_str(), reach_words(result).c_str());
    }
    return result.outcome == replay_outcome::ended ? result.status : 0;
}
