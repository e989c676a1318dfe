// score_store_test.cpp: the high scores on disk: where they live, the recordings kept and
// removed, a damaged or unwritable table, games that end at once, and crashed games.
#include "score_store.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cirkulon {
namespace {

// A file that cannot be opened reads as an empty string, with no failure of its own; comparing the
// result with non-empty text is what shows that the file exists.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement, and the store called next sees the whole text.
void write_file(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A directory that cannot be opened gives an empty set. Being a set, the result compares equal
// whatever order readdir lists the files in.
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

// Null means the variable is absent, which is not the same as being set to an empty string; the
// directory test has a row for each.
void set_or_unset(const char *name, const char *value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

// A data home of its own for each test, given as XDG_DATA_HOME; HOME and XDG_DATA_HOME are
// put back afterwards.
class ScoreStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
            const char *value = std::getenv(name);
            // The value is copied, since a pointer from getenv may not outlive the setenv calls
            // that follow. An empty optional records that the variable was not set at all.
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value)
                                                       : std::nullopt);
        }
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the six X's.
        char name[] = "/tmp/cirkulon-scores-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        home_ = name;
        setenv("XDG_DATA_HOME", home_.c_str(), 1);
        // Only the path is set here: the directory itself does not exist until a store makes it,
        // or until a test does so by hand.
        directory_ = home_ + "/cirkulon";
    }
    // Runs after a failed assertion too, so neither the changed environment nor the files reach
    // the next test.
    void TearDown() override {
        for (const auto &[name, value] : saved_) {
            set_or_unset(name.c_str(), value ? value->c_str() : nullptr);
        }
        static_cast<void>(std::system(("rm -rf '" + home_ + "'").c_str()));
    }

    // A game played: its recording holds `lines`, and it ends with `score`.
    score_place play(std::int32_t score, const std::string &lines, bool whole = true,
                     std::int64_t date = 1798441728) {
        // Each call opens a store of its own, as a new run of the program would, so games played
        // in a row share only what is on disk.
        score_store store;
        score_store_open(store, date);
        const int fd = score_store_begin(store);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        close(fd);
        // A brick is worth 20 points out of 150 bricks, so a score of 100 gives 145 left, and 550
        // gives 150 - 27 = 123 by integer division. The recording's name is left empty here; the
        // names the tests check are read back from the table.
        return score_store_enter(store, {score, 150 - score / 20, 60000, date, 1, {}}, whole);
    }

    // Reads the table back from disk and not from a store's memory. An unreadable table fails the
    // test but still returns an empty list, because ASSERT cannot be used in a function that
    // returns a value.
    std::vector<score_entry> entries() {
        const score_reading reading = score_store_read(directory_);
        EXPECT_TRUE(reading.table) << reading.fault;
        return reading.table ? reading.table->entries : std::vector<score_entry>{};
    }

    // Counts unfinished recordings as well as entered ones, so one left behind shows up as a
    // difference from named_in_table(). The size check comes first to keep size() - 4 from
    // wrapping below zero.
    std::set<std::string> recordings() {
        std::set<std::string> found;
        for (const std::string &name : names_in(directory_)) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".rec") {
                found.insert(name);
            }
        }
        return found;
    }

    // Equal to recordings() when no recording lacks an entry and no entry lacks its file. Two
    // entries naming one file would merge into one here, so the number of entries has to be
    // checked separately.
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
    // Scores 100 to 1000 fill the ten places exactly, so the next game has to compete for one.
    for (int i = 1; i <= 10; ++i) {
        const score_place placed = play(100 * i, "game " + std::to_string(i) + "\n");
        EXPECT_TRUE(placed.known);
        EXPECT_EQ(placed.place, 1u) << "each game beats the one before";
        EXPECT_EQ(placed.kept, static_cast<std::size_t>(i));
    }
    EXPECT_EQ(recordings(), named_in_table());
    // The name is noted now, while the entry is still in the table, to look for its file once the
    // entry has been pushed out.
    const std::string lowest = entries().back().recording;
    EXPECT_EQ(read_file(directory_ + "/" + lowest), "game 1\n");

    // A game below the ten best leaves nothing; one above pushes the last out, recording too.
    const score_place below = play(50, "too low\n");
    // A known place of 0 means the game was judged and not entered; when `known` is false, no
    // place could be settled.
    EXPECT_TRUE(below.known);
    EXPECT_EQ(below.place, 0u);
    EXPECT_EQ(below.kept, 10u);
    const score_place above = play(550, "middle\n");
    // 1000, 900, 800, 700 and 600 stay ahead, so 550 is sixth, which is index 5 below.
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

    // Written by hand, since play() cannot enter such a game. The fields are score, bricks left,
    // milliseconds played, date, balls and recording.
    write_file(directory_ + "/" + kScoresFile,
               "cirkulon scores 1\n0 150 3000 2026-12-01T10:00:00Z 1 zero.rec\n");
    write_file(directory_ + "/zero.rec", "an earlier game\n");
    EXPECT_EQ(play(0, "no point again\n").place, 0u);
    EXPECT_EQ(play(20, "one brick\n").place, 1u);
    const std::vector<score_entry> kept = entries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].recording, "zero.rec");
    EXPECT_EQ(recordings(), named_in_table());
}

TEST_F(ScoreStoreTest, AGameWhoseRecordingIsNotWholeIsNotEntered) {
    play(100, "kept\n");
    const score_place placed = play(900, "cut short\n", false);
    // 900 would have been first, so only the incomplete recording can have kept it out.
    EXPECT_FALSE(placed.known);
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(recordings(), named_in_table());
}

// Date and score are the same, so neither is enough to tell the recordings apart. The table also
// keeps the earlier of two equal games ahead.
TEST_F(ScoreStoreTest, TwoGamesOfOneSecondAndOneScoreKeepTwoRecordings) {
    play(100, "first\n");
    play(100, "second\n");
    const std::vector<score_entry> kept = entries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0].recording, kept[1].recording);
    EXPECT_EQ(read_file(directory_ + "/" + kept[0].recording), "first\n");
    EXPECT_EQ(read_file(directory_ + "/" + kept[1].recording), "second\n");
}

TEST_F(ScoreStoreTest, ADamagedTableIsMovedAsideAndANewOneBegun) {
    play(100, "old\n");
    // The word `lots` stands where the number of bricks left belongs, on the second line of the
    // file, which is the line the message must name.
    const std::string damaged = "cirkulon scores 1\n20 lots 5 2026-12-21T07:08:48Z 1 a.rec\n";
    write_file(directory_ + "/" + kScoresFile, damaged);
    score_store store;
    ::testing::internal::CaptureStderr();
    const score_table shown = score_store_open(store, 1798441728);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown.entries.empty());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("line 2"), std::string::npos) << said;
    EXPECT_TRUE(entries().empty());
    // The time in the name is the one given to score_store_open, 1798441728, with hyphens in place
    // of the colons.
    const std::string aside = directory_ + "/scores-damaged-2026-12-28T07-08-48Z.txt";
    EXPECT_EQ(read_file(aside), damaged);

    EXPECT_EQ(play(20, "new\n").place, 1u);
    EXPECT_EQ(entries().size(), 1u);
}

// As a full disk would: the new table cannot be written, in a process of its own whose files
// may not grow.
TEST_F(ScoreStoreTest, ATableThatCannotBeWrittenStaysAsItWas) {
    play(100, "kept\n");
    const std::string before = read_file(directory_ + "/" + kScoresFile);
    const std::set<std::string> files_before = names_in(directory_);
    // The file size limit and the ignored signal hold for a whole process, so they are set in a
    // child and the test program keeps its own.
    const pid_t child = fork();
    if (child == 0) {
        score_store store;
        score_store_open(store, 1);
        const int fd = score_store_begin(store);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With it
        // ignored, the write fails with an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        // Sixteen bytes are too few even for the table's first line, which takes 18 with its
        // newline.
        const rlimit small{16, 16};
        setrlimit(RLIMIT_FSIZE, &small);
        const score_place placed = score_store_enter(store, {900, 0, 1, 2, 1, {}}, fd >= 0);
        // _exit leaves without running the exit handlers or flushing the buffers inherited from
        // the test program. Code 0 stands for the expected outcome, an unknown place.
        _exit(placed.known ? 1 : 0);
    }
    // Starts at -1 so that a failed fork or waitpid cannot pass for success; a child killed by a
    // signal gives a status other than 0 too.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "the game's place cannot be known";
    EXPECT_EQ(read_file(directory_ + "/" + kScoresFile), before);
    EXPECT_EQ(names_in(directory_), files_before) << "no new table, no recording left";
}

TEST_F(ScoreStoreTest, ADirectoryThatCannotBeMadeLeavesPlayUnscored) {
    // A plain file stands where the parent directory should be, so making a directory below it
    // fails whatever the user's permissions, even for root.
    write_file(home_ + "/file", "");
    setenv("XDG_DATA_HOME", (home_ + "/file").c_str(), 1);
    score_store store;
    EXPECT_TRUE(score_store_open(store, 1).entries.empty());
    ::testing::internal::CaptureStderr();
    EXPECT_LT(score_store_begin(store), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Entering after a failed begin must still be possible, and gives an unknown place even though
    // the recording is said to be whole.
    EXPECT_FALSE(score_store_enter(store, {900, 0, 1, 2, 1, {}}, true).known);
}

// Games in processes of their own, all ending at the same moment: every one is entered.
TEST_F(ScoreStoreTest, GamesEndingAtOnceAreAllEntered) {
    constexpr int kGames = 8;
    // A starting gate: nothing is ever written to the pipe, and the games wait on it until its
    // write end is closed everywhere.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> games;
    for (int i = 0; i < kGames; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            // Each child inherits a copy of the write end. If one stayed open, the read below
            // would never see the end of the pipe and the games would wait for ever.
            close(go[1]);
            score_store store;
            score_store_open(store, 1);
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
        // Best first: index 0 holds 107, from game 7, and index 7 holds 100, from game 0. Eight
        // games fit within the ten places, so none is pushed out, and a missing one means that an
        // update was lost.
        EXPECT_EQ(kept[static_cast<std::size_t>(i)].score, 100 + kGames - 1 - i);
        EXPECT_EQ(read_file(directory_ + "/" + kept[static_cast<std::size_t>(i)].recording),
                  "game " + std::to_string(kGames - 1 - i) + "\n");
    }
    EXPECT_EQ(recordings(), named_in_table());
}

// Play from the start-up at 0 ms, a pass every 40 ms up to `last_ms`.
std::string passes_to(std::uint32_t last_ms) {
    std::string lines = "clock 0\nstart\n";
    // The first pass comes at 40 ms, not at 0. A `last_ms` of 2600 gives 65 passes; one that is
    // not a multiple of 40 stops at the multiple below it.
    for (std::uint32_t ms = 40; ms <= last_ms; ms += 40) {
        lines += "clock " + std::to_string(ms) + "\npass\n";
    }
    return lines;
}

// What crashed games left: one that replays is entered, one that does not is removed, one that
// replays without a point is removed, and the recording of a game that still runs (it holds its
// lock) is left alone.
TEST_F(ScoreStoreTest, ACrashedGameIsKeptWhenItsRecordingReplays) {
    // No store has been opened yet, so the directory has to be made before the recordings can be
    // put in it.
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
    // A flock lock belongs to the opened file, not to the process, so the store's own attempt on
    // this file is refused even though it comes from the same process.
    const int held = open(running.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    score_store store;
    ::testing::internal::CaptureStderr();
    const score_table shown = score_store_open(store, 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Closing releases the lock, so it has to wait until score_store_open has looked at the files.
    close(held);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
    EXPECT_NE(said.find("cirkulon: removed " + pointless +
                        ", left by a game that crashed: it scored nothing\n"),
              std::string::npos)
        << said;
    ASSERT_EQ(shown.entries.size(), 1u);
    const score_entry &kept = shown.entries.front();
    // Three bricks at 20 points each, which also leaves 147 of the 150.
    EXPECT_EQ(kept.score, 60);
    EXPECT_EQ(kept.bricks_left, 147);
    EXPECT_EQ(kept.played_ms, 2600u) << "from the start-up at 0 to the last pass";
    EXPECT_EQ(kept.balls, 1);
    EXPECT_EQ(read_file(directory_ + "/" + kept.recording), scoring);
    EXPECT_EQ(recordings(), (std::set<std::string>{kept.recording, "playing-3-1.rec"}));
}

TEST_F(ScoreStoreTest, TheListingSaysEachEntryWithItsRecording) {
    score_table table;
    // The values reach the edges of the wording: 192000 ms is 3 min 12 s, 59999 ms is cut to 59 s
    // and not rounded up to a minute, date 0 is the start of 1970, and a single brick or ball
    // takes the singular.
    table.entries = {{1240, 88, 192000, 1798441728, 1, "a.rec"}, {20, 1, 59999, 0, 2, "b.rec"}};
    EXPECT_EQ(score_store_listing(table, "/d"),
              "Your 2 best games, kept in /d:\n"
              " 1. Score 1240, 88 bricks left, 3 min 12 s, 2026-12-28 07:08:48 UTC, 1 ball at "
              "the end: a.rec\n"
              " 2. Score 20, 1 brick left, 59 s, 1970-01-01 00:00:00 UTC, 2 balls at the end: "
              "b.rec\n");
    EXPECT_EQ(score_store_listing({}, "/d"),
              "No game is kept yet in /d: play one, and it will be here.\n");
}

} // namespace
} // namespace cirkulon
