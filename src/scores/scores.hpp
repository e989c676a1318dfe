// scores.hpp: the table of the ten best games: how games rank, how one enters, and the plain
// text the table is kept in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cirkulon {

constexpr std::size_t kScoresKept = 10; // the table holds the ten best games

struct score_entry {
    std::int32_t score = 0;       // points
    std::int32_t bricks_left = 0; // the counter at the end; below 0 when bricks counted twice
    std::uint32_t played_ms = 0;  // ms of play, pauses left out
    std::int64_t date = 0;        // s since 1970-01-01 UTC: when the game ended, by the wall clock
    std::int32_t balls = 0;       // balls in play at the end
    std::string recording;        // the file name of its recording, beside the table
};

// Best first, at most kScoresKept entries.
struct score_table {
    std::vector<score_entry> entries;
};

// True when a ranks above b: the higher score, then fewer bricks left, then the shorter time,
// then the earlier date. Two games alike in all four rank as they came: neither is before.
bool scores_ranks_before(const score_entry &a, const score_entry &b);

struct score_insertion {
    std::size_t place = 0;              // 1 for the best; 0 when the game does not enter
    std::optional<score_entry> dropped; // the entry that the game pushed out of a full table
};

// True when the game may enter the table at all: it scored. A game without a point is no best
// game, however few games the table holds.
bool scores_may_enter(const score_entry &entry);

// Enters the game where it ranks, after every entry it does not rank above, when it may enter.
// A full table keeps its ten best: the game enters only above its last entry, which then drops
// out. Entries already in the table stay whatever their score (a table of an earlier version
// may hold games without a point).
score_insertion scores_insert(score_table &table, score_entry entry);

// The table as its file holds it: the version line, a comment that names the columns, then one
// line an entry, best first: score, bricks left, ms played, the date (2026-12-21T07:08:48Z),
// balls at the end, and the recording's file name.
std::string scores_text(const score_table &table);

struct score_reading {
    std::optional<score_table> table; // none when the text is damaged
    std::string fault;                // then what is wrong and where: "line 3: ..."
};

// Reads what scores_text writes, and the same edited by hand: lines starting with '#' and
// blank lines are skipped, a carriage return ending a line is taken with its newline, and the
// entries are put in their order. Damaged: a missing or other version line, a line without its
// six words, a number out of its range, a date that is no date, a recording named otherwise than
// the game names the recordings it keeps (see scores_recording_name; the store deletes the
// recording of an entry that drops out, and only ever one of its own), a recording that two
// entries share, or more than ten entries.
score_reading scores_read(const std::string &text);

// "1st", "2nd", "3rd", "4th", ..., "11th", "21st".
std::string scores_place_words(std::size_t place);

// The date as the table writes it, 2026-12-21T07:08:48Z, for every year of four digits,
// before 1970 as after 2038 (1970-01-01T00:00:00Z for a date beyond them); and back, none when
// it is not one. Every date the first writes, the second reads.
std::string scores_date_text(std::int64_t date);
std::optional<std::int64_t> scores_date_of(const std::string &text);

// The name of a kept recording: the date its game ended, its colons as dashes (which some tools
// take for a host or a drive), and its score: 2026-12-21T07-08-48Z-1240.rec, or with number 2
// and on, 2026-12-21T07-08-48Z-1240-2.rec, for a second game of the same second and score.
std::string scores_recording_name(std::int64_t date, std::int32_t score, int number);

// The date in a name of that form; none when the name is of no such form.
std::optional<std::int64_t> scores_recording_name_date(const std::string &name);

} // namespace cirkulon
