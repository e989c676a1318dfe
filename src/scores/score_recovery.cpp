// score_recovery.cpp: the leftovers of crashed games found, replayed within a budget, and
// entered or removed, in a process that dies with the game.
#include "scores/score_recovery.hpp"

#include "platform/platform_files.hpp"
#include "platform/platform_process.hpp"
#include "play/runner.hpp"
#include "record/replay.hpp"
#include "record/timeline.hpp"
#include "rules/game.hpp"
#include "rules/game_summary.hpp"
#include "scores/score_game_entry.hpp"
#include "scores/score_store.hpp"
#include "scores/score_store_internal.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace cirkulon {

namespace {

// The recovery gives way to the game it runs beside.
constexpr int kNiceness = 10;

// A replay may spend as much processor time as its game was played, and this much more: the
// game ran the same passes, and drew each one, in that time. A recording that asks more (a
// line of four billion passes) is no game's, and is not replayed to its end.
constexpr double kReplaySlackMs = 10000.0;
constexpr std::uint64_t kPassesBetweenLooks = 1024; // the processor's clock is read this seldom

// What a crashed game left: a recording under its playing name, or one under its kept name
// that the table does not name.
enum class leftover_kind { crashed, lost };

struct leftover {
    std::string name;
    leftover_kind kind;
    platform_taken_file file; // open and locked while the recovery has it
};

// Under the table's lock, with the table just read: every leftover there, opened and locked.
std::vector<leftover> find_leftovers(const std::string &directory, const score_table &table) {
    std::set<std::string> named;
    for (const score_entry &entry : table.entries) {
        named.insert(entry.recording);
    }
    std::vector<leftover> found;
    for (const std::string &name : platform_list_directory(directory)) {
        const bool crashed = score_store_playing_name(name);
        if (!crashed && (!scores_recording_name_date(name) || named.count(name) != 0)) {
            continue;
        }
        // A running game holds its own recording, another start's recovery the ones it has:
        // those are not taken, nor anything but a regular file.
        const platform_taken_file file = platform_take_file(score_store_path(directory, name));
        if (file.fd >= 0) {
            found.push_back({name, crashed ? leftover_kind::crashed : leftover_kind::lost, file});
        }
    }
    // The smallest are replayed first.
    std::sort(found.begin(), found.end(),
              [](const leftover &a, const leftover &b) { return a.file.bytes < b.file.bytes; });
    return found;
}

// The replay under way, for the driver's plain functions.
struct replay_budget {
    double began_ms = 0.0; // the processor's clock when the replay began
    std::uint64_t passes = 0;
    bool spent = false;
};

replay_budget g_budget;

void start_game() {
    game_init();
}

bool within_budget() {
    if (++g_budget.passes % kPassesBetweenLooks != 0) {
        return true;
    }
    const double played_ms = g_game->map != nullptr ? static_cast<double>(game_played_ms()) : 0.0;
    g_budget.spent = platform_processor_ms() - g_budget.began_ms > played_ms + kReplaySlackMs;
    return !g_budget.spent;
}

// The game as the leftover's recording leaves it, or why there is none: where its replay
// parts from it, or that it asked more than its budget.
struct replayed {
    std::optional<score_entry> game;
    std::string fault;
    bool too_long = false;
};

replayed replay_leftover(const std::string &path, int fd) {
    const platform_opened copy = platform_file_duplicate(fd); // the leftover's own keeps its lock
    if (copy.fd < 0) {
        return {std::nullopt, std::strerror(copy.error)};
    }
    timeline_file script;
    if (const auto fault = timeline_open_descriptor(copy.fd, path, script)) {
        return {std::nullopt, timeline_error_text(*fault, "cirkulon")};
    }
    g_budget = replay_budget{platform_processor_ms(), 0, false};
    runner play;
    const replay_result result =
        replay_run(script, {start_game, nullptr, within_budget, nullptr, nullptr, nullptr}, play);
    if (g_budget.spent) {
        return {std::nullopt, "it runs longer than its game could have", true};
    }
    if (result.outcome != replay_outcome::ended && result.outcome != replay_outcome::finished) {
        return {std::nullopt,
                result.fault ? timeline_error_text(*result.fault, "cirkulon") : "it stopped"};
    }
    if (g_game == nullptr || g_game->map == nullptr) {
        return {std::nullopt, "its game did not start"};
    }
    return {score_game_entry(0), {}};
}

void say_entered(const std::string &directory, const leftover &left, const score_entry &game,
                 const score_place &placed, const score_table &table) {
    const std::string kept = score_store_path(directory, table.entries[placed.place - 1].recording);
    if (left.kind == leftover_kind::crashed) {
        std::fprintf(stderr,
                     "cirkulon: a game that crashed on %s is kept with the high scores, %s of "
                     "%zu: %s\n",
                     scores_date_text(game.date).c_str(), scores_place_words(placed.place).c_str(),
                     placed.kept, kept.c_str());
    } else {
        std::fprintf(stderr,
                     "cirkulon: a game that the high scores had lost is entered again, %s of "
                     "%zu: %s\n",
                     scores_place_words(placed.place).c_str(), placed.kept, kept.c_str());
    }
}

void say_removed(const leftover &left, const std::string &path, const std::string &why) {
    std::fprintf(stderr, "cirkulon: removed %s, %s: %s\n", path.c_str(),
                 left.kind == leftover_kind::crashed ? "left by a game that crashed"
                                                     : "a game that the high scores had lost",
                 why.c_str());
}

// One leftover, replayed, then entered or removed under the lock.
void recover(const std::string &directory, std::int64_t now, const leftover &left) {
    const std::string path = score_store_path(directory, left.name);
    const replayed replay = replay_leftover(path, left.file.fd);
    if (!replay.game) {
        if (left.kind == leftover_kind::crashed) {
            platform_remove(path);
            say_removed(left, path,
                        replay.too_long
                            ? "its replay runs longer than its game could have"
                            : "its replay cannot run through it (" + replay.fault + ")");
        } else {
            std::fprintf(stderr,
                         "cirkulon: %s is not in the high scores, and its replay cannot run "
                         "through it (%s): left as it is\n",
                         path.c_str(), replay.fault.c_str());
        }
        return;
    }
    score_entry game = *replay.game;
    game.date = left.kind == leftover_kind::crashed ? left.file.written_s
                                                    : *scores_recording_name_date(left.name);
    const score_table_lock lock(directory);
    score_table table;
    if (!lock.held() || !score_store_load_table(directory, now, table, false)) {
        return; // it waits for a start that can enter it
    }
    for (const score_entry &entry : table.entries) {
        if (entry.recording == left.name) {
            return; // another start entered it meanwhile
        }
    }
    const score_place placed = score_store_keep(
        directory, table, game, {path, left.file.fd, left.kind == leftover_kind::lost});
    if (placed.known && placed.place != 0) {
        say_entered(directory, left, game, placed, table);
    } else if (placed.known) {
        say_removed(left, path,
                    scores_may_enter(game) ? "it is not among the ten best" : "it scored nothing");
    }
}

} // namespace

void score_recovery_start(score_recovery &recovery, const std::string &directory, std::int64_t now,
                          bool say_unreadable) {
    recovery.process = platform_start_child(
        [&directory, now, say_unreadable] { score_recovery_run(directory, now, say_unreadable); },
        kNiceness);
}

void score_recovery_begin(score_recovery &recovery, const score_store &store, std::int64_t now) {
    if (store.found) {
        score_recovery_start(recovery, store.directory, now, !store.unreadable_said);
    }
}

bool score_recovery_running(score_recovery &recovery, bool wait) {
    return platform_child_running(recovery.process, wait);
}

void score_recovery_stop(score_recovery &recovery) {
    platform_child_stop(recovery.process);
}

void score_recovery_run(const std::string &directory, std::int64_t now, bool say_unreadable) {
    std::vector<leftover> found;
    {
        const score_table_lock lock(directory);
        score_table table;
        if (!lock.held() || !score_store_load_table(directory, now, table, say_unreadable)) {
            return;
        }
        found = find_leftovers(directory, table);
    }
    for (const leftover &left : found) {
        recover(directory, now, left);
        platform_file_close(left.file.fd);
    }
}

} // namespace cirkulon
