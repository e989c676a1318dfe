// scores_test.cpp: the ten best games: ranking and ties, entering a full table, the text read
// back, and damaged text.
#include "scores/scores.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cirkulon {
namespace {

// Builds an entry from the four values that ranking looks at, in the order they count. The ball
// count stays 1, so no ranking result here rests on it. Names such as x.rec lack the form that
// scores_read asks for, so these entries serve for ranking and inserting, not for a trip through
// the text.
score_entry game(std::int32_t score, std::int32_t left, std::uint32_t ms, std::int64_t date,
                 const std::string &recording = "x.rec") {
    return {score, left, ms, date, 1, recording};
}

TEST(ScoresTest, RankingGoesByScoreThenBricksThenTimeThenDate) {
    struct row {
        const char *why;
        score_entry first;
        score_entry second;
        bool first_ranks_before;
    };
    // In each row that a criterion decides, the later criteria that differ favour the other game,
    // so a rule applied too early gives the wrong answer: 999 ms beats 1000 ms though its date is
    // 5 against 1. Two entries alike in all four must give false, as a strict ordering needs.
    const row rows[] = {
        {"the higher score", game(1240, 88, 9000, 5), game(1220, 10, 1000, 1), true},
        {"a lower score, whatever else", game(20, -3, 1, 1), game(40, 149, 99999, 9), false},
        {"equal scores: fewer bricks left", game(1240, 87, 9000, 5), game(1240, 88, 1000, 1), true},
        {"bricks below zero are fewer", game(3000, -2, 9000, 5), game(3000, 0, 1000, 1), true},
        {"equal bricks too: the shorter time", game(1240, 88, 999, 5), game(1240, 88, 1000, 1),
         true},
        {"equal time too: the earlier date", game(1240, 88, 1000, 1), game(1240, 88, 1000, 2),
         true},
        {"the later date", game(1240, 88, 1000, 2), game(1240, 88, 1000, 1), false},
        {"alike in all four: neither", game(1240, 88, 1000, 1), game(1240, 88, 1000, 1), false},
        {"negative scores still order", game(0, 150, 10, 1), game(-20, 150, 10, 1), true},
    };
    for (const row &r : rows) {
        EXPECT_EQ(scores_ranks_before(r.first, r.second), r.first_ranks_before) << r.why;
    }
}

// Takes the scores in the table's own order, so that one comparison of vectors checks both the
// order and the number of entries.
std::vector<std::int32_t> scores_of(const score_table &table) {
    std::vector<std::int32_t> scores;
    for (const score_entry &entry : table.entries) {
        scores.push_back(entry.score);
    }
    return scores;
}

// Ten games scoring 1000, 900, ... 100.
score_table full_table() {
    score_table table;
    for (int i = 0; i < 10; ++i) {
        // Bricks and time are the same in all ten, and the dates run from 100 to 109. An entering
        // game dated 200 with 50 bricks and 60000 ms therefore loses a tie by its date alone. The
        // last entry is game-9.rec with 100 points.
        table.entries.push_back(
            game(1000 - 100 * i, 50, 60000, 100 + i, "game-" + std::to_string(i) + ".rec"));
    }
    return table;
}

TEST(ScoresTest, AGameEntersWhereItRanksAndAFullTableDropsItsLast) {
    struct row {
        const char *why;
        score_entry entering;
        // Counted from 1; 0 means that the game did not enter.
        std::size_t place;
        std::vector<std::int32_t> after;
        const char *dropped; // its recording; null: none drops out
    };
    // 650 comes after 1000, 900, 800 and 700, which makes it 5th. Both ties with the last leave
    // the same list of scores, so only the place and the dropped recording tell whether the new
    // game replaced the old one. A game that finds no place is not itself reported as dropped.
    const row rows[] = {
        {"a new best",
         game(2000, 0, 1, 200),
         1,
         {2000, 1000, 900, 800, 700, 600, 500, 400, 300, 200},
         "game-9.rec"},
        {"between two",
         game(650, 0, 1, 200),
         5,
         {1000, 900, 800, 700, 650, 600, 500, 400, 300, 200},
         "game-9.rec"},
        // Equal in score, bricks and time: the later game comes after the one kept.
        {"ties the last but ends later",
         game(100, 50, 60000, 200),
         0,
         {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100},
         nullptr},
        {"ties the last with fewer bricks",
         game(100, 49, 60000, 200),
         10,
         {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100},
         "game-9.rec"},
        {"below the last",
         game(50, 0, 1, 1),
         0,
         {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100},
         nullptr},
    };
    for (const row &r : rows) {
        // scores_insert changes the table it is given, so each row starts from a fresh one.
        score_table table = full_table();
        const score_insertion inserted = scores_insert(table, r.entering);
        EXPECT_EQ(inserted.place, r.place) << r.why;
        EXPECT_EQ(scores_of(table), r.after) << r.why;
        // This has to stop the test on a mismatch, because the next check reads through the
        // optional.
        ASSERT_EQ(inserted.dropped.has_value(), r.dropped != nullptr) << r.why;
        if (r.dropped != nullptr) {
            EXPECT_EQ(inserted.dropped->recording, r.dropped) << r.why;
        }
        // Place 0 has no entry to look at, and place - 1 would wrap around.
        if (r.place != 0) {
            EXPECT_EQ(table.entries[r.place - 1].recording, r.entering.recording) << r.why;
        }
    }
}

TEST(ScoresTest, ATableThatIsNotFullTakesEveryGameThatScored) {
    score_table table;
    EXPECT_EQ(scores_insert(table, game(0, 150, 500, 1)).place, 0u) << "no point, no place";
    EXPECT_TRUE(table.entries.empty());
    EXPECT_EQ(scores_insert(table, game(20, 149, 500, 1)).place, 1u);
    EXPECT_EQ(scores_insert(table, game(20, 149, 500, 2)).place, 2u); // a tie ends later
    // 400 ms goes before the two of 500 ms although its date is the latest: time counts before
    // date. All three share the name x.rec, so inserting does not refuse a repeated recording, as
    // reading a table does.
    EXPECT_EQ(scores_insert(table, game(20, 149, 400, 3)).place, 1u); // ... a shorter game first
    EXPECT_EQ(scores_insert(table, game(-20, 150, 1, 4)).place, 0u);
    EXPECT_EQ(table.entries.size(), 3u);
}

// An earlier version entered games without a point: such an entry is read and stays, below
// every game that scored, and a new game without a point still does not enter beside it.
TEST(ScoresTest, AnEntryWithoutAPointFromAnEarlierTableStays) {
    score_reading reading =
        scores_read("cirkulon scores 1\n"
                    "0 150 3000 2026-12-01T10:00:00Z 1 2026-12-01T10-00-00Z-0.rec\n");
    ASSERT_TRUE(reading.table) << reading.fault;
    // A reference, so the insertions below change the table held in the reading itself.
    score_table &table = *reading.table;
    // By time alone 1000 ms would rank before the kept 3000 ms, so only the rule about points can
    // keep this game out.
    EXPECT_EQ(scores_insert(table, game(0, 150, 1000, 2)).place, 0u) << "shorter, but no point";
    EXPECT_EQ(scores_insert(table, game(20, 149, 9000, 3)).place, 1u);
    EXPECT_EQ(scores_of(table), (std::vector<std::int32_t>{20, 0}));
    EXPECT_EQ(table.entries.back().recording, "2026-12-01T10-00-00Z-0.rec");
}

TEST(ScoresTest, TheTextReadsBackAsTheSameTable) {
    score_table table;
    // The values sit at the edges: bricks below zero, the largest 32-bit time, no balls, and the
    // last second of the year 9999. The entries are already in ranking order, which the comparison
    // by index needs, since reading ranks them. The first recording's name gives another day than
    // its entry's date: reading checks the form of the name, not that the two agree.
    table.entries = {{3000, -1, 4294967295u, 1798441728, 4096, "2026-12-21T07-08-48Z-3000.rec"},
                     {1240, 88, 192345, 0, 1, "1970-01-01T00-00-00Z-1240-2.rec"},
                     {0, 150, 0, 253402300799, 0, "9999-12-31T23-59-59Z-0.rec"}};
    const std::string text = scores_text(table);
    EXPECT_EQ(text.substr(0, text.find('\n')), "cirkulon scores 1");
    // The line ends on both sides pin the whole line. The date field keeps its colons, while the
    // recording's name has hyphens in their place.
    EXPECT_NE(
        text.find("\n1240 88 192345 1970-01-01T00:00:00Z 1 1970-01-01T00-00-00Z-1240-2.rec\n"),
        std::string::npos);
    const score_reading reading = scores_read(text);
    ASSERT_TRUE(reading.table) << reading.fault;
    ASSERT_EQ(reading.table->entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const score_entry &got = reading.table->entries[i];
        const score_entry &wanted = table.entries[i];
        EXPECT_EQ(got.score, wanted.score);
        EXPECT_EQ(got.bricks_left, wanted.bricks_left);
        EXPECT_EQ(got.played_ms, wanted.played_ms);
        EXPECT_EQ(got.date, wanted.date);
        EXPECT_EQ(got.balls, wanted.balls);
        EXPECT_EQ(got.recording, wanted.recording);
    }
    // Writing the table again must give the very same text, so a table that is read and saved
    // unchanged does not drift.
    EXPECT_EQ(scores_text(*reading.table), text);
}

TEST(ScoresTest, AHandEditedTableIsReadInItsOrder) {
    const std::string text =
        "cirkulon scores 1\n"
        "# my games\n"
        "\n"
        "20 149 1000 2026-12-01T10:00:00Z 1 2026-12-01T10-00-00Z-20.rec\n"
        "  900  100 5000 2026-12-02T10:00:00Z 2 2026-12-02T10-00-00Z-900.rec\n";
    // Saved by an editor with the line ends of another system, it reads the same.
    std::string crlf;
    // Every line gets the \r, the heading, the comment and the blank one too. Left in place, it
    // would become part of the last field, the recording's name.
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    for (const std::string &saved : {text, crlf}) {
        const score_reading reading = scores_read(saved);
        ASSERT_TRUE(reading.table) << reading.fault;
        // 900 comes first though it stands second in the text: the order is by rank, not by line.
        EXPECT_EQ(scores_of(*reading.table), (std::vector<std::int32_t>{900, 20}));
        EXPECT_EQ(reading.table->entries[0].recording, "2026-12-02T10-00-00Z-900.rec");
    }
}

// Every date the table writes, it reads back: before 1970, after 2038, from the first year of
// four digits to the last. A date beyond them is written as 1970's first second, which reads.
// The recording's name carries the same date.
TEST(ScoresTest, EveryDateWrittenIsReadBack) {
    struct row {
        std::int64_t date;
        const char *text;
    };
    // -1 must fall on the last second of the day before, so the split into days has to round down,
    // not towards zero. 2147483647 and 2147483648 lie on either side of the signed 32-bit limit.
    const row rows[] = {
        {-30610224000, "1000-01-01T00:00:00Z"}, {-144720000, "1965-06-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},           {0, "1970-01-01T00:00:00Z"},
        {2147483647, "2038-01-19T03:14:07Z"},   {2147483648, "2038-01-19T03:14:08Z"},
        {2208988800, "2040-01-01T00:00:00Z"},   {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(scores_date_text(r.date), r.text);
        EXPECT_EQ(scores_date_of(r.text), r.date) << r.text;
        // The number after the score must not disturb the date read back from the name.
        for (const int number : {1, 2}) {
            const std::string name = scores_recording_name(r.date, 1240, number);
            EXPECT_EQ(scores_recording_name_date(name), r.date) << name;
        }
    }
    // One second before the year 1000 and one second after the end of 9999.
    for (const std::int64_t beyond : {-30610224001, 253402300800}) {
        EXPECT_EQ(scores_date_of(scores_date_text(beyond)), 0) << beyond;
    }
    EXPECT_EQ(scores_recording_name(-144720000, 20, 3), "1965-06-01T00-00-00Z-20-3.rec");
}

TEST(ScoresTest, ADamagedTableIsRefusedWithItsLine) {
    const std::string kept = "2026-12-01T10-00-00Z-20.rec";
    const std::string good = "20 149 1000 2026-12-01T10:00:00Z 1 " + kept + "\n";
    const std::string version = "cirkulon scores 1\n";
    // Ends just before the recording, so the rows built on it differ only in the name or in what
    // follows it.
    const std::string entry = version + "20 149 1000 2026-12-01T10:00:00Z 1 ";
    std::string eleven = version;
    for (int i = 1; i <= 11; ++i) {
        eleven += "20 149 1000 2026-12-01T10:00:00Z 1 2026-12-01T10-00-00Z-20-" +
                  std::to_string(i) + ".rec\n";
    }
    struct row {
        std::string text;
        // What the fault must begin with; null for a text that reads.
        const char *fault;
    };
    const row rows[] = {
        {"", "line 1: "},
        {"cirkulon scores 2\n" + good, "line 1: "},
        {"\n" + version + good, "line 1: "},
        {version + good + "20 149 1000 2026-12-01T10:00:00Z 1\n", "line 3: "},
        {entry + kept + " extra\n", "line 2: "},
        {version + "twenty 149 1000 2026-12-01T10:00:00Z 1 " + kept + "\n", "line 2: "},
        {version + "99999999999 149 1000 2026-12-01T10:00:00Z 1 " + kept + "\n", "line 2: "},
        {version + "20 149 -5 2026-12-01T10:00:00Z 1 " + kept + "\n", "line 2: "},
        {version + "20 149 1000 2026-02-30T10:00:00Z 1 " + kept + "\n", "line 2: "},
        {version + "20 149 1000 2026-12-01 1 " + kept + "\n", "line 2: "},
        {version + "20 149 1000 2026-12-01T25:00:00Z 1 " + kept + "\n", "line 2: "},
        {version + "20 149 1000 2026-12-01T10:00:00Z -1 " + kept + "\n", "line 2: "},
        {entry + "../" + kept + "\n", "line 2: "},
        {entry + ".hidden\n", "line 2: "},
        // The store removes the recording of an entry that drops out: an entry may name only a
        // recording of the form the store gives the recordings it keeps, never another file.
        {entry + "scores.txt\n", "line 2: "},
        {entry + "lock\n", "line 2: "},
        {entry + "playing-1-1.rec\n", "line 2: "},
        {entry + "2026-12-01T10-00-00Z.rec\n", "line 2: "},
        {entry + "2026-12-01T10:00:00Z-20.rec\n", "line 2: "},
        {entry + "2026-12-01T10-00-00Z-20-x.rec\n", "line 2: "},
        {entry + "2026-12-01T10-00-00Z--20.rec\n", "line 2: "},
        {entry + "2026-02-30T10-00-00Z-20.rec\n", "line 2: "},
        {entry + "2026-12-01T10-00-00Z-20.txt\n", "line 2: "},
        {version + good + good, "line 3: "},
        {eleven, "line 12: "},
        {entry + kept, nullptr}, // no last \n
    };
    for (const row &r : rows) {
        const score_reading reading = scores_read(r.text);
        if (r.fault == nullptr) {
            EXPECT_TRUE(reading.table) << r.text << reading.fault;
            continue;
        }
        EXPECT_FALSE(reading.table) << r.text;
        EXPECT_EQ(reading.fault.rfind(r.fault, 0), 0u) << r.text << " -> " << reading.fault;
    }
}

TEST(ScoresTest, PlacesAreSaidAsOrdinals) {
    // The last digit chooses the ending, except that 11, 12 and 13 take "th". The last two digits
    // decide that, so 111 is 111th while 101 is 101st.
    const std::pair<std::size_t, const char *> rows[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {10, "10th"},   {11, "11th"},
        {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {111, "111th"}, {101, "101st"},
    };
    for (const auto &[place, words] : rows) {
        EXPECT_EQ(scores_place_words(place), words);
    }
}

} // namespace
} // namespace cirkulon
