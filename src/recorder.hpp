// recorder.hpp: a play-through written down as it happens, by hooks that wrap the platform's.
#pragma once

#include <string>

namespace cirkulon {

// Opens the recording's file: a new one, or with overwrite an existing one, which is kept as it
// is until the recording begins (a player who quits from the title screen loses nothing).
// Returns the open file descriptor, with replaces telling whether the file was there before,
// or -1 with what went wrong, for the player, in error.
int recorder_open(const std::string &path, bool overwrite, bool &replaces, std::string &error);

// From now on every clock reading and every event of play passes through the recording, around
// the hooks in force; the game's own exit writes the recording's end and the state. An existing
// file is emptied first. Call it
// just before game_start, so that the recording begins with play's start-up. name is the
// file's name in messages. The file is written as play goes, at least twice a second of play;
// if writing fails (a full disk), that is said once on standard error and play goes on
// unrecorded.
void recorder_begin(int fd, const std::string &name);

// True while the recording goes on: the game's end or a failed write stops it.
bool recorder_active();

} // namespace cirkulon
