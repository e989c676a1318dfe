// score_store.cpp: the data directory of the high scores: the lock, the table's file, the
// recordings of the best games, and the order of the writes that keeps a game through a crash.
#include "score_store.hpp"

#include "game.hpp"
#include "map.hpp"
#include "score_store_internal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

namespace cirkulon {

namespace {

constexpr const char *kLockFile = "lock";
constexpr const char *kNewTableFile = "scores.txt.new";
constexpr const char *kPlayingPrefix = "playing-"; // a game under way, or one that crashed
constexpr const char *kRecordingSuffix = ".rec";
constexpr mode_t kDirectoryMode = 0755;
constexpr mode_t kFileMode = 0644;
// A table of ten games takes about a kilobyte: one far larger, comments and all, is read only
// this far, and is damaged (the start-up reads the table before the title).
constexpr std::size_t kTableLimit = 1u << 20;

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool exists(const std::string &path) {
    struct stat there {};
    return lstat(path.c_str(), &there) == 0;
}

// Reads the whole of a regular file, up to one byte past the table's limit; a missing file is
// an empty one. Opened without waiting: a pipe put in the table's place is refused, not waited
// on. The reason, when it cannot.
std::optional<std::string> read_whole(const std::string &path, std::string &text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? std::nullopt : std::optional<std::string>(std::strerror(errno));
    }
    struct stat file {};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        close(fd);
        return S_ISDIR(file.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
    }
    char buffer[4096];
    while (text.size() <= kTableLimit) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int why = errno;
            close(fd);
            return n == 0 ? std::nullopt : std::optional<std::string>(std::strerror(why));
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return std::nullopt;
}

// The table in the text of its file: an empty text is an empty table.
score_reading table_of(const std::string &text) {
    if (text.size() > kTableLimit) {
        return {std::nullopt,
                "the table holds more than " + std::to_string(kTableLimit >> 20) + " MiB"};
    }
    return text.empty() ? score_reading{score_table{}, {}} : scores_read(text);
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

// The directory's entries to the disk: a rename there is kept through a power loss only then.
bool sync_directory(const std::string &directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// The table into a new file, synced, then renamed over the old one, and the directory synced:
// a reader sees the one or the other, whole, and a failure on the way leaves the old one.
// False with errno set.
bool write_table(const std::string &directory, const score_table &table) {
    const std::string fresh = score_store_path(directory, kNewTableFile);
    const int fd =
        open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC,
             kFileMode);
    if (fd < 0) {
        return false;
    }
    struct stat file {};
    const bool regular = fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
    const bool written = regular && write_whole(fd, scores_text(table)) && fsync(fd) == 0;
    const int why = regular ? errno : EINVAL;
    const bool closed = close(fd) == 0;
    if (written && closed &&
        rename(fresh.c_str(), score_store_path(directory, kScoresFile).c_str()) == 0) {
        static_cast<void>(sync_directory(directory));
        return true;
    }
    const int failure = written && closed ? errno : written ? ENOSPC : why;
    if (regular) {
        unlink(fresh.c_str());
    }
    errno = failure;
    return false;
}

// The table could not be written: the old one stays, and so does the game's recording, where a
// later start finds it and enters the game.
void say_not_written(const std::string &directory, const std::string &waiting) {
    std::fprintf(stderr,
                 "cirkulon: the high scores could not be written: %s: %s; the table stays as it "
                 "was, and the game waits in %s for a start that can enter it\n",
                 score_store_path(directory, kScoresFile).c_str(), std::strerror(errno),
                 waiting.c_str());
}

// A name for the damaged table beside it, with the date, that no file has yet.
std::string damaged_name(const std::string &directory, std::int64_t now) {
    std::string date = scores_date_text(now);
    for (char &c : date) {
        c = c == ':' ? '-' : c;
    }
    const std::string base = "scores-damaged-" + date;
    std::string name = base + ".txt";
    for (int n = 2; exists(score_store_path(directory, name)); ++n) {
        name = base + "-" + std::to_string(n) + ".txt";
    }
    return name;
}

// The name an entry's recording is kept under: its date and score, and a number when another
// game has that name already.
std::string entry_name(const std::string &directory, const score_table &table,
                       const score_entry &entry) {
    const auto taken = [&](const std::string &name) {
        for (const score_entry &kept : table.entries) {
            if (kept.recording == name) {
                return true;
            }
        }
        return exists(score_store_path(directory, name));
    };
    std::string name;
    for (int n = 1; name.empty() || taken(name); ++n) {
        name = scores_recording_name(entry.date, entry.score, n);
    }
    return name;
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

// The game's recording, made and locked: a new name for each game, playing-PID-TIME.rec, with
// a number after it when this process began another game in the same second. -1 with errno.
int make_playing(const std::string &directory, std::string &path) {
    const std::string base =
        score_store_path(directory, std::string(kPlayingPrefix) + std::to_string(getpid()) + "-" +
                                        std::to_string(std::time(nullptr)));
    for (int n = 1;; ++n) {
        path = base + (n == 1 ? "" : "-" + std::to_string(n)) + kRecordingSuffix;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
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

std::string score_store_path(const std::string &directory, const std::string &name) {
    return directory + "/" + name;
}

bool score_store_playing_name(const std::string &name) {
    const std::string_view prefix = kPlayingPrefix;
    const std::string_view suffix = kRecordingSuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    // PID-TIME, or PID-TIME-N: two or three runs of digits.
    std::string_view numbers(name.data() + prefix.size(),
                             name.size() - prefix.size() - suffix.size());
    int runs = 0;
    for (std::size_t dash = 0; dash != std::string_view::npos; ++runs) {
        dash = numbers.find('-');
        if (!all_digits(numbers.substr(0, dash))) {
            return false;
        }
        numbers = dash == std::string_view::npos ? std::string_view() : numbers.substr(dash + 1);
    }
    return runs == 2 || runs == 3;
}

score_table_lock::score_table_lock(const std::string &directory)
    : fd_(open(score_store_path(directory, kLockFile).c_str(),
               O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, kFileMode)) {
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

score_table_lock::~score_table_lock() {
    if (fd_ >= 0) {
        close(fd_); // the lock goes with the descriptor
    }
}

bool score_store_load_table(const std::string &directory, std::int64_t now, score_table &table,
                            bool say_unreadable) {
    table = score_table{};
    const std::string path = score_store_path(directory, kScoresFile);
    std::string text;
    if (const std::optional<std::string> why = read_whole(path, text)) {
        if (say_unreadable) {
            std::fprintf(stderr, "cirkulon: cannot read the high scores: %s: %s\n", path.c_str(),
                         why->c_str());
        }
        return false;
    }
    score_reading reading = table_of(text);
    if (reading.table) {
        table = std::move(*reading.table);
        return true;
    }
    const std::string aside = damaged_name(directory, now);
    if (rename(path.c_str(), score_store_path(directory, aside).c_str()) != 0) {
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
        std::fprintf(stderr, "cirkulon: the high scores could not be begun anew: %s: %s\n",
                     path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

score_place score_store_keep(const std::string &directory, score_table &table, score_entry entry,
                             const score_recording &recording) {
    const std::size_t slash = recording.path.rfind('/');
    entry.recording = recording.kept_name ? recording.path.substr(slash + 1)
                                          : entry_name(directory, table, entry);
    const score_insertion inserted = scores_insert(table, entry);
    if (inserted.place == 0) {
        // It scored nothing, or the table holds ten better: nothing of it is kept.
        unlink(recording.path.c_str());
        return {true, 0, table.entries.size()};
    }
    // The recording whole on the disk under its kept name, before any table names it.
    const std::string kept = score_store_path(directory, entry.recording);
    if (fsync(recording.fd) != 0 ||
        (!recording.kept_name && rename(recording.path.c_str(), kept.c_str()) != 0)) {
        std::fprintf(stderr,
                     "cirkulon: the game's recording cannot be kept: %s: %s; it waits in %s for "
                     "a start that can enter it\n",
                     kept.c_str(), std::strerror(errno), recording.path.c_str());
        return {};
    }
    static_cast<void>(sync_directory(directory));
    if (!write_table(directory, table)) {
        say_not_written(directory, kept);
        return {};
    }
    // Only a name of the store's own form is ever removed: the table reads no other.
    if (inserted.dropped) {
        unlink(score_store_path(directory, inserted.dropped->recording).c_str());
    }
    return {true, inserted.place, table.entries.size()};
}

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
    const std::string path = score_store_path(directory, kScoresFile);
    std::string text;
    if (const std::optional<std::string> why = read_whole(path, text)) {
        return {std::nullopt, "cannot read " + path + ": " + *why};
    }
    score_reading reading = table_of(text);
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
    // Read as it stands: a game that ends meanwhile renames a whole new table into place. A
    // damaged table shows as empty until the tidying has moved it aside.
    std::string text;
    if (const std::optional<std::string> why =
            read_whole(score_store_path(store.directory, kScoresFile), text)) {
        std::fprintf(stderr, "cirkulon: cannot read the high scores: %s: %s\n",
                     score_store_path(store.directory, kScoresFile).c_str(), why->c_str());
        store.unreadable_said = true;
    }
    score_recovery_start(store.recovery, store.directory, now, !store.unreadable_said);
    score_reading reading = table_of(text);
    return reading.table ? *reading.table : score_table{};
}

bool score_store_tidying(score_store &store, bool wait) {
    return score_recovery_running(store.recovery, wait);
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
    std::string path;
    int fd = -1;
    int copy = -1;
    if (make_directories(store.directory)) {
        // Made and locked under the table's lock: a start-up that tidies the directory never
        // sees it unlocked, as a crashed game's.
        const score_table_lock lock(store.directory);
        fd = lock.held() ? make_playing(store.directory, path) : -1;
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
        const score_table_lock lock(store.directory);
        score_table table;
        if (!recording_whole) {
            // Its copy lost lines (a full disk): it replays as a shorter game than the one played.
            unlink(store.playing_path.c_str());
        } else if (!lock.held()) {
            std::fprintf(stderr,
                         "cirkulon: the high scores cannot be locked: %s: %s; the game waits in "
                         "%s for a start that can enter it\n",
                         score_store_path(store.directory, kLockFile).c_str(), lock.error().c_str(),
                         store.playing_path.c_str());
        } else if (score_store_load_table(store.directory, game.date, table,
                                          !store.unreadable_said)) {
            placed = score_store_keep(store.directory, table, game,
                                      {store.playing_path, store.playing_fd, false});
        } else {
            store.unreadable_said = true; // a table that cannot be read: the game waits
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
