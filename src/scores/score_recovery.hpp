// score_recovery.hpp: what crashed games left in the data directory, entered with the high
// scores or removed, by a process of its own that runs beside the title screen.
#pragma once

#include "platform/platform_process.hpp"
#include "scores/score_store.hpp"

#include <cstdint>
#include <string>

namespace cirkulon {

// The process that does the recovery, while it runs.
struct score_recovery {
    platform_child process;
};

// Starts the recovery of the directory in a process of its own, and returns at once: nothing
// there can hold back the title screen. The process runs at a lower priority, and dies with the
// game however the game ends (it is killed on the game's way out, and by the kernel when the
// game is killed); what it had not done yet, the next start does. It says in one line each what
// it entered or removed; a table that cannot be read it says only when say_unreadable.
void score_recovery_start(score_recovery &recovery, const std::string &directory, std::int64_t now,
                          bool say_unreadable);

// At start-up, once score_store_open has read the table to show: the store's directory tidied
// beside the title (score_recovery_start), a damaged table moved aside and what crashed games
// left entered or removed. Nothing when the directory was not there. The title never waits for
// it: once it has ended, the table may hold more, to be read again.
void score_recovery_begin(score_recovery &recovery, const score_store &store, std::int64_t now);

// True while the recovery runs; false once its process has ended (or there was none). With
// wait, returns only then.
bool score_recovery_running(score_recovery &recovery, bool wait);

// Ends the recovery now, where it is, and waits for its process: what it had not done, the next
// start does (a recovery killed at any moment leaves nothing that the next one cannot take up).
void score_recovery_stop(score_recovery &recovery);

// The recovery itself, in this process. Under the table's lock, a damaged table is moved aside,
// and the leftovers are found and each locked, so that no other start takes them up at once:
// the recordings of games that crashed (playing-PID-TIME.rec that no running game holds locked)
// and the kept recordings that the table does not name (a game that crashed while entering, or
// a table moved aside as damaged). Only regular files are opened, never in a way that could
// wait, and a file another process holds locked is left to it. Then each is replayed, the
// smallest first, without the lock, and entered under it. A leftover that the replay runs
// through without parting from it is the game as its recording leaves it (score, bricks, time
// and balls where the last whole line ends; dated when its file was last written, or by its
// kept name): it enters when it scored and ranks among the ten best, and its file goes
// otherwise. A crashed game's recording that does not replay goes too; a kept recording that
// does not replay is left as it is. A replay may spend the game's own time in processor time,
// and ten seconds more: a recording that asks more is no game's.
void score_recovery_run(const std::string &directory, std::int64_t now, bool say_unreadable);

} // namespace cirkulon
