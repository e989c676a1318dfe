// main.cpp: the command line, and the choice of what to run: the game, or a recording's playback.
#include "graphic.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "playback.hpp"
#include "session.hpp"
#include "sound.hpp"

#include <cstdio>

namespace {

using namespace cirkulon;

// Help is tested before version, so with both given only the help prints; either one returns
// before a window or sound choice is made.
int run(const options &chosen) {
    if (chosen.help) {
        std::fputs(options_help().c_str(), stdout);
        return 0;
    }
    if (chosen.version) {
        std::printf("cirkulon %s\n", CIRKULON_VERSION);
        return 0;
    }
    graphic_choose_window(chosen.window);
    sound_choose(chosen.sound);
    // Parsing has refused --record together with --play, so a recording to show excludes one to
    // make; each path goes on both resolved and as typed.
    if (!chosen.play_path.empty()) {
        return playback_run(options_caller_path(chosen.play_path), chosen.play_path,
                            chosen.fullscreen);
    }
    return session_run({chosen.fullscreen, options_caller_path(chosen.record_path),
                        chosen.record_path, chosen.force});
}

} // namespace

int main(int argc, char *argv[]) {
    const options_result parsed = options_parse(argc, argv);
    if (parsed.error) {
        std::fprintf(stderr, "%s\n", parsed.error->c_str());
        return kUsageStatus;
    }
    // The status of the run leaves through platform_exit.
    platform_exit(run(parsed.chosen));
}
