// store_game.cpp: a game played through the high-score store as the game plays one, on a
// scripted clock and with no window, for the tests that kill it in its end-of-game write.
//
//   store_game play MS     the start-up (its tidying waited for), then a game recorded into the
//                          store from the start-up at 0 ms, a pass every 40 ms up to MS, closed
//                          by the window; its entry; the score line on standard output. The end
//                          of game's write, from the pass that ends play to the entry's last
//                          step, stands between two markers that a tracer sees: an access() of
//                          /cirkulon-end-of-game-write-begins and of ...-ends.
//   store_game check       the start-up and its tidying, waited for; then one line a file of the
//                          data directory ("file NAME"), and one an entry of its table ("entry
//                          SCORE DATE RECORDING"), or "damaged FAULT".
//
// The data directory is the store's own: XDG_DATA_HOME says where.
#include "platform/platform.hpp"
#include "platform/scripted_platform.hpp"
#include "play/runner.hpp"
#include "record/recorder.hpp"
#include "rules/game.hpp"
#include "rules/game_summary.hpp"
#include "scores/score_game_entry.hpp"
#include "scores/score_recovery.hpp"
#include "scores/score_store.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace {

using namespace cirkulon;

constexpr std::uint32_t kPassMs = 40;
constexpr int kUsageStatus = 2;

[[noreturn]] void scripted_exit(int status) {
    std::exit(status);
}

std::uint32_t scripted_wall_ticks() {
    return g_scripted.now;
}

// A mark in the trace of system calls: a path that exists nowhere.
void mark(const char *what) {
    static_cast<void>(access(what, F_OK));
}

int play(std::uint32_t last_ms) {
    game_init();
    score_store store;
    score_store_open(store);
    score_recovery recovery;
    score_recovery_begin(recovery, store, std::time(nullptr));
    score_recovery_running(recovery, true);
    scripted_platform_reset();
    platform_set_hooks(scripted_platform_hooks(scripted_exit));
    platform_set_wall_clock(scripted_wall_ticks);

    const int copy = score_store_begin(store);
    if (copy < 0) {
        return 1;
    }
    recorder_copy_to(copy, store.playing_path);
    recorder_begin();
    runner run;
    run.listeners.push_back(recorder_listener());
    if (runner_start(run) != play_ending::none) {
        return 1;
    }
    for (std::uint32_t ms = kPassMs; ms <= last_ms; ms += kPassMs) {
        g_scripted.now = ms;
        if (runner_pass(run) != play_ending::none) {
            return 1;
        }
    }
    SDL_Event closed{};
    closed.type = SDL_QUIT;
    g_scripted.events.push_back(closed);
    mark("/cirkulon-end-of-game-write-begins");
    const play_ending how = runner_pass(run);
    recorder_close();
    const score_place placed =
        score_store_enter(store, score_game_entry(std::time(nullptr)), recorder_copy_whole());
    mark("/cirkulon-end-of-game-write-ends");
    std::printf("%s: %s\n", game_summary().c_str(), score_store_place_words(placed).c_str());
    return how == play_ending::window ? 0 : 1;
}

int check() {
    score_store store;
    score_store_open(store);
    score_recovery recovery;
    score_recovery_begin(recovery, store, std::time(nullptr));
    score_recovery_running(recovery, true);
    std::set<std::string> names;
    if (DIR *listing = opendir(store.directory.c_str())) {
        while (const dirent *item = readdir(listing)) {
            names.insert(item->d_name);
        }
        closedir(listing);
    }
    for (const std::string &name : names) {
        if (name != "." && name != "..") {
            std::printf("file %s\n", name.c_str());
        }
    }
    const score_reading reading = score_store_read(store.directory);
    if (!reading.table) {
        std::printf("damaged %s\n", reading.fault.c_str());
        return 0;
    }
    for (const score_entry &entry : reading.table->entries) {
        std::printf("entry %d %s %s\n", static_cast<int>(entry.score),
                    scores_date_text(entry.date).c_str(), entry.recording.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && argc == 3) {
        return play(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    }
    if (mode == "check" && argc == 2) {
        return check();
    }
    std::fprintf(stderr, "usage: store_game play MS | store_game check\n");
    return kUsageStatus;
}
