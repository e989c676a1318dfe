// replay.cpp: cirkulon-replay, the game's logic driven by a timeline or a recording, no window.
#include "replay.hpp"
#include "game.hpp"
#include "options.hpp"
#include "timeline.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// The replayed game did not do what the recording says the game did.
constexpr int kMismatchStatus = 1;

// The game's start-up without the title screen and the video set-up, in the game's order.
void start_play() {
    cirkulon::game_init();
    cirkulon::game_start();
}

void print_state(const std::string &state) {
    std::puts(state.c_str());
}

void print_exit(int status) {
    std::printf("{\"exit\":%d}\n", status);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: cirkulon-replay [TIMELINE]\n");
        return cirkulon::kUsageStatus;
    }
    cirkulon::timeline script;
    if (argc == 2) {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cirkulon-replay: cannot open %s: %s\n", argv[1],
                         std::strerror(errno));
            return cirkulon::kUsageStatus;
        }
        script = cirkulon::timeline_parse(file);
    } else {
        script = cirkulon::timeline_parse(std::cin);
    }
    if (script.error) {
        std::fprintf(stderr, "line %d: %s\n", script.error->line, script.error->message.c_str());
        return cirkulon::kUsageStatus;
    }

    const cirkulon::replay_result result =
        cirkulon::replay_run(script, {start_play, nullptr, nullptr, print_state, print_exit});
    std::fflush(stdout);
    switch (result.outcome) {
    case cirkulon::replay_outcome::mismatch:
        std::fprintf(stderr, "line %d: %s\n", result.mismatch->line,
                     result.mismatch->message.c_str());
        return kMismatchStatus;
    case cirkulon::replay_outcome::exited:
        return result.status;
    default:
        return 0;
    }
}
