// score_listing.cpp: the text of cirkulon --scores, an entry a line.
#include "scores/score_listing.hpp"

#include "rules/game.hpp"
#include "rules/game_summary.hpp"

#include <cinttypes>
#include <cstdio>

namespace cirkulon {

// Returns the text and prints nothing itself. The entries are neither sorted nor checked here: the
// table must come best first for the places to be right.
std::string score_listing(const score_table &table, const std::string &directory) {
    if (table.entries.empty()) {
        return "No game is kept yet in " + directory + ": play one, and it will be here.\n";
    }
    std::string text = "Your " + std::to_string(table.entries.size()) + " best " +
                       (table.entries.size() == 1 ? "game" : "games") + ", kept in " + directory +
                       ":\n";
    // The place is the entry's position counted from 1; %2zu pads 1 to 9 so that they line up with
    // 10.
    std::size_t place = 0;
    for (const score_entry &entry : table.entries) {
        ++place;
        // Cut by position below: characters 0 to 9 are the day, 11 to 18 the time. substr throws
        // on a text shorter than 11.
        const std::string date = scores_date_text(entry.date);
        char line[512];
        // A line over 511 characters is cut there, and loses its newline.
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
