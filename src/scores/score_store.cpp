// score_store.cpp: the data directory of the high scores: the lock, the table's file, the
// recordings of the best games, and the order of the writes that keeps a game through a crash.
#include "scores/score_store.hpp"

#include "platform/platform_env.hpp"
#include "platform/platform_files.hpp"
#include "platform/platform_process.hpp"
#include "scores/score_store_internal.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace cirkulon {

namespace {

constexpr const char *kLockFile = "lock";
constexpr const char *kNewTableFile = "scores.txt.new";
constexpr const char *kPlayingPrefix = "playing-"; // a game under way, or one that crashed
constexpr const char *kRecordingSuffix = ".rec";
// A table of ten games takes about a kilobyte: one far larger, comments and all, is read only
// this far, and is damaged (the start-up reads the table before the title).
constexpr std::size_t kTableLimit = 1u << 20;

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool exists(const std::string &path) {
    return platform_look(path, false).kind != platform_file_kind::none;
}

// The whole table file; a missing one is empty. The reason, when it cannot be read.
std::optional<std::string> read_table_file(const std::string &path, std::string &text) {
    return platform_read_whole(path, kTableLimit, text);
}

// The table in the text of its file: an empty text is an empty table.
score_reading table_of(const std::string &text) {
    if (text.size() > kTableLimit) {
        return {std::nullopt,
                "the table holds more than " + std::to_string(kTableLimit >> 20) + " MiB"};
    }
    return text.empty() ? score_reading{score_table{}, {}} : scores_read(text);
}

// The table into a new file, synced, then renamed over the old one, and the directory synced:
// a reader sees the one or the other, whole, and a failure on the way leaves the old one.
// 0, or why not.
int write_table(const std::string &directory, const score_table &table) {
    return platform_replace_file(directory, kNewTableFile, kScoresFile, scores_text(table));
}

// The table could not be written: the old one stays, and so does the game's recording, where a
// later start finds it and enters the game.
void say_not_written(const std::string &directory, int why, const std::string &waiting) {
    std::fprintf(stderr,
                 "cirkulon: the high scores could not be written: %s: %s; the table stays as it "
                 "was, and the game waits in %s for a start that can enter it\n",
                 score_store_path(directory, kScoresFile).c_str(), std::strerror(why),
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

// The game's recording, made and locked: a new name for each game, playing-PID-TIME.rec, with
// a number after it when this process began another game in the same second.
platform_opened make_playing(const std::string &directory, std::string &path) {
    const std::string base = score_store_path(
        directory, std::string(kPlayingPrefix) + std::to_string(platform_process_id()) + "-" +
                       std::to_string(platform_date_now()));
    for (int n = 1;; ++n) {
        path = base + (n == 1 ? "" : "-" + std::to_string(n)) + kRecordingSuffix;
        const platform_opened made = platform_make_file(path);
        if (made.fd >= 0 || made.error != EEXIST) {
            return made;
        }
    }
}

void forget_playing(score_store &store) {
    if (store.playing_fd >= 0) {
        platform_file_close(store.playing_fd);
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
    : lock_(score_store_path(directory, kLockFile)) {}

bool score_store_load_table(const std::string &directory, std::int64_t now, score_table &table,
                            bool say_unreadable) {
    table = score_table{};
    const std::string path = score_store_path(directory, kScoresFile);
    std::string text;
    if (const std::optional<std::string> why = read_table_file(path, text)) {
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
    if (const int why = platform_rename(path, score_store_path(directory, aside)); why != 0) {
        std::fprintf(stderr,
                     "cirkulon: the high scores in %s are damaged (%s) and cannot be "
                     "moved aside: %s\n",
                     path.c_str(), reading.fault.c_str(), std::strerror(why));
        return false;
    }
    std::fprintf(stderr,
                 "cirkulon: the high scores in %s were damaged (%s): moved aside to %s, "
                 "and a new table begun\n",
                 path.c_str(), reading.fault.c_str(), aside.c_str());
    if (const int why = write_table(directory, table); why != 0) {
        std::fprintf(stderr, "cirkulon: the high scores could not be begun anew: %s: %s\n",
                     path.c_str(), std::strerror(why));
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
        platform_remove(recording.path);
        return {true, 0, table.entries.size()};
    }
    // The recording whole on the disk under its kept name, before any table names it.
    const std::string kept = score_store_path(directory, entry.recording);
    int why = platform_file_sync(recording.fd);
    if (why == 0 && !recording.kept_name) {
        why = platform_rename(recording.path, kept);
    }
    if (why != 0) {
        std::fprintf(stderr,
                     "cirkulon: the game's recording cannot be kept: %s: %s; it waits in %s for "
                     "a start that can enter it\n",
                     kept.c_str(), std::strerror(why), recording.path.c_str());
        return {};
    }
    static_cast<void>(platform_sync_directory(directory));
    if (const int unwritten = write_table(directory, table); unwritten != 0) {
        say_not_written(directory, unwritten, kept);
        return {};
    }
    // Only a name of the store's own form is ever removed: the table reads no other.
    if (inserted.dropped) {
        platform_remove(score_store_path(directory, inserted.dropped->recording));
    }
    return {true, inserted.place, table.entries.size()};
}

std::string score_store_directory() {
    const std::optional<std::string> data = platform_env_get("XDG_DATA_HOME");
    if (data && data->rfind('/', 0) == 0) {
        return *data + "/cirkulon";
    }
    const std::optional<std::string> home = platform_env_get("HOME");
    if (home && home->rfind('/', 0) == 0) {
        return *home + "/.local/share/cirkulon";
    }
    return {};
}

score_reading score_store_read(const std::string &directory) {
    const std::string path = score_store_path(directory, kScoresFile);
    std::string text;
    if (const std::optional<std::string> why = read_table_file(path, text)) {
        return {std::nullopt, "cannot read " + path + ": " + *why};
    }
    score_reading reading = table_of(text);
    if (!reading.table) {
        reading.fault = path + ": " + reading.fault;
    }
    return reading;
}

score_table score_store_open(score_store &store) {
    store.directory = score_store_directory();
    store.found = !store.directory.empty() &&
                  platform_look(store.directory, true).kind == platform_file_kind::directory;
    if (!store.found) {
        return {};
    }
    // Read as it stands: a game that ends meanwhile renames a whole new table into place. A
    // damaged table shows as empty until the tidying has moved it aside.
    std::string text;
    if (const std::optional<std::string> why =
            read_table_file(score_store_path(store.directory, kScoresFile), text)) {
        std::fprintf(stderr, "cirkulon: cannot read the high scores: %s: %s\n",
                     score_store_path(store.directory, kScoresFile).c_str(), why->c_str());
        store.unreadable_said = true;
    }
    score_reading reading = table_of(text);
    return reading.table ? *reading.table : score_table{};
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
    platform_opened made;
    platform_opened copy{-1, platform_make_directories(store.directory)};
    if (copy.error == 0) {
        // Made and locked under the table's lock: a start-up that tidies the directory never
        // sees it unlocked, as a crashed game's.
        const score_table_lock lock(store.directory);
        made =
            lock.held() ? make_playing(store.directory, path) : platform_opened{-1, lock.error()};
        copy.error = made.fd >= 0 ? platform_file_try_lock(made.fd) : made.error;
        if (copy.error == 0) {
            copy = platform_file_duplicate(made.fd);
        }
    }
    if (copy.fd < 0) {
        std::fprintf(stderr,
                     "cirkulon: the high scores are not kept: cannot write in %s: %s; "
                     "play goes on\n",
                     store.directory.c_str(), std::strerror(copy.error));
        if (made.fd >= 0) {
            platform_file_close(made.fd);
            platform_remove(path);
        }
        return -1;
    }
    store.playing_fd = made.fd;
    store.playing_path = path;
    return copy.fd;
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
            platform_remove(store.playing_path);
        } else if (!lock.held()) {
            std::fprintf(stderr,
                         "cirkulon: the high scores cannot be locked: %s: %s; the game waits in "
                         "%s for a start that can enter it\n",
                         score_store_path(store.directory, kLockFile).c_str(),
                         std::strerror(lock.error()), store.playing_path.c_str());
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
        platform_remove(store.playing_path);
    }
    forget_playing(store);
}

} // namespace cirkulon
