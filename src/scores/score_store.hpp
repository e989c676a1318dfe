// score_store.hpp: the high scores on disk: the data directory, the lock that lets games end
// side by side, the table's file, and the recordings of the best games kept beside it.
#pragma once

#include "scores/scores.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace cirkulon {

// The file names in the data directory.
constexpr const char *kScoresFile = "scores.txt";

// The game under way, as the store knows it.
struct score_store {
    std::string directory; // where the table lives; empty: nowhere to keep it
    int playing_fd = -1;   // the game's recording there, locked while the game runs
    std::string playing_path;
    bool found = false;           // the directory was there at start-up: it may be tidied
    bool unreadable_said = false; // a table that cannot be read was said once already
};

// $XDG_DATA_HOME/cirkulon, or ~/.local/share/cirkulon when XDG_DATA_HOME is unset or not an
// absolute path (such a value is ignored, as the XDG rule says). Empty without either.
std::string score_store_directory();

// The table in directory, read only, without waiting for any lock: an empty one when there is
// no file yet. Only a regular file is read (a pipe there would hold the reader for ever).
score_reading score_store_read(const std::string &directory);

// At start-up, before the title screen: the table to show, read as it stands. A damaged one
// shows as empty until the tidying (score_recovery_begin) has moved it aside. A table that
// cannot be read says so here, in one line. Makes nothing when the directory is not there.
score_table score_store_open(score_store &store);

// Play begins: the directory is made if need be, and the game's recording in it. Returns a
// descriptor of that file for the recorder, or -1 after one line on standard error, and then
// the game plays on without entering the table.
int score_store_begin(score_store &store);

struct score_place {
    bool known = false;    // false: nothing entered (said on standard error where it went wrong)
    std::size_t place = 0; // 1 for the best; 0 when the game did not enter
    std::size_t kept = 0;  // entries in the table now
};

// The game's place in words, as the score line ends with it: "2nd of your 10 best", "not
// among your 10 best", "not kept, as it scored nothing" (the one way not to enter an empty
// table); empty when the game was offered to no table.
std::string score_store_place_words(const score_place &placed);

// Play has ended and the recording is closed: under the lock, the game enters the table when
// it scored, ranks among the ten best and its recording is whole, the recording is kept beside
// the table under the entry's name, and one that dropped out is removed, in the order that
// keeps the game through a crash at any moment (see score_store_keep). A game that does not
// enter, or whose recording is not whole, leaves nothing. When the table cannot be read or
// written, the old table stays, with one line on standard error, and the recording stays
// beside it for a later start to enter: a failed write never deletes a recording.
score_place score_store_enter(score_store &store, const score_entry &game, bool recording_whole);

// Play could not start: the recording made for it goes.
void score_store_abandon(score_store &store);

} // namespace cirkulon
