// scores.cpp: the ten best games: their ranking, entering one, and the table's text.
#include "scores/scores.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <set>
#include <sstream>
#include <string_view>

namespace cirkulon {

namespace {

// scores_text writes this line first and scores_read demands it to the letter, so changing it
// makes tables already on disk read as damaged.
constexpr const char *kVersionLine = "cirkulon scores 1";
// Starts with '#', so scores_read skips it as a comment. The column order is the one scores_text
// writes and entry_of takes by index: the three change together.
constexpr const char *kColumnsLine =
    "# score, bricks left, ms played, date (UTC), balls at the end, recording";
constexpr std::size_t kWordsPerEntry = 6;
// Holds for the dates in file names too, where dashes stand for the colons: the character at index
// 20 there is the dash before the score.
constexpr std::size_t kDateLength = 20; // 2026-12-21T07:08:48Z
constexpr const char *kDateFormat = "%Y-%m-%dT%H:%M:%SZ";
constexpr const char *kRecordingSuffix = ".rec";

// from_chars stops at the first character that does not fit, so "12x" fails by the end check, and
// a number too large for the type by the error. A minus sign passes for a signed type, hence the
// separate test on the balls.
template <typename number> bool whole_number(std::string_view word, number &value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc{} && end == word.data() + word.size() && !word.empty();
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// One entry line's words, or what is wrong with them.
std::optional<std::string> entry_of(const std::vector<std::string> &words, score_entry &entry) {
    // A fault further down leaves the entry partly filled; scores_read then drops it with the
    // whole table.
    if (words.size() != kWordsPerEntry) {
        return "an entry has six words, not " + std::to_string(words.size());
    }
    if (!whole_number(words[0], entry.score)) {
        return "the score '" + words[0] + "' is not a whole number";
    }
    if (!whole_number(words[1], entry.bricks_left)) {
        return "the bricks left '" + words[1] + "' are not a whole number";
    }
    if (!whole_number(words[2], entry.played_ms)) {
        return "the time played '" + words[2] + "' is not a whole number of ms";
    }
    const std::optional<std::int64_t> date = scores_date_of(words[3]);
    if (!date) {
        return "'" + words[3] + "' is not a date like 2026-12-21T07:08:48Z";
    }
    entry.date = *date;
    if (!whole_number(words[4], entry.balls) || entry.balls < 0) {
        return "the balls '" + words[4] + "' are not a count";
    }
    // Only the form is checked, not that the name's date and score agree with the entry's. The
    // form has no room for a slash, which matters because score_store_keep removes the file named
    // by an entry that drops out.
    if (!scores_recording_name_date(words[5])) {
        return "the recording '" + words[5] +
               "' is not named as the game names the recordings it keeps "
               "(2026-12-21T07-08-48Z-1240.rec)";
    }
    entry.recording = words[5];
    return std::nullopt;
}

} // namespace

// Two games equal in all four give false both ways, the strict order that upper_bound and
// stable_sort need. Balls and recording do not count.
bool scores_ranks_before(const score_entry &a, const score_entry &b) {
    if (a.score != b.score) {
        return a.score > b.score;
    }
    if (a.bricks_left != b.bricks_left) {
        return a.bricks_left < b.bricks_left;
    }
    if (a.played_ms != b.played_ms) {
        return a.played_ms < b.played_ms;
    }
    return a.date < b.date;
}

bool scores_may_enter(const score_entry &entry) {
    return entry.score > 0;
}

// The table must be sorted already, as scores_read leaves it. score_store_keep takes place 0 as
// "did not enter" and removes the recording.
score_insertion scores_insert(score_table &table, score_entry entry) {
    if (!scores_may_enter(entry)) {
        return {};
    }
    std::vector<score_entry> &entries = table.entries;
    // The first kept game that the new one beats. A full tie goes behind those already there:
    // equal to the second and third of three, it lands at index 3 and takes place 4.
    const auto where = std::upper_bound(entries.begin(), entries.end(), entry,
                                        [](const score_entry &game, const score_entry &kept) {
                                            return scores_ranks_before(game, kept);
                                        });
    const auto place = static_cast<std::size_t>(where - entries.begin());
    if (place >= kScoresKept) {
        return {};
    }
    // Invalidates where, so the place was worked out before.
    entries.insert(where, std::move(entry));
    score_insertion inserted{place + 1, std::nullopt};
    if (entries.size() > kScoresKept) {
        // The table held one too many for a moment. The last entry goes to the caller, which needs
        // its recording's name to remove the file once the new table is written.
        inserted.dropped = std::move(entries.back());
        entries.pop_back();
    }
    return inserted;
}

std::string scores_text(const score_table &table) {
    std::string text = std::string(kVersionLine) + "\n" + kColumnsLine + "\n";
    for (const score_entry &entry : table.entries) {
        text += std::to_string(entry.score) + " " + std::to_string(entry.bricks_left) + " " +
                std::to_string(entry.played_ms) + " " + scores_date_text(entry.date) + " " +
                std::to_string(entry.balls) + " " + entry.recording + "\n";
    }
    return text;
}

// One bad line refuses the whole table rather than losing that entry quietly:
// score_store_load_table then moves the file aside as it is.
score_reading scores_read(const std::string &text) {
    std::istringstream in(text);
    std::string line;
    if (std::getline(in, line) && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (!in || line != kVersionLine) {
        return {std::nullopt, std::string("line 1: the first line is not '") + kVersionLine + "'"};
    }
    score_table table;
    std::set<std::string> recordings;
    // Comments and blank lines count too, so the number in a fault is the line an editor shows.
    for (int number = 2; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // a table saved with the line ends of another system
        }
        const std::vector<std::string> words = words_of(line);
        if (words.empty() || words.front().front() == '#') {
            continue;
        }
        const std::string at = "line " + std::to_string(number) + ": ";
        score_entry entry;
        if (const std::optional<std::string> fault = entry_of(words, entry)) {
            return {std::nullopt, at + *fault};
        }
        // With two entries on one file, the first to drop out would take the other's recording
        // with it.
        if (!recordings.insert(entry.recording).second) {
            return {std::nullopt, at + "a second entry with the recording " + entry.recording};
        }
        // Tested before adding: the tenth entry passes, an eleventh is a fault.
        if (table.entries.size() == kScoresKept) {
            return {std::nullopt, at + "more than ten entries"};
        }
        table.entries.push_back(std::move(entry));
    }
    // Lines may stand in any order in the file, but scores_insert searches by halves and needs
    // them ranked. Ties keep the file's order.
    std::stable_sort(table.entries.begin(), table.entries.end(), scores_ranks_before);
    return {std::move(table), {}};
}

std::string scores_place_words(std::size_t place) {
    const std::size_t tens = place % 100 / 10;
    const std::size_t ones = place % 10;
    // The teens come first: 11 and 112 have tens 1 and take "th", while 22 has tens 2, ones 2 and
    // takes "nd".
    const char *suffix = tens == 1 || ones == 0 || ones > 3 ? "th"
                         : ones == 1                        ? "st"
                         : ones == 2                        ? "nd"
                                                            : "rd";
    return std::to_string(place) + suffix;
}

std::string scores_date_text(std::int64_t date) {
    const auto when = static_cast<std::time_t>(date);
    std::tm utc{};
    char text[32] = "";
    // A year of five digits gives 21 characters, which scores_date_of would refuse. The fallback
    // has the right length, so the table and the file name made from it can still be read back.
    if (gmtime_r(&when, &utc) == nullptr ||
        std::strftime(text, sizeof text, kDateFormat, &utc) != kDateLength) {
        return "1970-01-01T00:00:00Z";
    }
    return text;
}

std::optional<std::int64_t> scores_date_of(const std::string &text) {
    // strptime also accepts fields without their leading zeros, such as "2026-1-2"; the length
    // rules those out.
    if (text.size() != kDateLength) {
        return std::nullopt;
    }
    std::tm utc{};
    const char *end = strptime(text.c_str(), kDateFormat, &utc);
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    // Copied first because timegm corrects utc in place: 2026-02-31 comes back as 2026-03-03, and
    // the days 31 and 3 differ.
    const std::tm asked = utc;
    const std::time_t when = timegm(&utc);
    // timegm moves a 31st of February on to March: such a date is none. (Its -1 is also the
    // last second of 1969, told apart by the same comparison.)
    if (utc.tm_year != asked.tm_year || utc.tm_mday != asked.tm_mday ||
        utc.tm_mon != asked.tm_mon || utc.tm_hour != asked.tm_hour || utc.tm_min != asked.tm_min ||
        utc.tm_sec != asked.tm_sec) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(when);
}

std::string scores_recording_name(std::int64_t date, std::int32_t score, int number) {
    std::string name = scores_date_text(date);
    std::replace(name.begin(), name.end(), ':', '-');
    name += "-" + std::to_string(score);
    // The first name tried has no number: score 1240 ends in "-1240.rec", and the second try in
    // "-1240-2.rec".
    if (number > 1) {
        name += "-" + std::to_string(number);
    }
    return name + kRecordingSuffix;
}

std::optional<std::int64_t> scores_recording_name_date(const std::string &name) {
    constexpr std::size_t kSuffixLength = 4; // ".rec"
    // At least 26 characters: the date, a dash, one digit and the suffix. This comes first, as the
    // tests after it index into the name.
    if (name.size() < kDateLength + 2 + kSuffixLength ||
        name.compare(name.size() - kSuffixLength, kSuffixLength, kRecordingSuffix) != 0 ||
        name[kDateLength] != '-') {
        return std::nullopt;
    }
    // The score, and a number after it when there is one: digits alone.
    const std::string_view rest(name.data() + kDateLength + 1,
                                name.size() - kDateLength - 1 - kSuffixLength);
    // "1240-2" splits into "1240" and "2". "1240-" fails on its empty second part, and "1240-2-3"
    // on the dash left in "2-3".
    const std::size_t dash = rest.find('-');
    if (!all_digits(rest.substr(0, dash)) ||
        (dash != std::string_view::npos && !all_digits(rest.substr(dash + 1)))) {
        return std::nullopt;
    }
    std::string date = name.substr(0, kDateLength);
    for (const std::size_t colon : {13, 16}) { // 2026-12-21T07-08-48Z: the dashes of the time
        if (date[colon] != '-') {
            return std::nullopt;
        }
        date[colon] = ':';
    }
    return scores_date_of(date);
}

} // namespace cirkulon
