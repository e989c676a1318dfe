// score_store_test.cpp: the high scores on disk: where they live, the recordings kept and
// removed, a damaged or unwritable table, games that end at once, crashed games, the recordings
// a table lost, and leftovers that must not hold the start-up.
#include "scores/score_recovery.hpp"
#include "scores/score_store.hpp"

#include "text_file.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cirkulon {
namespace {

using testing::read_file;
using testing::write_file;

// A start-up as the game's, waiting for its tidying to end: the table it showed.
score_table open_tidied(score_store &store, std::int64_t now) {
    score_table shown = score_store_open(store);
    score_recovery recovery;
    score_recovery_begin(recovery, store, now);
    score_recovery_running(recovery, true);
    return shown;
}

std::set<std::string> names_in(const std::string &directory) {
    std::set<std::string> names;
    if (DIR *listing = opendir(directory.c_str())) {
        while (const dirent *item = readdir(listing)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        closedir(listing);
    }
    return names;
}

void set_or_unset(const char *name, const char *value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

// Play from the start-up at 0 ms, a pass every 40 ms up to `last_ms`.
std::string passes_to(std::uint32_t last_ms) {
    std::string lines = "clock 0\nstart\n";
    for (std::uint32_t ms = 40; ms <= last_ms; ms += 40) {
        lines += "clock " + std::to_string(ms) + "\npass\n";
    }
    return lines;
}

// A data home of its own for each test, given as XDG_DATA_HOME; HOME and XDG_DATA_HOME are
// put back afterwards.
class ScoreStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
            const char *value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value)
                                                       : std::nullopt);
        }
        char name[] = "/tmp/cirkulon-scores-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        home_ = name;
        setenv("XDG_DATA_HOME", home_.c_str(), 1);
        directory_ = home_ + "/cirkulon";
    }
    void TearDown() override {
        for (const auto &[name, value] : saved_) {
            set_or_unset(name.c_str(), value ? value->c_str() : nullptr);
        }
        static_cast<void>(std::system(("rm -rf '" + home_ + "'").c_str()));
    }

    // A game played: its recording holds `lines`, and it ends with `score`.
    score_place play(std::int32_t score, const std::string &lines, bool whole = true,
                     std::int64_t date = 1798441728) {
        score_store store;
        open_tidied(store, date);
        const int fd = score_store_begin(store);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        close(fd);
        return score_store_enter(store, {score, 150 - score / 20, 60000, date, 1, {}}, whole);
    }

    std::vector<score_entry> entries() {
        const score_reading reading = score_store_read(directory_);
        EXPECT_TRUE(reading.table) << reading.fault;
        return reading.table ? reading.table->entries : std::vector<score_entry>{};
    }

    std::set<std::string> recordings() {
        std::set<std::string> found;
        for (const std::string &name : names_in(directory_)) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".rec") {
                found.insert(name);
            }
        }
        return found;
    }

    std::set<std::string> named_in_table() {
        std::set<std::string> named;
        for (const score_entry &entry : entries()) {
            named.insert(entry.recording);
        }
        return named;
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string home_;
    std::string directory_;
};

TEST_F(ScoreStoreTest, TheDirectoryFollowsAnAbsoluteXdgDataHomeElseHome) {
    struct row {
        const char *data_home;
        const char *home;
        const char *directory;
    };
    const row rows[] = {
        {"/data", "/home/me", "/data/cirkulon"},
        {nullptr, "/home/me", "/home/me/.local/share/cirkulon"},
        {"", "/home/me", "/home/me/.local/share/cirkulon"},
        {"relative/data", "/home/me",
         "/home/me/.local/share/cirkulon"}, // ignored, as the rule says
        {"relative/data", nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    for (const row &r : rows) {
        set_or_unset("XDG_DATA_HOME", r.data_home);
        set_or_unset("HOME", r.home);
        EXPECT_EQ(score_store_directory(), r.directory)
            << (r.data_home != nullptr ? r.data_home : "(unset)") << ", "
            << (r.home != nullptr ? r.home : "(unset)");
    }
}

TEST_F(ScoreStoreTest, TheBestAreKeptWithTheirRecordingsAndTheRestRemoved) {
    for (int i = 1; i <= 10; ++i) {
        const score_place placed = play(100 * i, "game " + std::to_string(i) + "\n");
        EXPECT_TRUE(placed.known);
        EXPECT_EQ(placed.place, 1u) << "each game beats the one before";
        EXPECT_EQ(placed.kept, static_cast<std::size_t>(i));
    }
    EXPECT_EQ(recordings(), named_in_table());
    const std::string lowest = entries().back().recording;
    EXPECT_EQ(read_file(directory_ + "/" + lowest), "game 1\n");

    // A game below the ten best leaves nothing; one above pushes the last out, recording too.
    const score_place below = play(50, "too low\n");
    EXPECT_TRUE(below.known);
    EXPECT_EQ(below.place, 0u);
    EXPECT_EQ(below.kept, 10u);
    const score_place above = play(550, "middle\n");
    EXPECT_EQ(above.place, 6u);
    EXPECT_EQ(entries().size(), 10u);
    EXPECT_EQ(recordings(), named_in_table());
    EXPECT_EQ(recordings().count(lowest), 0u);
    EXPECT_EQ(read_file(directory_ + "/" + entries()[5].recording), "middle\n");
    EXPECT_EQ(names_in(directory_).size(), 12u) << "the table, its lock and ten recordings";
}

// A game without a point is not entered, however empty the table, and leaves nothing; an
// entry without a point that an earlier version kept stays, with its recording.
TEST_F(ScoreStoreTest, AGameThatScoredNothingIsNotEntered) {
    const score_place first = play(0, "no point\n");
    EXPECT_TRUE(first.known);
    EXPECT_EQ(first.place, 0u);
    EXPECT_EQ(first.kept, 0u);
    EXPECT_TRUE(recordings().empty());
    EXPECT_TRUE(entries().empty());

    const std::string zero = "2026-12-01T10-00-00Z-0.rec";
    write_file(directory_ + "/" + kScoresFile,
               "cirkulon scores 1\n0 150 3000 2026-12-01T10:00:00Z 1 " + zero + "\n");
    write_file(directory_ + "/" + zero, "an earlier game\n");
    EXPECT_EQ(play(0, "no point again\n").place, 0u);
    EXPECT_EQ(play(20, "one brick\n").place, 1u);
    const std::vector<score_entry> kept = entries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].recording, zero);
    EXPECT_EQ(recordings(), named_in_table());
}

TEST_F(ScoreStoreTest, AGameWhoseRecordingIsNotWholeIsNotEntered) {
    play(100, "kept\n");
    const score_place placed = play(900, "cut short\n", false);
    EXPECT_FALSE(placed.known);
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(recordings(), named_in_table());
}

TEST_F(ScoreStoreTest, TwoGamesOfOneSecondAndOneScoreKeepTwoRecordings) {
    play(100, "first\n");
    play(100, "second\n");
    const std::vector<score_entry> kept = entries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0].recording, kept[1].recording);
    EXPECT_EQ(read_file(directory_ + "/" + kept[0].recording), "first\n");
    EXPECT_EQ(read_file(directory_ + "/" + kept[1].recording), "second\n");
}

// The recordings of a damaged table are not lost with it: each is a kept recording that no
// table names, and the tidying enters it again from its replay.
TEST_F(ScoreStoreTest, ADamagedTableIsMovedAsideAndANewOneBegun) {
    play(100, passes_to(2600));
    const std::string damaged = "cirkulon scores 1\n20 lots 5 2026-12-21T07:08:48Z 1 "
                                "2026-12-21T07-08-48Z-20.rec\n";
    write_file(directory_ + "/" + kScoresFile, damaged);
    score_store store;
    ::testing::internal::CaptureStderr();
    const score_table shown = open_tidied(store, 1798441728);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown.entries.empty());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("were damaged (line 2: "), std::string::npos) << said;
    EXPECT_NE(said.find("a game that the high scores had lost is entered again, 1st of 1: "),
              std::string::npos)
        << said;
    const std::string aside = directory_ + "/scores-damaged-2026-12-28T07-08-48Z.txt";
    EXPECT_EQ(read_file(aside), damaged);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].score, 60) << "the game as its recording replays";
    EXPECT_EQ(recordings(), named_in_table());

    EXPECT_EQ(play(20, "new\n").place, 2u);
    EXPECT_EQ(entries().size(), 2u);
}

// As a full disk would: the new table cannot be written, in a process of its own whose files
// may not grow. The recording is not lost with the write: the next start enters it.
TEST_F(ScoreStoreTest, ATableThatCannotBeWrittenKeepsTheGameForTheNextStart) {
    play(100, "kept\n");
    const std::string before = read_file(directory_ + "/" + kScoresFile);
    const pid_t child = fork();
    if (child == 0) {
        score_store store;
        open_tidied(store, 1);
        const int fd = score_store_begin(store);
        const std::string lines = passes_to(2600);
        const bool written =
            fd >= 0 && write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{16, 16};
        setrlimit(RLIMIT_FSIZE, &small);
        const score_place placed = score_store_enter(store, {60, 147, 2600, 2, 1, {}}, written);
        _exit(placed.known ? 1 : 0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "the game's place cannot be known";
    EXPECT_EQ(read_file(directory_ + "/" + kScoresFile), before);
    EXPECT_EQ(recordings().size(), 2u) << "the kept one, and the game that waits";
    EXPECT_EQ(names_in(directory_).count("scores.txt.new"), 0u);

    score_store store;
    ::testing::internal::CaptureStderr();
    open_tidied(store, 3);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("entered again, 2nd of 2"), std::string::npos) << said;
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(entries()[1].score, 60) << "the game as its recording replays";
    EXPECT_EQ(entries()[1].date, 2) << "the date its name gives";
    EXPECT_EQ(recordings(), named_in_table());
}

// The same at a start: a crashed game's recording that cannot be entered for a full disk is not
// deleted, and the next start enters it.
TEST_F(ScoreStoreTest, AFullDiskAtTheStartDeletesNoCrashedGame) {
    play(100, "kept\n");
    write_file(directory_ + "/playing-1-1.rec", passes_to(2600));
    ::testing::internal::CaptureStderr();
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{16, 16};
        setrlimit(RLIMIT_FSIZE, &small);
        score_store store;
        open_tidied(store, 1);
        _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(recordings().size(), 2u) << "the kept one, and the crashed game that waits";
    EXPECT_EQ(entries().size(), 1u);
    score_store store;
    open_tidied(store, 1);
    // (What the start under the limit said went no further than the limit either.)
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("entered again, 2nd of 2"), std::string::npos) << said;
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(entries()[1].score, 60);
    EXPECT_EQ(recordings(), named_in_table());
}

TEST_F(ScoreStoreTest, ADirectoryThatCannotBeMadeLeavesPlayUnscored) {
    write_file(home_ + "/file", "");
    setenv("XDG_DATA_HOME", (home_ + "/file").c_str(), 1);
    score_store store;
    EXPECT_TRUE(score_store_open(store).entries.empty());
    ::testing::internal::CaptureStderr();
    EXPECT_LT(score_store_begin(store), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(score_store_enter(store, {900, 0, 1, 2, 1, {}}, true).known);
}

// A table that cannot be read (here a directory in its place) is said once, at the start, and
// not again when the game ends; the game is not entered, and its recording is not deleted.
TEST_F(ScoreStoreTest, ATableThatCannotBeReadIsSaidOnce) {
    ASSERT_EQ(mkdir(directory_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((directory_ + "/" + kScoresFile).c_str(), 0755), 0);
    ::testing::internal::CaptureStderr();
    const score_place placed = play(60, passes_to(2600));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(placed.known);
    EXPECT_EQ(said, "cirkulon: cannot read the high scores: " + directory_ + "/" + kScoresFile +
                        ": Is a directory\n");
    ASSERT_EQ(recordings().size(), 1u);
    EXPECT_EQ(recordings().begin()->rfind("playing-", 0), 0u) << "it waits for a start";
}

// A table is read before the title shows: one of more than a megabyte, comments and all, is
// read no further, and is damaged.
TEST_F(ScoreStoreTest, ATableOfMoreThanAMegabyteIsDamaged) {
    ASSERT_EQ(mkdir(directory_.c_str(), 0755), 0);
    std::string huge = "cirkulon scores 1\n";
    while (huge.size() <= (1u << 20)) {
        huge += "# a comment to make the table long\n";
    }
    write_file(directory_ + "/" + kScoresFile, huge);
    score_store store;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(open_tidied(store, 1798441728).entries.empty());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("were damaged (the table holds more than 1 MiB): moved aside"),
              std::string::npos)
        << said;
    EXPECT_EQ(read_file(directory_ + "/scores-damaged-2026-12-28T07-08-48Z.txt"), huge);
}

// Games in processes of their own, all ending at the same moment: every one is entered.
TEST_F(ScoreStoreTest, GamesEndingAtOnceAreAllEntered) {
    constexpr int kGames = 8;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> games;
    for (int i = 0; i < kGames; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            score_store store;
            score_store_open(store);
            const int fd = score_store_begin(store);
            const std::string lines = "game " + std::to_string(i) + "\n";
            const bool written = fd >= 0 && write(fd, lines.data(), lines.size()) ==
                                                static_cast<ssize_t>(lines.size());
            char byte = 0;
            static_cast<void>(read(go[0], &byte, 1)); // until every game is ready
            const score_place placed =
                score_store_enter(store, {100 + i, 0, 1000, 1798441728, 1, {}}, written);
            _exit(placed.known && placed.place != 0 ? 0 : 1);
        }
        games.push_back(child);
    }
    close(go[0]);
    close(go[1]); // every game reads the end at once
    for (const pid_t game : games) {
        int status = -1;
        waitpid(game, &status, 0);
        EXPECT_EQ(status, 0);
    }
    const std::vector<score_entry> kept = entries();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(kGames));
    for (int i = 0; i < kGames; ++i) {
        EXPECT_EQ(kept[static_cast<std::size_t>(i)].score, 100 + kGames - 1 - i);
        EXPECT_EQ(read_file(directory_ + "/" + kept[static_cast<std::size_t>(i)].recording),
                  "game " + std::to_string(kGames - 1 - i) + "\n");
    }
    EXPECT_EQ(recordings(), named_in_table());
}

// What crashed games left: one that replays is entered, one that does not is removed, one that
// replays without a point is removed, and the recording of a game that still runs (it holds its
// lock) is left alone.
TEST_F(ScoreStoreTest, ACrashedGameIsKeptWhenItsRecordingReplays) {
    ASSERT_EQ(mkdir(directory_.c_str(), 0755), 0);
    const std::string replays = directory_ + "/playing-1-1.rec";
    const std::string scoring = passes_to(2600); // the ball has touched three bricks by then
    write_file(replays, scoring);
    const std::string pointless = directory_ + "/playing-4-1.rec";
    write_file(pointless, passes_to(1040)); // the ball has not reached a brick yet
    const std::string broken = directory_ + "/playing-2-1.rec";
    write_file(broken, "not a recording\n");
    const std::string running = directory_ + "/playing-3-1.rec";
    write_file(running, "clock 0\nstart\n");
    const int held = open(running.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    score_store store;
    ::testing::internal::CaptureStderr();
    open_tidied(store, 1);
    const score_table shown = score_store_read(directory_).table.value_or(score_table{});
    const std::string said = ::testing::internal::GetCapturedStderr();
    close(held);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
    EXPECT_NE(said.find("cirkulon: removed " + broken +
                        ", left by a game that crashed: its replay cannot run through it (line 1: "
                        "unknown command \"not\")\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("cirkulon: removed " + pointless +
                        ", left by a game that crashed: it scored nothing\n"),
              std::string::npos)
        << said;
    ASSERT_EQ(shown.entries.size(), 1u);
    const score_entry &kept = shown.entries.front();
    EXPECT_EQ(kept.score, 60);
    EXPECT_EQ(kept.bricks_left, 147);
    EXPECT_EQ(kept.played_ms, 2600u) << "from the start-up at 0 to the last pass";
    EXPECT_EQ(kept.balls, 1);
    EXPECT_EQ(read_file(directory_ + "/" + kept.recording), scoring);
    EXPECT_EQ(recordings(), (std::set<std::string>{kept.recording, "playing-3-1.rec"}));
}

// A hand-edited entry that names a file of the store's own (the table, its lock, a running
// game's recording) is a damaged line: the table is moved aside, and that file never removed,
// though the entry would have dropped out.
TEST_F(ScoreStoreTest, AnEntryNamingAnyOtherFileIsADamagedLine) {
    ASSERT_EQ(mkdir(directory_.c_str(), 0755), 0);
    const std::string running = "playing-9-9.rec";
    write_file(directory_ + "/" + running, "clock 0\nstart\n");
    const int held = open((directory_ + "/" + running).c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const std::string &name : {std::string(kScoresFile), std::string("lock"), running}) {
        SCOPED_TRACE(name);
        std::string table = "cirkulon scores 1\n";
        for (int i = 1; i <= 9; ++i) {
            table += "100 145 1000 2026-12-01T10:00:00Z 1 2026-12-01T10-00-00Z-100-" +
                     std::to_string(i) + ".rec\n";
        }
        table += "20 149 1000 2026-12-01T10:00:00Z 1 " + name + "\n";
        write_file(directory_ + "/" + kScoresFile, table);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(play(900, "better\n").place, 1u);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("(line 11: the recording '" + name + "' is not named as the game"),
                  std::string::npos)
            << said;
        EXPECT_EQ(names_in(directory_).count("lock"), 1u);
        EXPECT_EQ(read_file(directory_ + "/" + running), "clock 0\nstart\n");
        bool aside = false;
        for (const std::string &file : names_in(directory_)) {
            aside = aside || (file.rfind("scores-damaged-", 0) == 0 &&
                              read_file(directory_ + "/" + file) == table);
        }
        EXPECT_TRUE(aside) << "the damaged table is kept aside, whole";
        ASSERT_EQ(entries().size(), 1u);
        std::remove((directory_ + "/" + entries()[0].recording).c_str());
    }
    close(held);
}

// A kept recording that no table names (its game was killed as it entered, or the table was
// lost) is entered again from its replay, dated by its name; removed only when the table holds
// ten better; and left as it is when it does not replay. Names of other forms are not the
// store's, and are never touched.
TEST_F(ScoreStoreTest, AKeptRecordingThatTheTableLostIsEnteredAgain) {
    ASSERT_EQ(mkdir(directory_.c_str(), 0755), 0);
    const std::string lost = "2026-12-01T10-00-00Z-60.rec";
    write_file(directory_ + "/" + lost, passes_to(2600));
    const std::string broken = "2026-12-02T10-00-00Z-20.rec";
    write_file(directory_ + "/" + broken, "not a recording\n");
    write_file(directory_ + "/notes.rec", "not the store's\n");
    const auto tidy = [] {
        score_store store;
        ::testing::internal::CaptureStderr();
        open_tidied(store, 1);
        return ::testing::internal::GetCapturedStderr();
    };
    std::string said = tidy();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("entered again, 1st of 1: " + directory_ + "/" + lost), std::string::npos)
        << said;
    EXPECT_NE(said.find(broken + " is not in the high scores, and its replay cannot run through "
                                 "it (line 1: unknown command \"not\"): left as it is\n"),
              std::string::npos)
        << said;
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].score, 60);
    EXPECT_EQ(entries()[0].date, *scores_date_of("2026-12-01T10:00:00Z"));

    // Ten better, and the lost game's entry gone with the table they replace.
    std::string ten = "cirkulon scores 1\n";
    for (int i = 1; i <= 10; ++i) {
        ten += "1000 100 1000 2026-12-05T10:00:00Z 1 2026-12-05T10-00-00Z-1000-" +
               std::to_string(i) + ".rec\n";
    }
    write_file(directory_ + "/" + kScoresFile, ten);
    said = tidy();
    EXPECT_NE(said.find("removed " + directory_ + "/" + lost +
                        ", a game that the high scores had lost: it is not among the ten best\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(names_in(directory_),
              (std::set<std::string>{kScoresFile, "lock", broken, "notes.rec"}));
}

// Whatever the directory holds, the start-up returns at once. A pipe, a directory or a link
// under a recording's name is left alone, unopened and unsaid; a recording whose replay would
// not end for an hour is tidied beside the title, not before it, and left for the next start
// when the game ends first.
TEST_F(ScoreStoreTest, NothingLeftThereHoldsTheStartUp) {
    ASSERT_EQ(mkdir(directory_.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((directory_ + "/playing-5-1.rec").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((directory_ + "/playing-6-1.rec").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", (directory_ + "/playing-7-1.rec").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (directory_ + "/2026-12-01T10-00-00Z-20.rec").c_str()), 0);
    const std::set<std::string> odd = names_in(directory_);
    {
        score_store store;
        ::testing::internal::CaptureStderr();
        open_tidied(store, 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    const std::string endless = "playing-8-1.rec";
    write_file(directory_ + "/" + endless, "reads 0\nstart\npass 4294967295\n");
    for (int start = 0; start < 2; ++start) {
        score_store store;
        ::testing::internal::CaptureStderr();
        const auto began = std::chrono::steady_clock::now();
        score_recovery recovery;
        score_store_open(store);
        score_recovery_begin(recovery, store, 1);
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_LT(took, std::chrono::milliseconds(500));
        EXPECT_TRUE(score_recovery_running(recovery, false)) << "its replay is under way";
        score_recovery_stop(recovery);
        EXPECT_FALSE(score_recovery_running(recovery, false));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    std::set<std::string> left = odd;
    left.insert({"lock", endless});
    EXPECT_EQ(names_in(directory_), left);
}

} // namespace
} // namespace cirkulon
