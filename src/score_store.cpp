// score_store.cpp: the data directory of the high scores: the lock, the table's file, the
// recordings of the best games, and what a crashed game left there.
#include "score_store.hpp"

#include "game.hpp"
#include "map.hpp"
#include "replay.hpp"
#include "runner.hpp"
#include "timeline.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

namespace cirkulon {

namespace {

constexpr const char *kLockFile = "lock";
constexpr const char *kNewTableFile = "scores.txt.new";
constexpr const char *kPlayingPrefix = "playing-"; // a game under way, or one that crashed
constexpr const char *kRecordingSuffix = ".rec";
constexpr mode_t kDirectoryMode = 0755;
constexpr mode_t kFileMode = 0644;

std::string in(const std::string &directory, const std::string &name) {
    return directory + "/" + name;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The date in a file name: no colons, which some tools take for a host or a drive.
std::string date_for_name(std::int64_t date) {
    std::string text = scores_date_text(date);
    for (char &c : text) {
        c = c == ':' ? '-' : c;
    }
    return text;
}

// The lock on the table, held from reading it to renaming the new one into place, so that two
// games that end at once enter one after the other.
class table_lock {
  public:
    explicit table_lock(const std::string &directory)
        : fd_(open(in(directory, kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode)) {
        if (fd_ < 0) {
            error_ = std::strerror(errno);
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = std::strerror(errno);
                break;
            }
        }
    }
    ~table_lock() {
        if (fd_ >= 0) {
            close(fd_); // the lock goes with the descriptor
        }
    }
    table_lock(const table_lock &) = delete;
    table_lock &operator=(const table_lock &) = delete;
    bool held() const { return error_.empty(); }
    const std::string &error() const { return error_; }

  private:
    int fd_;
    std::string error_;
};

// Reads the whole file. False with errno set when it cannot; a missing file is an empty one.
bool read_whole(const std::string &path, std::string &text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int why = errno;
            close(fd);
            errno = why;
            return n == 0;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool write_whole(int fd, const std::string &text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            errno = n == 0 ? ENOSPC : errno;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The table into a new file, then renamed over the old one: a reader sees the one or the other,
// whole, and a failure on the way leaves the old one. False with errno set.
bool write_table(const std::string &directory, const score_table &table) {
    const std::string fresh = in(directory, kNewTableFile);
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        return false;
    }
    const bool written = write_whole(fd, scores_text(table)) && fsync(fd) == 0;
    const int why = errno;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(fresh.c_str(), in(directory, kScoresFile).c_str()) == 0) {
        return true;
    }
    const int failure = written && closed ? errno : written ? ENOSPC : why;
    unlink(fresh.c_str());
    errno = failure;
    return false;
}

void say_not_written(const std::string &directory) {
    std::fprintf(stderr,
                 "cirkulon: the high scores could not be written: %s: %s; the table "
                 "stays as it was\n",
                 in(directory, kScoresFile).c_str(), std::strerror(errno));
}

// A name for the damaged table beside it, with the date, that no file has yet.
std::string damaged_name(const std::string &directory, std::int64_t now) {
    const std::string base = "scores-damaged-" + date_for_name(now);
    std::string name = base + ".txt";
    for (int n = 2; access(in(directory, name).c_str(), F_OK) == 0; ++n) {
        name = base + "-" + std::to_string(n) + ".txt";
    }
    return name;
}

// The table, under the lock. A damaged one is moved aside and an empty one written in its
// place, with one line; one that cannot be read counts as empty, with one line. False when
// the table could not be read or begun anew: it is then not to be written over.
bool load_table(const std::string &directory, std::int64_t now, score_table &table) {
    table = score_table{};
    const std::string path = in(directory, kScoresFile);
    std::string text;
    if (!read_whole(path, text)) {
        std::fprintf(stderr, "cirkulon: cannot read the high scores: %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (text.empty()) {
        return true;
    }
    score_reading reading = scores_read(text);
    if (reading.table) {
        table = std::move(*reading.table);
        return true;
    }
    const std::string aside = damaged_name(directory, now);
    if (rename(path.c_str(), in(directory, aside).c_str()) != 0) {
        std::fprintf(stderr,
                     "cirkulon: the high scores in %s are damaged (%s) and cannot be "
                     "moved aside: %s\n",
                     path.c_str(), reading.fault.c_str(), std::strerror(errno));
        return false;
    }
    std::fprintf(stderr,
                 "cirkulon: the high scores in %s were damaged (%s): moved aside to %s, "
                 "and a new table begun\n",
                 path.c_str(), reading.fault.c_str(), aside.c_str());
    if (!write_table(directory, table)) {
        say_not_written(directory);
        return false;
    }
    return true;
}

// The name an entry's recording is kept under: its date and score, and a number when another
// game has that name already.
std::string entry_name(const std::string &directory, const score_table &table,
                       const score_entry &entry) {
    const std::string base = date_for_name(entry.date) + "-" + std::to_string(entry.score);
    const auto taken = [&](const std::string &name) {
        for (const score_entry &kept : table.entries) {
            if (kept.recording == name) {
                return true;
            }
        }
        return access(in(directory, name).c_str(), F_OK) == 0;
    };
    std::string name = base + kRecordingSuffix;
    for (int n = 2; taken(name); ++n) {
        name = base + "-" + std::to_string(n) + kRecordingSuffix;
    }
    return name;
}

// The entry enters the table, its recording (at playing) kept under the entry's name and the
// table written; one that drops out takes its recording with it. playing goes when the entry
// does not enter, or cannot be kept.
score_place enter(const std::string &directory, score_table &table, score_entry entry,
                  const std::string &playing) {
    entry.recording = entry_name(directory, table, entry);
    const std::string kept = in(directory, entry.recording);
    const score_insertion inserted = scores_insert(table, entry);
    if (inserted.place == 0) {
        unlink(playing.c_str());
        return {true, 0, table.entries.size()};
    }
    if (rename(playing.c_str(), kept.c_str()) != 0) {
        std::fprintf(stderr, "cirkulon: the game's recording cannot be kept: %s: %s\n",
                     kept.c_str(), std::strerror(errno));
        unlink(playing.c_str());
        return {};
    }
    if (!write_table(directory, table)) {
        say_not_written(directory);
        unlink(kept.c_str());
        return {};
    }
    if (inserted.dropped) {
        unlink(in(directory, inserted.dropped->recording).c_str());
    }
    return {true, inserted.place, table.entries.size()};
}

// Replays a crashed game's recording in a process of its own, so that this one's field, built
// from the C library's unseeded rand, is still the one every game starts from. The entry is the
// game as its recording leaves it, when the replay runs through the recording without parting
// from it.
bool replay_crashed(const std::string &path, score_entry &entry) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        timeline_file script;
        if (!timeline_open(path, path, script)) {
            runner play;
            const replay_result result =
                replay_run(script, {game_init, nullptr, nullptr, nullptr, nullptr, nullptr}, play);
            const bool through = result.outcome == replay_outcome::ended ||
                                 result.outcome == replay_outcome::finished;
            if (through && g_game != nullptr && g_game->map != nullptr) {
                const score_entry game = score_store_entry_of_game(0);
                dprintf(ends[1], "%" PRId32 " %" PRId32 " %" PRIu32 " %" PRId32 "\n", game.score,
                        game.bricks_left, game.played_ms, game.balls);
            }
        }
        _exit(0);
    }
    close(ends[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n = 0; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    if (child < 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return std::sscanf(said.c_str(), "%" SCNd32 " %" SCNd32 " %" SCNu32 " %" SCNd32, &entry.score,
                       &entry.bricks_left, &entry.played_ms, &entry.balls) == 4;
}

// The recordings that games left in the directory: a running game holds a lock on its own, so
// a file that can be locked is a crashed game's.
std::vector<std::string> crashed_recordings(const std::string &directory) {
    std::vector<std::string> found;
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(directory.c_str()), closedir);
    if (!listing) {
        return found;
    }
    while (const dirent *item = readdir(listing.get())) {
        const std::string name = item->d_name;
        if (name.rfind(kPlayingPrefix, 0) != 0 || !ends_with(name, kRecordingSuffix)) {
            continue;
        }
        const int fd = open(in(directory, name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            found.push_back(name);
        }
        close(fd);
    }
    return found;
}

void tidy_crashed(const std::string &directory, score_table &table) {
    for (const std::string &name : crashed_recordings(directory)) {
        const std::string path = in(directory, name);
        score_entry entry;
        struct stat file {};
        if (stat(path.c_str(), &file) != 0 || !replay_crashed(path, entry)) {
            std::fprintf(stderr,
                         "cirkulon: removed %s, left by a game that crashed: its "
                         "replay cannot run through it\n",
                         path.c_str());
            unlink(path.c_str());
            continue;
        }
        entry.date = static_cast<std::int64_t>(file.st_mtime);
        const score_place placed = enter(directory, table, entry, path);
        if (placed.known && placed.place != 0) {
            std::fprintf(stderr,
                         "cirkulon: a game that crashed on %s is kept with the high "
                         "scores, %s of %zu: %s\n",
                         scores_date_text(entry.date).c_str(),
                         scores_place_words(placed.place).c_str(), placed.kept,
                         in(directory, table.entries[placed.place - 1].recording).c_str());
        } else if (placed.known) {
            std::fprintf(
                stderr, "cirkulon: removed %s, left by a game that crashed: %s\n", path.c_str(),
                scores_may_enter(entry) ? "it is not among the ten best" : "it scored nothing");
        }
    }
}

// mkdir -p: every missing directory of the path, the last one included.
bool make_directories(const std::string &path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        struct stat there {};
        if (mkdir(part.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
            return false;
        }
        if (stat(part.c_str(), &there) != 0 || !S_ISDIR(there.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

void forget_playing(score_store &store) {
    if (store.playing_fd >= 0) {
        close(store.playing_fd);
        store.playing_fd = -1;
    }
    store.playing_path.clear();
}

} // namespace

std::string score_store_directory() {
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/cirkulon";
    }
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/cirkulon";
    }
    return {};
}

score_reading score_store_read(const std::string &directory) {
    const std::string path = in(directory, kScoresFile);
    std::string text;
    if (!read_whole(path, text)) {
        return {std::nullopt, "cannot read " + path + ": " + std::strerror(errno)};
    }
    if (text.empty()) {
        return {score_table{}, {}};
    }
    score_reading reading = scores_read(text);
    if (!reading.table) {
        reading.fault = path + ": " + reading.fault;
    }
    return reading;
}

score_table score_store_open(score_store &store, std::int64_t now) {
    store.directory = score_store_directory();
    struct stat there {};
    if (store.directory.empty() || stat(store.directory.c_str(), &there) != 0 ||
        !S_ISDIR(there.st_mode)) {
        return {};
    }
    const table_lock lock(store.directory);
    if (!lock.held()) {
        // A directory that cannot be written: its table is still shown.
        score_reading reading = score_store_read(store.directory);
        return reading.table ? *reading.table : score_table{};
    }
    score_table table;
    if (load_table(store.directory, now, table)) {
        tidy_crashed(store.directory, table);
    }
    return table;
}

int score_store_begin(score_store &store) {
    forget_playing(store);
    if (store.directory.empty()) {
        store.directory = score_store_directory();
    }
    if (store.directory.empty()) {
        std::fprintf(stderr, "cirkulon: the high scores are not kept: neither XDG_DATA_HOME nor "
                             "HOME names a directory; play goes on\n");
        return -1;
    }
    const std::string path =
        in(store.directory, std::string(kPlayingPrefix) + std::to_string(getpid()) + "-" +
                                std::to_string(std::time(nullptr)) + kRecordingSuffix);
    int fd = -1;
    int copy = -1;
    if (make_directories(store.directory)) {
        // Made and locked under the table's lock: a start-up that tidies the directory never
        // sees it unlocked, as a crashed game's.
        const table_lock lock(store.directory);
        fd = lock.held() ? open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode)
                         : -1;
        copy = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    }
    if (copy < 0) {
        std::fprintf(stderr,
                     "cirkulon: the high scores are not kept: cannot write in %s: %s; "
                     "play goes on\n",
                     store.directory.c_str(), std::strerror(errno));
        if (fd >= 0) {
            close(fd);
            unlink(path.c_str());
        }
        return -1;
    }
    store.playing_fd = fd;
    store.playing_path = path;
    return copy;
}

std::string score_store_place_words(const score_place &placed) {
    if (!placed.known) {
        return {};
    }
    // An empty table takes every game that scored: this one did not.
    if (placed.place == 0 && placed.kept == 0) {
        return "not kept, as it scored nothing";
    }
    const std::string best = "your " + std::to_string(placed.kept) + " best";
    return placed.place == 0 ? "not among " + best
                             : scores_place_words(placed.place) + " of " + best;
}

score_place score_store_enter(score_store &store, const score_entry &game, bool recording_whole) {
    if (store.playing_fd < 0) {
        return {};
    }
    score_place placed;
    {
        const table_lock lock(store.directory);
        score_table table;
        if (!lock.held()) {
            std::fprintf(stderr, "cirkulon: the high scores cannot be locked: %s: %s\n",
                         in(store.directory, kLockFile).c_str(), lock.error().c_str());
            unlink(store.playing_path.c_str());
        } else if (!recording_whole || !load_table(store.directory, game.date, table)) {
            unlink(store.playing_path.c_str());
        } else {
            placed = enter(store.directory, table, game, store.playing_path);
        }
    }
    forget_playing(store);
    return placed;
}

void score_store_abandon(score_store &store) {
    if (store.playing_fd >= 0) {
        unlink(store.playing_path.c_str());
    }
    forget_playing(store);
}

score_entry score_store_entry_of_game(std::int64_t date) {
    const game &record = *g_game;
    score_entry entry;
    entry.score = record.score;
    entry.bricks_left = record.map->remaining;
    entry.played_ms = game_played_ms();
    entry.date = date;
    entry.balls = record.map->ball_count;
    return entry;
}

std::string score_store_listing(const score_table &table, const std::string &directory) {
    if (table.entries.empty()) {
        return "No game is kept yet in " + directory + ": play one, and it will be here.\n";
    }
    std::string text = "Your " + std::to_string(table.entries.size()) + " best " +
                       (table.entries.size() == 1 ? "game" : "games") + ", kept in " + directory +
                       ":\n";
    std::size_t place = 0;
    for (const score_entry &entry : table.entries) {
        ++place;
        const std::string date = scores_date_text(entry.date);
        char line[512];
        std::snprintf(line, sizeof line,
                      "%2zu. Score %" PRId32 ", %" PRId32 " %s left, %s, %s "
                      "%s UTC, %" PRId32 " %s at the end: %s\n",
                      place, entry.score, entry.bricks_left,
                      entry.bricks_left == 1 ? "brick" : "bricks",
                      game_time_text(entry.played_ms).c_str(), date.substr(0, 10).c_str(),
                      date.substr(11, 8).c_str(), entry.balls, entry.balls == 1 ? "ball" : "balls",
                      entry.recording.c_str());
        text += line;
    }
    return text;
}

} // namespace cirkulon
