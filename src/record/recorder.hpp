// recorder.hpp: a play-through written down as it happens: the recording's file, and the
// runner's listener that writes each pass's record (its events and clock readings) and the end.
#pragma once

#include "play/runner.hpp"

#include <string>

namespace cirkulon {

// Chooses path for the recording, before the title screen: a new file, or with overwrite an
// existing one; a device or a pipe (one that somebody reads) is written to as it is, through
// the descriptor opened now, so that the reader who waits there keeps it. Nothing is made or
// changed there until play begins, so a player who quits from the title screen leaves the path
// as it was, and another game's recording under the same name is never touched. name is the
// path as the player gave it, for messages. Returns false with what is wrong, for the player,
// in error: a symbolic link to nothing, a missing directory, an existing file without
// overwrite...
bool recorder_open(const std::string &path, const std::string &name, bool overwrite,
                   std::string &error);

// A second file for the recording, the game's own copy kept with the high scores: given after
// recorder_open (if any) and before recorder_begin, it takes every line the recording's file
// takes, and is closed with it. A recording with a copy goes on when the player's file cannot
// be made or written, and the other way round. A write that fails in the copy is said once on
// standard error, as the game cannot be kept. name is its path, for messages.
void recorder_copy_to(int fd, const std::string &name);

// True when the copy was given and every line went into it: it holds the whole recording.
bool recorder_copy_whole();

// Play begins: call it just before play's start-up, with the recorder's listener among the
// runner's. The file is made, or an existing one emptied, now; from now on the listener writes
// what the seam handed out in each pass, as the runner gives it. If the file
// cannot be opened now (it appeared meanwhile, without --force), that is said on standard error
// and play goes on unrecorded. The file is written as play goes, in whole lines, at least twice
// a second of play or of real time; if writing fails (a full disk), that is said once on
// standard error, the file keeps its whole lines, and play goes on unrecorded.
void recorder_begin();

// What the runner tells the recorder: the start-up's end, each pass's end, and play's end,
// after which the recording holds its end line and the state, and its file is closed.
runner_listener recorder_listener();

// Done with the recording: its file is closed. The player's file takes one game: a game after it
// records into its copy alone, given anew.
void recorder_close();

// True while the recording goes on: the game's end or a failed write stops it.
bool recorder_active();

// Play cannot go on (the display is gone): every pass recorded so far is written out, in whole
// lines, and the files are closed, so that the recording replays up to there; it has no end.
void recorder_cut_short();

} // namespace cirkulon
