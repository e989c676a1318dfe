// score_store_internal.hpp: the store's own steps that the recovery of crashed games takes too:
// the lock, the table read under it, and a game's entry written in its crash-proof order.
#pragma once

#include "platform/platform_files.hpp"
#include "scores/score_store.hpp"
#include "scores/scores.hpp"

#include <cstdint>
#include <string>

namespace cirkulon {

// A file of the data directory.
std::string score_store_path(const std::string &directory, const std::string &name);

// True for the name a game's recording has while the game runs: playing-PID-TIME.rec, or
// playing-PID-TIME-N.rec for a second game of the same process and second.
bool score_store_playing_name(const std::string &name);

// The lock on the table, held from reading it to renaming the new one into place, so that two
// games that end at once enter one after the other. It waits for whoever holds it, which holds
// it only while it writes.
class score_table_lock {
  public:
    explicit score_table_lock(const std::string &directory);
    bool held() const { return lock_.held(); }
    int error() const { return lock_.error(); } // why it is not held

  private:
    platform_file_lock lock_;
};

// The table, under the lock. A damaged one is moved aside and an empty one written in its
// place, with one line; one that cannot be read says so in one line (when say_unreadable) and
// gives false, as does a damaged one that cannot be moved aside: the table is then not to be
// written over.
bool score_store_load_table(const std::string &directory, std::int64_t now, score_table &table,
                            bool say_unreadable);

// A game's recording, as the store enters it.
struct score_recording {
    std::string path; // where it is now
    int fd;           // open on it: its data goes to the disk before any table names it
    bool kept_name;   // it has its kept name already: a recording that the table lost
};

// Under the lock, with the table just read: the game enters the table when it ranks among the
// ten best, and otherwise its recording goes. The writes come in the order that leaves the game
// whole at each of them, were the process killed or the power lost there: the recording synced,
// renamed to its kept name and the directory synced; then the table that names it written into
// a new file, synced, renamed over the old one and the directory synced; and only then the
// recording of the game that dropped out removed. Any earlier step that fails leaves the
// recording where it is, for a later start to enter (one line says so), and the old table.
score_place score_store_keep(const std::string &directory, score_table &table, score_entry entry,
                             const score_recording &recording);

} // namespace cirkulon
