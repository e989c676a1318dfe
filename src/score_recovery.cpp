// score_recovery.cpp: the leftovers of crashed games found, replayed within a budget, and
// entered or removed, in a process that dies with the game.
#include "score_recovery.hpp"

#include "game.hpp"
#include "map.hpp"
#include "replay.hpp"
#include "runner.hpp"
#include "score_store.hpp"
#include "score_store_internal.hpp"
#include "timeline.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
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
constexpr double kMsPerSecond = 1000.0;
constexpr double kMsPerNanosecond = 1e-6;

// The recovery under way, for the game's way out: it dies with the game.
score_recovery g_running;

void stop_running() {
    score_recovery_stop(g_running);
}

// What a crashed game left: a recording under its playing name, or one under its kept name
// that the table does not name.
enum class leftover_kind { crashed, lost };

struct leftover {
    std::string name;
    leftover_kind kind;
    int fd;               // open and locked while the recovery has it
    off_t bytes;          // the smallest are replayed first
    std::int64_t written; // s since 1970: when the file was last written
};

// Opens a leftover to look at it, only when it is a regular file, without waiting for
// anything (a pipe would wait for a writer), and locks it when no other process holds it:
// a running game holds its own recording, another start's recovery the ones it has. -1 when it
// is not to be touched.
int open_leftover(const std::string &path, struct stat &file) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Under the table's lock, with the table just read: every leftover there, opened and locked.
std::vector<leftover> find_leftovers(const std::string &directory, const score_table &table) {
    std::set<std::string> named;
    for (const score_entry &entry : table.entries) {
        named.insert(entry.recording);
    }
    std::vector<leftover> found;
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(directory.c_str()), closedir);
    if (!listing) {
        return found;
    }
    while (const dirent *item = readdir(listing.get())) {
        const std::string name = item->d_name;
        const bool crashed = score_store_playing_name(name);
        if (!crashed && (!scores_recording_name_date(name) || named.count(name) != 0)) {
            continue;
        }
        struct stat file {};
        const int fd = open_leftover(score_store_path(directory, name), file);
        if (fd >= 0) {
            found.push_back({name, crashed ? leftover_kind::crashed : leftover_kind::lost, fd,
                             file.st_size, static_cast<std::int64_t>(file.st_mtime)});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const leftover &a, const leftover &b) { return a.bytes < b.bytes; });
    return found;
}

double processor_ms() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * kMsPerSecond +
           static_cast<double>(now.tv_nsec) * kMsPerNanosecond;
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
    g_budget.spent = processor_ms() - g_budget.began_ms > played_ms + kReplaySlackMs;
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
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0); // the leftover's own keeps its lock
    if (copy < 0) {
        return {std::nullopt, std::strerror(errno)};
    }
    timeline_file script;
    if (const auto fault = timeline_open_descriptor(copy, path, script)) {
        return {std::nullopt, timeline_error_text(*fault, "cirkulon")};
    }
    g_budget = replay_budget{processor_ms(), 0, false};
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
    return {score_store_entry_of_game(0), {}};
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
    const replayed replay = replay_leftover(path, left.fd);
    if (!replay.game) {
        if (left.kind == leftover_kind::crashed) {
            unlink(path.c_str());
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
    game.date =
        left.kind == leftover_kind::crashed ? left.written : *scores_recording_name_date(left.name);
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
    const score_place placed =
        score_store_keep(directory, table, game, {path, left.fd, left.kind == leftover_kind::lost});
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
    static const bool killed_on_exit = std::atexit(stop_running) == 0;
    static_cast<void>(killed_on_exit);
    std::fflush(nullptr); // nothing waiting in a buffer is written twice
    const pid_t game = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Killed by the kernel when the game ends, however it ends; and the game may have ended
        // already, before the request was made.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != game) {
            _exit(0);
        }
        // It keeps nothing of the game's open but standard error, for its lines: a pipe that
        // the game records into must see its end when the game closes it.
        const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nothing >= 0) {
            dup2(nothing, STDOUT_FILENO);
        }
        closefrom(STDERR_FILENO + 1);
        static_cast<void>(setpriority(PRIO_PROCESS, 0, kNiceness));
        score_recovery_run(directory, now, say_unreadable);
        _exit(0);
    }
    if (child > 0) {
        recovery.process = child;
        g_running.process = child;
    }
}

bool score_recovery_running(score_recovery &recovery, bool wait) {
    if (recovery.process <= 0) {
        return false;
    }
    int status = 0;
    pid_t done = 0;
    do {
        done = waitpid(recovery.process, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) {
        return true;
    }
    if (g_running.process == recovery.process) {
        g_running.process = -1;
    }
    recovery.process = -1;
    return false;
}

void score_recovery_stop(score_recovery &recovery) {
    if (recovery.process > 0) {
        kill(recovery.process, SIGKILL);
        score_recovery_running(recovery, true);
    }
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
        close(left.fd);
    }
}

} // namespace cirkulon
